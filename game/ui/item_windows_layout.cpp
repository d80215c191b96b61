/*
 * Creates one canvas that carries the hotbar, bag and equipment components, and hands each of them
 * a content object and a function that makes its slots. The slot functions only describe how to
 * build a slot; the components decide when to call them. The bag and equipment frames hang under
 * the main panel when there is one, while their components stay on the canvas object.
 */
#include "game/ui/item_windows_layout.h"

#include "engine/ui/canvas.h"
#include "game/ui/item_window_parts.h"
#include "game/ui/ui_equipment.h"
#include "game/ui/ui_hotbar.h"
#include "game/ui/ui_inventory.h"

namespace survival::item_windows {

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
    // Ten slots span 9 * 56 + 52 = 556; with the inset of 6 on both sides that is 568 wide, and
    // one row is 52 + 12 = 64 high.
    hotbarRect.sizeDelta = {10 * kSlotSpacing + 8, kSlotSpacing + 8};
    hotbarPanel.AddComponent<Image>().color = {0, 0, 0, 0.35f};
    GameObject& hotbarContent = Child(world, "Content", hotbarPanel);
    hotbarContent.GetComponent<UiRect>()->Stretch(6);
    auto& hotbar = canvasObject.AddComponent<UIHotbar>();
    hotbar.panel = &hotbarPanel;
    hotbar.content = &hotbarContent;
    // SlotElement takes its grid place from the parent's child count, so the content must hold
    // nothing but slots, added in order.
    hotbar.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UIHotbarSlot>(world, parent, "HotbarSlot", 10).gameObject();
    };

    GameObject& holder = mainPanel ? *mainPanel : canvasObject;
    // Half the width kept free for the main panel. With it the bag's centre lies at 180 + 12 + 174
    // = 366, so its left edge is at 192; without it that edge is at 12.
    const float holderHalfWidth = mainPanel ? 180 : 0;
    const Vec2 bagSize{kBagColumns * kSlotSpacing + 12, 0};
    GameObject& bagContent =
        Window(world, "InventoryWindow", holder, {holderHalfWidth + 12 + bagSize.x / 2, 0},
               SlotWindowSize(kBagColumns, 5), "Bag", mainPanel)
            .content;
    auto& bag = canvasObject.AddComponent<UIInventory>();
    bag.content = &bagContent;
    bag.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UIInventorySlot>(world, parent, "InventorySlot", kBagColumns)
            .gameObject();
    };

    // Mirrors the bag on the left: 124 wide, centred at -(180 + 12 + 62) = -254, so its right edge
    // is at -192.
    const float equipmentWidth = kEquipmentColumns * kSlotSpacing + 12;
    GameObject& equipmentContent =
        Window(world, "EquipmentWindow", holder, {-(holderHalfWidth + 12 + equipmentWidth / 2), 0},
               SlotWindowSize(kEquipmentColumns, 2), "Worn", mainPanel)
            .content;
    auto& equipment = canvasObject.AddComponent<UIEquipment>();
    equipment.content = &equipmentContent;
    equipment.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UIEquipmentSlot>(world, parent, "EquipmentSlot", kEquipmentColumns)
            .gameObject();
    };
}

}  // namespace survival::item_windows
