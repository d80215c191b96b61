#pragma once
// A bag: slots into which items are added with stacking, removed and counted. Every
// operation walks the slots in index order; items compare with all three fields, so worn or
// loaded copies are told apart from fresh ones. Add and Remove are server operations.

#include <cstdint>

#include "game/items/item_container.h"

namespace survival {

class Inventory : public ItemContainer {
  public:
    int32_t SlotsFree() const;
    int32_t SlotsOccupied() const;
    /// Sum of the amounts of the occupied slots holding exactly `item`.
    int32_t Count(const Item& item) const;
    /// Whether Add(item, amount) would place all of them; changes nothing.
    bool CanAdd(const Item& item, int32_t amount) const;
    /// Tops up existing stacks of `item` first, then fills empty slots lowest first; refuses
    /// without change when not all fit.
    bool Add(const Item& item, int32_t amount);
    /// Takes up to `amount` copies of `item`; true when exactly that many were taken. Does not
    /// check first: with too few present every matching slot is emptied and it answers false.
    bool Remove(const Item& item, int32_t amount);

  protected:
    Inventory() = default;  // abstract
};

}  // namespace survival
