/*
 * Runs the life of a stack lying in the world, from filling in its item at server start to its
 * pickup. OnInteractServer checks the drop, the player's health and the distance before it moves
 * the stack into the bag. After that a respawning drop goes through Disappear and a timed
 * Reappear, while any other is destroyed. The force-hidden flag on the identity marks the waiting
 * state and blocks pickups during it.
 */
#include "game/items/item_drop.h"
#include "game/items/projectile.h"
#include "game/items/weapon_details.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/physics/collider.h"
#include "game/items/item_definitions.h"
#include "game/items/scriptable_item.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/player/player_interaction.h"
#include "game/player/player_inventory.h"
#include "game/survival/energies.h"

namespace survival {

void ItemDrop::OnStartServer() {
    // A nonzero hash means the item was already set, for example with its own ammo and durability;
    // creating it from itemData would overwrite those.
    if (item.get().hash != 0 || itemData.empty()) return;
    if (const ScriptableItem* data = ItemDefinitionsOf(world()).Find(itemData))
        item = Item(*data);
    else
        log::Warning("ItemDrop " + name() + ": unknown item " + itemData);
}

std::string ItemDrop::GetInteractionText() {
    if (!Player::localPlayer(world()) || itemData.empty() || amount.get() <= 0) return {};
    const ItemDefinitions& definitions = ItemDefinitionsOf(world());
    // Find is used instead of Get so that an unknown hash gives an empty prompt rather than an
    // exception.
    const ScriptableItem* data = definitions.Find(item.get().hash);
    if (!data) return {};
    const std::string& itemName = item.get().name(definitions);
    return amount.get() == 1 ? itemName : itemName + " x " + std::to_string(amount.get());
}

void ItemDrop::OnInteractClient(Player&) {
    RequireClient("ItemDrop.OnInteractClient");
}

bool ItemDrop::hidden() const {
    return identity() && identity()->forceHidden();
}

// The order matters: all refusals come before Add, and Add itself changes nothing when the stack
// does not fit, so a refused pickup leaves both bag and drop as they were.
void ItemDrop::OnInteractServer(Player& player) {
    if (!RequireServer("ItemDrop.OnInteractServer")) return;
    if (hidden() || amount.get() <= 0) return;
    const Health* life = player.health();
    if (!life || life->current() <= 0) return;
    // The interaction command checks its range; a pickup from anywhere else must as well.
    if (const PlayerInteraction* interaction = player.interaction()) {
        const ILookSource* look = player.look();
        // Measured from the look origin if the player has one, otherwise from the player's
        // position. A distance equal to the range is still accepted.
        const Vec3 eye = look ? look->lookOrigin() : player.transform().position();
        if (glm::distance(eye, transform().position()) > interaction->range) return;
    }
    PlayerInventory* bag = player.inventory();
    if (!bag || !bag->Add(item.get(), amount.get())) return;
    if (respawn) {
        Disappear();
        return;
    }
    // Zeroed before the destruction so that a further interaction with this drop stops at the
    // amount check.
    amount = 0;
    if (NetworkServer* server = identity()->server())
        server->Destroy(gameObject());
    else
        world().Destroy(gameObject());
}

// Amount and item are left untouched, which is why the drop comes back with the same stack.
void ItemDrop::Disappear() {
    if (!RequireServer("ItemDrop.Disappear")) return;
    for (Collider* collider : gameObject().GetComponentsInChildren<Collider>(true))
        collider->SetEnabled(false);
    // The flag is set before the rebuild so that the new observer set is worked out with the drop
    // already hidden.
    identity()->SetForceHidden(true);
    if (NetworkServer* server = identity()->server()) server->RebuildObservers(*identity());
    Invoke("Reappear", respawnInterval, [this] { Reappear(); });
}

// Undoes both halves of Disappear. Clearing the flag makes hidden() false at once, so pickups are
// accepted again.
void ItemDrop::Reappear() {
    if (!RequireServer("ItemDrop.Reappear")) return;
    for (Collider* collider : gameObject().GetComponentsInChildren<Collider>(true))
        collider->SetEnabled(true);
    identity()->SetForceHidden(false);
}

}  // namespace survival

#include "engine/core/component_registry.h"
#include "game/items/placed_item_drop.h"
#include "game/items/register_item_components.h"

namespace survival {

// Ties each component type to the name it is registered under; renaming a class does not change
// its string.
void RegisterItemComponents(ComponentRegistry& registry) {
    registry.Register<ItemDrop>("ItemDrop");
    registry.Register<PlacedItemDrop>("PlacedItemDrop");
    registry.Register<Projectile>("Projectile");
    registry.Register<WeaponDetails>("WeaponDetails");
    registry.Register<MuzzleFlash>("MuzzleFlash");
}

}  // namespace survival
