#pragma once
// One stack of items lying in the world: a copy of an item (with its ammunition and
// durability) and an amount. Players drop them, dying entities scatter them, levels place them.
//
// Wire layout: dirty bit 0 `amount` (int32), bit 1 `item` (the 12-byte item encoding).

#include <cstdint>
#include <string>

#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/items/item.h"
#include "game/items/item_codec.h"
#include "game/player/interactable.h"

namespace survival {

class ItemDrop : public NetworkComponentNonAlloc, public Interactable {
  public:
    /// Name of the definition a placed or template-spawned drop holds.
    std::string itemData;
    SyncVar<int32_t> amount{*this, 1};
    SyncVar<Item> item{*this};
    /// On pickup: hide and come back after `respawnInterval` instead of going for good.
    bool respawn = false;
    float respawnInterval = 0;

    template <class V>
    void Fields(V& v) {
        v("itemData", itemData);
        v("respawn", respawn);
        v("respawnInterval", respawnInterval);
        int32_t configured = amount.get();
        v("amount", configured);
        amount = configured;
    }

    /// The text of the interaction prompt: the item's name, and " x " with the amount above 1;
    /// empty without a local player, without itemData or with nothing left.
    std::string GetInteractionText() override;
    /// Picking up has no prediction.
    void OnInteractClient(Player& player) override;
    /// The pickup: the whole stack into the bag or nothing; then hidden until it respawns, or
    /// gone. A dead player, one out of interaction range, a hidden or an empty drop get
    /// nothing.
    void OnInteractServer(Player& player) override;
    /// Whether a respawning drop is hidden now.
    bool hidden() const;
    /// Server: hides the drop (colliders off, no observers) until Reappear.
    void Disappear();
    /// Server: shows it again at the next observer rebuild, with the same content.
    void Reappear();

    void OnStartServer() override;
};

}  // namespace survival
