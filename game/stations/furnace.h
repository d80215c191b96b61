#pragma once
// A furnace placed in the level: ingredient, fuel and result slots, saved under the furnace's
// (unique) object name. Registered in its world's FurnaceRegistry when it starts on the
// server, which loads its slots from the database. Baking is added on top of this data.

#include <array>
#include <map>
#include <string>

#include "engine/core/ref.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/items/item_codec.h"

namespace survival {

class Database;

class Furnace : public NetworkComponentNonAlloc {
  public:
    // Replicated in this order (dirty bits 0 to 4): three slots, then two times.
    SyncVar<ItemSlot> ingredientSlot{*this};
    SyncVar<ItemSlot> fuelSlot{*this};
    SyncVar<ItemSlot> resultSlot{*this};
    /// Network time at which the current bake started and ends.
    SyncVar<double> bakeTimeStart{*this, 0.0};
    SyncVar<double> bakeTimeEnd{*this, 0.0};

    /// The three slots in their stored order: ingredient, fuel, result.
    std::array<ItemSlot, 3> storedSlots() const {
        return {ingredientSlot.get(), fuelSlot.get(), resultSlot.get()};
    }
    /// See Storage::loaded.
    bool loaded() const { return loaded_; }

    /// Registers under the object's name (refused with a warning when the name is taken) and
    /// loads the slots from the world's database.
    void OnStartServer() override;

  protected:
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
