/*
 * Draws one item slot onto its element, treating each part of the element as optional. Show first
 * names the draggable element after the index, then either resets every part for an empty or
 * unknown item or fills them from the item's definition. Both paths must set the same parts,
 * because elements are reused and would otherwise keep the look of an earlier item.
 */
#include "game/ui/ui_item_slot.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/tooltip_trigger.h"
#include "game/items/item_definitions.h"
#include "game/items/item_slot.h"
#include "game/items/usable_item.h"
#include "game/player/player.h"
#include "game/ui/ui_drag_and_dropable.h"

namespace survival {

namespace {

Vec4 Tint(const ItemSlot& slot, const ScriptableItem& data, const ItemDefinitions& definitions,
          const DurabilityColors& colors) {
    // Items without durability stay untinted. Broken is tested before low, as 0 is also below the
    // threshold. With a threshold of 0.1 and a maximum of 100, durability 5 is low and 50 is
    // untinted.
    if (data.maxDurability <= 0) return {1, 1, 1, 1};
    if (slot.item.durability <= 0) return colors.brokenDurabilityColor;
    if (slot.item.DurabilityPercent(definitions) < colors.lowDurabilityThreshold)
        return colors.lowDurabilityColor;
    return {1, 1, 1, 1};
}

}  // namespace

void UIItemSlot::Show(const Player& player, const ItemSlot& slot, int32_t index,
                      const DurabilityColors& colors) {
    UIDragAndDropable* drag = dragAndDropable.Get();
    // Done before the empty check, because an empty slot can still receive a drop and needs its
    // index.
    if (drag) drag->gameObject().SetName(std::to_string(index));
    TooltipTrigger* tip = tooltip.Get();
    Image* icon = image.Get();
    Image* cooldown = cooldownCircle.Get();
    GameObject* amount = amountOverlay.Get();

    const ItemDefinitions& definitions = ItemDefinitionsOf(player.world());
    // An item the registry does not know shows as an empty slot rather than stopping the frame.
    const ScriptableItem* data = slot.empty() ? nullptr : definitions.Find(slot.item.hash);
    if (!data) {
        if (tip) tip->SetEnabled(false);
        if (drag) drag->dragable = false;
        if (icon) {
            // Zero alpha hides the icon while its element stays active.
            icon->color = {1, 1, 1, 0};
            icon->sprite.clear();
        }
        if (cooldown) cooldown->fillAmount = 0;
        if (amount) amount->SetActive(false);
        return;
    }
    if (tip) {
        tip->SetEnabled(true);
        // The tooltip text is built only while it is on screen.
        if (tip->IsVisible()) tip->text = slot.ToolTip(definitions);
    }
    if (drag) drag->dragable = true;
    if (icon) {
        icon->sprite = data->image;
        icon->color = Tint(slot, *data, definitions, colors);
    }
    if (cooldown) {
        const auto* usable = dynamic_cast<const UsableItem*>(data);
        // With a cooldown of 10 and 4 still to run the fill is 0.4. Testing for a cooldown above 0
        // avoids dividing by zero.
        cooldown->fillAmount =
            usable && usable->cooldown > 0
                ? player.GetItemCooldown(usable->cooldownCategory()) / usable->cooldown
                : 0;
    }
    if (amount) amount->SetActive(slot.amount > 1);
    if (Text* count = amountText.Get(); count && slot.amount > 1)
        count->text = std::to_string(slot.amount);
}

}  // namespace survival
