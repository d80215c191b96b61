/*
 * Supplies the cooldown half of every usable item: the CanUse methods read the player's cooldown
 * for the item's category and the Use methods start it. Derived kinds call these and add their own
 * checks and effects.
 */
#include "game/items/usable_item.h"

#include "game/player/player.h"

namespace survival {

const char* ToString(Usability usability) {
    switch (usability) {
        case Usability::Usable:
            return "Usable";
        case Usability::Cooldown:
            return "Cooldown";
        case Usability::Empty:
            return "Empty";
        case Usability::Never:
            return "Never";
    }
    // Reached only by a value outside the four enumerators, such as one cast from a number.
    return "?";
}

Usability UsableItem::CooldownUsability(const Player& player) const {
    return player.GetItemCooldown(cooldownCategory()) > 0 ? Usability::Cooldown : Usability::Usable;
}

void UsableItem::StartCooldown(Player& player) const {
    // A cooldown of 0 or less leaves one already running in the same category as it is.
    if (cooldown > 0) player.SetItemCooldown(cooldownCategory(), cooldown);
}

Usability UsableItem::CanUseInventory(const Player& player, int32_t) const {
    return CooldownUsability(player);
}

Usability UsableItem::CanUseHotbar(const Player& player, int32_t, Vec3) const {
    return CooldownUsability(player);
}

void UsableItem::UseInventory(Player& player, int32_t) const {
    StartCooldown(player);
}

void UsableItem::UseHotbar(Player& player, int32_t, Vec3) const {
    StartCooldown(player);
}

void UsableItem::OnUsedInventory(Player&) const {}

void UsableItem::OnUsedHotbar(Player&, Vec3) const {}

}  // namespace survival
