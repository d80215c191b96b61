/*
 * Decides which equipment slot an item fits and puts it on from the bag. The category test in
 * CanEquip drives the slot search, and both the usability check and the use itself rely on that
 * search, so they agree on the target. Using the item either tops up an equal worn item or swaps
 * the two slots.
 */
#include "game/items/equipment_item.h"

#include "game/player/player.h"
#include "game/player/player_equipment.h"
#include "game/player/player_inventory.h"

namespace survival {

bool EquipmentItem::CanEquip(const PlayerEquipment& equipment, int32_t,
                             int32_t equipmentIndex) const {
    if (equipmentIndex < 0 || static_cast<std::size_t>(equipmentIndex) >= equipment.slotInfo.size())
        return false;
    const std::string& required =
        equipment.slotInfo[static_cast<std::size_t>(equipmentIndex)].requiredCategory;
    // A prefix match: required "Weapon" takes category "WeaponBow". Every string starts with an
    // empty one, so without the first test a slot with no required category would accept
    // everything.
    return !required.empty() && category.starts_with(required);
}

// The lowest matching index wins, whether or not that slot is occupied; -1 means none fits.
int32_t EquipmentItem::FindEquipableSlotFor(const PlayerEquipment& equipment,
                                            int32_t inventoryIndex) const {
    for (std::size_t i = 0; i < equipment.slotInfo.size(); ++i)
        if (CanEquip(equipment, inventoryIndex, static_cast<int32_t>(i)))
            return static_cast<int32_t>(i);
    return -1;
}

Usability EquipmentItem::CanUseInventory(const Player& player, int32_t inventoryIndex) const {
    const Usability base = UsableItem::CanUseInventory(player, inventoryIndex);
    // A refusal by the base class is passed on unchanged, keeping its reason.
    if (base != Usability::Usable) return base;
    const PlayerEquipment* equipment = player.equipment();
    return equipment && FindEquipableSlotFor(*equipment, inventoryIndex) != -1 ? Usability::Usable
                                                                               : Usability::Never;
}

Usability EquipmentItem::CanUseHotbar(const Player&, int32_t, Vec3) const {
    return Usability::Never;
}

void EquipmentItem::UseInventory(Player& player, int32_t inventoryIndex) const {
    PlayerEquipment* equipment = player.equipment();
    PlayerInventory* inventory = player.inventory();
    if (!equipment || !inventory) return;
    const int32_t e = FindEquipableSlotFor(*equipment, inventoryIndex);
    // The index came from slotInfo, so it is checked against the slots list separately.
    if (e == -1 || inventoryIndex < 0 ||
        static_cast<std::size_t>(inventoryIndex) >= inventory->slots.size() ||
        static_cast<std::size_t>(e) >= equipment->slots.size())
        return;
    const auto bagIndex = static_cast<std::size_t>(inventoryIndex);
    const auto wornIndex = static_cast<std::size_t>(e);
    // These are copies; the containers change only through the Set calls below.
    ItemSlot bag = inventory->slots[bagIndex];
    ItemSlot worn = equipment->slots[wornIndex];
    if (!bag.empty() && !worn.empty() && bag.item == worn.item) {
        PourInto(bag, worn, inventory->definitions());
        equipment->slots.Set(wornIndex, worn);
        inventory->slots.Set(bagIndex, bag);
        return;
    }
    equipment->SwapInventoryEquip(inventoryIndex, e);
}

void EquipmentItem::UseHotbar(Player&, int32_t, Vec3) const {}

}  // namespace survival
