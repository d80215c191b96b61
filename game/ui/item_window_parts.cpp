/*
 * Assembles plain objects, rectangles, images and texts into the window frame that the item
 * windows share. Window builds the frame, title bar, close button and content area, using Child
 * for the nested elements and Label for the texts. Callers then fill the returned content area and
 * leave the frame alone.
 */
#include "game/ui/item_window_parts.h"

#include "game/common/extensions.h"
#include "game/ui/ui_window.h"

namespace survival::item_windows {

GameObject& Child(World& world, const std::string& name, GameObject& parent) {
    GameObject& child = world.CreateObject(name, &parent.transform());
    child.AddComponent<UiRect>();
    return child;
}

Image& Overlay(GameObject& object, Vec4 colour) {
    auto& image = object.AddComponent<Image>();
    image.color = colour;
    image.raycastTarget = false;
    return image;
}

Text& Label(GameObject& object, float size, TextAlign alignment) {
    auto& text = object.AddComponent<Text>();
    text.fontSize = size;
    text.bold = true;
    text.color = kLightText;
    text.alignment = alignment;
    text.raycastTarget = false;
    return text;
}

WindowParts Window(World& world, const std::string& name, GameObject& parent, Vec2 offset,
                   Vec2 size, const std::string& title, GameObject* closes) {
    GameObject& window = world.CreateObject(name, &parent.transform());
    auto& rect = window.AddComponent<UiRect>();
    rect.sizeDelta = size;
    rect.anchoredPosition = offset;
    window.AddComponent<Image>().color = kWindowColour;

    GameObject& heading = Child(world, "Title", window);
    // The title stops short of the close button: in a window 348 wide it spans 10 to 314 and the
    // button starts at 318.
    heading.GetComponent<UiRect>()->Place({10, 6}, {size.x - 44, kTitleHeight - 8});
    Label(heading, 18, TextAlign::Left).text = title;
    heading.GetComponent<Text>()->raycastTarget = true;  // the title bar drags the window
    heading.AddComponent<UIWindow>().onClose = CloseOption::DoNothing;

    GameObject& close = Child(world, "Close", window);
    close.GetComponent<UiRect>()->Place({size.x - 30, 6}, {24, 24});
    close.AddComponent<Image>().color = {0.55f, 0.2f, 0.2f, 1};
    GameObject& cross = Child(world, "Text", close);
    cross.GetComponent<UiRect>()->Stretch(0);
    Label(cross, 16, TextAlign::Center).text = std::string(1, 'x');
    // Closing one item window closes the panel that holds them all, so Tab opens them again.
    auto& closer = close.AddComponent<UIWindow>();
    closer.window = closes ? closes : &window;
    // The listener holds a plain reference, so the closer must live as long as the button; both
    // sit on the close object.
    Extensions::SetListener(close.AddComponent<Button>().onClick, [&closer] { closer.OnClose(); });

    GameObject& content = Child(world, "Content", window);
    // The margin of 6 on both sides matches the 12 in SlotWindowSize: 6 columns give a width of
    // 348 and a content of 336, exactly 6 * 56.
    content.GetComponent<UiRect>()->Place({6, kTitleHeight}, {size.x - 12, size.y - kTitleHeight});
    return {window, content};
}

}  // namespace survival::item_windows
