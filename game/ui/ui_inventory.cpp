/*
 * Draws each bag slot and rebinds its button every frame, so the click action follows what the
 * slot holds. A click checks the item again on the client and then sends CmdUseItem with the slot
 * index; the bag is not changed here.
 */
#include "game/ui/ui_inventory.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "game/common/extensions.h"
#include "game/items/item_definitions.h"
#include "game/items/usable_item.h"
#include "game/player/player.h"
#include "game/player/player_inventory.h"

namespace survival {

void UIInventory::Update() {
    Player* player = Player::localPlayer(world());
    PlayerInventory* bag = player ? player->inventory() : nullptr;
    const int count = bag ? static_cast<int>(bag->slots.size()) : 0;
    if (!bag || !BalanceSlots(count)) return;
    for (int i = 0; i < count; ++i) {
        auto* slotView = SlotView<UIInventorySlot>(i);
        if (!slotView) continue;
        const ItemSlot& slot = bag->slots[static_cast<std::size_t>(i)];
        slotView->Show(*player, slot, i, colors);
        Button* button = slotView->button.Get();
        if (!button) continue;
        if (slot.empty()) {
            // Without this, a slot that has just become empty would keep the action of its former
            // item.
            button->onClick.RemoveAllListeners();
            continue;
        }
        // Captures the index rather than the slot or player, since both may have changed by the
        // time of the click; everything is looked up again.
        Extensions::SetListener(button->onClick, [this, i] {
            Player* p = Player::localPlayer(world());
            PlayerInventory* b = p ? p->inventory() : nullptr;
            if (!b || i >= static_cast<int>(b->slots.size())) return;
            const ItemSlot& s = b->slots[static_cast<std::size_t>(i)];
            const ItemDefinitions& items = ItemDefinitionsOf(world());
            // dynamic_cast turns both an unknown item and one that is not usable into nullptr.
            const auto* usable = dynamic_cast<const UsableItem*>(items.Find(s.item.hash));
            if (!s.empty() && s.item.CheckDurability(items) && usable &&
                usable->CanUseInventory(*p, i) == Usability::Usable)
                b->CallCommand<&PlayerInventory::CmdUseItem>(i);
        });
    }
}

}  // namespace survival
