#pragma once
// A furnace placed in the level: ingredient, fuel and result slots, saved under the furnace's
// (unique) object name. Registered in its world's FurnaceRegistry when it starts on the
// server, which loads its slots from the database. While the ingredient and fuel slots hold
// a furnace recipe's ingredient and fuel, the server bakes: after the recipe's baking time
// one ingredient and one fuel become one result.
//
// Wire layout: full state = the three slots (16-byte slot encoding each), then bakeTimeStart
// and bakeTimeEnd as doubles; delta = uint64 dirty mask, then the dirty fields in bit order.

#include <array>
#include <map>
#include <string>

#include "engine/core/ref.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/items/item_codec.h"
#include "game/player/interactable.h"

namespace survival {

class Database;
class FurnaceRecipe;

class Furnace : public NetworkComponentNonAlloc, public Interactable {
  public:
    // Replicated in this order (dirty bits 0 to 4): three slots, then two times.
    SyncVar<ItemSlot> ingredientSlot{*this};
    SyncVar<ItemSlot> fuelSlot{*this};
    SyncVar<ItemSlot> resultSlot{*this};
    /// Network time at which the current bake started and ends.
    SyncVar<double> bakeTimeStart{*this, 0.0};
    SyncVar<double> bakeTimeEnd{*this, 0.0};

    /// Server: the slots as the last check saw them; a recipe is looked up only after a change.
    ItemSlot lastIngredientSlot;
    ItemSlot lastFuelSlot;
    /// Server: the recipe being baked, or nullptr.
    const FurnaceRecipe* currentBake = nullptr;

    /// The three slots in their stored order: ingredient, fuel, result.
    std::array<ItemSlot, 3> storedSlots() const {
        return {ingredientSlot.get(), fuelSlot.get(), resultSlot.get()};
    }
    /// See Storage::loaded.
    bool loaded() const { return loaded_; }

    std::string GetInteractionText() override { return "Furnace"; }
    /// Raises StationOpened (the interface shows the main panel); the furnace window shows
    /// itself while the furnace is targeted.
    void OnInteractClient(Player& player) override;
    void OnInteractServer(Player&) override {}

    /// Network time is before the bake's end.
    bool IsBaking() const;
    /// Server: starts baking `recipe` unless the result slot holds another item or is full.
    bool StartBaking(const FurnaceRecipe& recipe);
    /// Server: one ingredient and one fuel become one result; the bake ends.
    void FinishBaking();
    /// Server: drops the bake without using anything.
    void CancelBaking();
    /// The bake's progress from 0 to 1 at network time `now`; 0 while not baking.
    float Progress(double now) const;

    /// Registers under the object's name (refused with a warning when the name is taken) and
    /// loads the slots from the world's database.
    void OnStartServer() override;

  protected:
    /// Server: the baking loop.
    void Update() override;
    void OnDestroy() override;

  private:
    friend bool LoadFurnace(Database&, Furnace&);
    bool loaded_ = false;
};

/// The furnaces of a world that started on its server, by name.
struct FurnaceRegistry {
    std::map<std::string, Ref<Furnace>> furnaces;
};

}  // namespace survival
