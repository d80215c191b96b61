#include "game/ui/item_windows_layout.h"

#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/common/extensions.h"
#include "game/ui/ui_drag_and_dropable.h"
#include "game/ui/ui_equipment.h"
#include "game/ui/ui_hotbar.h"
#include "game/ui/ui_inventory.h"
#include "game/ui/ui_show_tool_tip.h"
#include "game/ui/ui_window.h"

namespace survival::item_windows {

namespace {

const Vec4 kWindowColour{0.11f, 0.12f, 0.15f, 0.94f};
const Vec4 kSlotColour{0.2f, 0.22f, 0.27f, 1};
const Vec4 kLightText{0.93f, 0.94f, 0.96f, 1};
const Vec4 kSelectionColour{1, 0.82f, 0.2f, 1};

GameObject& Child(World& world, const std::string& name, GameObject& parent) {
    GameObject& child = world.CreateObject(name, &parent.transform());
    child.AddComponent<UiRect>();
    return child;
}

/// A decorative image that lets the pointer through to the slot.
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

/// The parts every slot element has; the slot's own component is `S`.
template <class S>
S& SlotElement(World& world, Transform& parent, const std::string& kind, int columns) {
    const int index = static_cast<int>(parent.childCount());
    GameObject& slot = world.CreateObject(std::to_string(index), &parent);
    slot.SetTag(kind);
    slot.AddComponent<UiRect>().Place({static_cast<float>(index % columns) * kSlotSpacing,
                                       static_cast<float>(index / columns) * kSlotSpacing},
                                      {kSlotSize, kSlotSize});
    slot.AddComponent<Image>().color = kSlotColour;
    auto& view = slot.AddComponent<S>();
    auto& tooltip = slot.AddComponent<UIShowToolTip>();
    tooltip.size = {260, 100};
    view.tooltip = &tooltip;
    auto& drag = slot.AddComponent<UIDragAndDropable>();
    view.dragAndDropable = &drag;

    if constexpr (requires { view.selectionOutline; }) {
        GameObject& outline = Child(world, "Selection", slot);
        outline.GetComponent<UiRect>()->Stretch(0);
        Overlay(outline, kSelectionColour);
        GameObject& inner = Child(world, "Inner", outline);
        inner.GetComponent<UiRect>()->Stretch(3);
        Overlay(inner, kSlotColour);
        view.selectionOutline = &outline;
    }
    GameObject& icon = Child(world, "Icon", slot);
    icon.GetComponent<UiRect>()->Stretch(5);
    view.image = &Overlay(icon, {1, 1, 1, 0});
    drag.image = view.image;
    GameObject& cooldown = Child(world, "Cooldown", slot);
    cooldown.GetComponent<UiRect>()->Stretch(5);
    Image& fill = Overlay(cooldown, {0, 0, 0, 0.6f});
    fill.fillMethod = ImageFill::Radial360;
    fill.fillAmount = 0;
    view.cooldownCircle = &fill;

    GameObject& amount = Child(world, "Amount", slot);
    amount.GetComponent<UiRect>()->Place({kSlotSize - 26, kSlotSize - 18}, {24, 16});
    Overlay(amount, {0, 0, 0, 0.7f});
    GameObject& amountLabel = Child(world, "Text", amount);
    amountLabel.GetComponent<UiRect>()->Stretch(0);
    view.amountText = &Label(amountLabel, 13, TextAlign::Center);
    view.amountOverlay = &amount;

    if constexpr (requires { view.button; }) {
        auto& button = slot.AddComponent<Button>();
        view.button = &button;
        drag.slotButton = &button;
    }
    if constexpr (requires { view.hotkeyText; }) {
        GameObject& key = Child(world, "Hotkey", slot);
        key.GetComponent<UiRect>()->Place({4, 2}, {16, 16});
        view.hotkeyText = &Label(key, 13, TextAlign::Left);
    }
    if constexpr (requires { view.categoryOverlay; }) {
        GameObject& overlay = Child(world, "Category", slot);
        overlay.GetComponent<UiRect>()->Place({2, 2}, {kSlotSize - 4, 15});
        Overlay(overlay, {0, 0, 0, 0.5f});
        GameObject& label = Child(world, "Text", overlay);
        label.GetComponent<UiRect>()->Stretch(0);
        view.categoryText = &Label(label, 11, TextAlign::Center);
        view.categoryOverlay = &overlay;
    }
    return view;
}

/// A window with a title bar that drags it and a button that closes `closes` (the window itself
/// when none); returns the parent of its slots.
GameObject& Window(World& world, const std::string& name, GameObject& parent, Vec2 offset,
                   int columns, int rows, const std::string& title, GameObject* closes) {
    const Vec2 size{columns * kSlotSpacing + 12, rows * kSlotSpacing + kTitleHeight + 8};
    GameObject& window = world.CreateObject(name, &parent.transform());
    auto& rect = window.AddComponent<UiRect>();
    rect.sizeDelta = size;
    rect.anchoredPosition = offset;
    window.AddComponent<Image>().color = kWindowColour;

    GameObject& heading = Child(world, "Title", window);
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
    Extensions::SetListener(close.AddComponent<Button>().onClick, [&closer] { closer.OnClose(); });

    GameObject& content = Child(world, "Content", window);
    content.GetComponent<UiRect>()->Place({6, kTitleHeight}, {size.x - 12, size.y - kTitleHeight});
    return content;
}

}  // namespace

void Build(World& world, GameObject* mainPanel) {
    GameObject& canvasObject = world.CreateObject("ItemWindows");
    canvasObject.AddComponent<Canvas>().sortOrder = 5;
    canvasObject.AddComponent<UiRect>().Stretch();

    // The hotbar, always shown while there is a local player: along the top edge, since the
    // chat window holds the bottom left corner and the body is seen at the bottom centre.
    GameObject& hotbarPanel = Child(world, "Hotbar", canvasObject);
    auto& hotbarRect = *hotbarPanel.GetComponent<UiRect>();
    hotbarRect.anchorMin = hotbarRect.anchorMax = {0.5f, 0};
    hotbarRect.pivot = {0.5f, 0};
    hotbarRect.anchoredPosition = {0, 10};
    hotbarRect.sizeDelta = {10 * kSlotSpacing + 8, kSlotSpacing + 8};
    hotbarPanel.AddComponent<Image>().color = {0, 0, 0, 0.35f};
    GameObject& hotbarContent = Child(world, "Content", hotbarPanel);
    hotbarContent.GetComponent<UiRect>()->Stretch(6);
    auto& hotbar = canvasObject.AddComponent<UIHotbar>();
    hotbar.panel = &hotbarPanel;
    hotbar.content = &hotbarContent;
    hotbar.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UIHotbarSlot>(world, parent, "HotbarSlot", 10).gameObject();
    };

    GameObject& holder = mainPanel ? *mainPanel : canvasObject;
    const float holderHalfWidth = mainPanel ? 180 : 0;
    const Vec2 bagSize{kBagColumns * kSlotSpacing + 12, 0};
    GameObject& bagContent =
        Window(world, "InventoryWindow", holder, {holderHalfWidth + 12 + bagSize.x / 2, 0},
               kBagColumns, 5, "Bag", mainPanel);
    auto& bag = canvasObject.AddComponent<UIInventory>();
    bag.content = &bagContent;
    bag.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UIInventorySlot>(world, parent, "InventorySlot", kBagColumns)
            .gameObject();
    };

    const float equipmentWidth = kEquipmentColumns * kSlotSpacing + 12;
    GameObject& equipmentContent =
        Window(world, "EquipmentWindow", holder, {-(holderHalfWidth + 12 + equipmentWidth / 2), 0},
               kEquipmentColumns, 2, "Worn", mainPanel);
    auto& equipment = canvasObject.AddComponent<UIEquipment>();
    equipment.content = &equipmentContent;
    equipment.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UIEquipmentSlot>(world, parent, "EquipmentSlot", kEquipmentColumns)
            .gameObject();
    };
}

}  // namespace survival::item_windows
