#pragma once
// The building blocks of the item and station windows' layouts: a dark window with a title
// bar that drags it and a close button, and slot elements with icon, amount and tooltip.

#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/ui/ui_drag_and_dropable.h"
#include "game/ui/ui_show_tool_tip.h"

namespace survival::item_windows {

/// Screen-pixel sizes of the layout.
inline constexpr float kSlotSize = 52;
inline constexpr float kSlotSpacing = 56;
inline constexpr float kTitleHeight = 36;

inline const Vec4 kWindowColour{0.11f, 0.12f, 0.15f, 0.94f};
inline const Vec4 kSlotColour{0.2f, 0.22f, 0.27f, 1};
inline const Vec4 kLightText{0.93f, 0.94f, 0.96f, 1};
inline const Vec4 kSelectionColour{1, 0.82f, 0.2f, 1};

/// A child element of `parent` with a rectangle.
GameObject& Child(World& world, const std::string& name, GameObject& parent);
/// A decorative image that lets the pointer through to the element below.
Image& Overlay(GameObject& object, Vec4 colour);
/// A bold light label that lets the pointer through.
Text& Label(GameObject& object, float size, TextAlign alignment);

/// The size of a window that holds `columns` x `rows` slots.
inline Vec2 SlotWindowSize(int columns, int rows) {
    return {columns * kSlotSpacing + 12, rows * kSlotSpacing + kTitleHeight + 8};
}

struct WindowParts {
    GameObject& window;
    /// Where the window's own elements go, under the title bar.
    GameObject& content;
};

/// A window of `size` at `offset` from the middle of `parent` with a title bar that drags it
/// and a button that closes `closes` (the window itself when none).
WindowParts Window(World& world, const std::string& name, GameObject& parent, Vec2 offset,
                   Vec2 size, const std::string& title, GameObject* closes);

/// The parts every slot element has: the slot component `S` with tooltip, drag-and-drop
/// element, icon and amount, plus those of `S`'s own fields that it declares (button,
/// selection outline, hotkey, category). Placed as entry `index` of a grid of `columns`.
template <class S>
S& SlotElement(World& world, Transform& parent, const std::string& kind, int columns,
               bool cooldown = true) {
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
    if (cooldown) {
        GameObject& circle = Child(world, "Cooldown", slot);
        circle.GetComponent<UiRect>()->Stretch(5);
        Image& fill = Overlay(circle, {0, 0, 0, 0.6f});
        fill.fillMethod = ImageFill::Radial360;
        fill.fillAmount = 0;
        view.cooldownCircle = &fill;
    }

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

}  // namespace survival::item_windows
