/*
 * Moves item stacks between a player's bag and the three slots of a furnace. A drag handler finds
 * the targeted furnace and hands it to a Drag method, which compares the two stacks and calls a
 * merge, swap or move command. The command checks its arguments again through Usable, or through
 * UsableAndStopped when it touches ingredient or fuel, and ends in Swap or Merge, which write both
 * slots and record the touch. The result slot can only be emptied from here: no path puts a bag
 * stack into it.
 */
#include "game/stations/player_furnace_usage.h"

#include "engine/core/world.h"
#include "game/player/player_interaction.h"
#include "game/player/player_inventory.h"
#include "game/stations/furnace.h"
#include "game/stations/station_reach.h"
#include "game/stations/station_touches.h"
#include "game/survival/energies.h"

namespace survival {

namespace {
// Tests the sign before the cast, because a negative int32 would turn into a huge unsigned value.
// With size 20 it accepts 0 to 19 and refuses -1 and 20; with size 0 it refuses every index.
bool Inside(int32_t index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}
}  // namespace

PlayerFurnaceUsage::PlayerFurnaceUsage() {
    // Pairs each of the eight command methods with a name. The name is a separate string, so
    // renaming a method does not change it.
    RegisterCommand<&PlayerFurnaceUsage::CmdSwapInventoryFurnaceIngredient>(
        "CmdSwapInventoryFurnaceIngredient");
    RegisterCommand<&PlayerFurnaceUsage::CmdSwapInventoryFurnaceFuel>(
        "CmdSwapInventoryFurnaceFuel");
    RegisterCommand<&PlayerFurnaceUsage::CmdMoveFurnaceResultInventory>(
        "CmdMoveFurnaceResultInventory");
    RegisterCommand<&PlayerFurnaceUsage::CmdMergeInventoryFurnaceIngredient>(
        "CmdMergeInventoryFurnaceIngredient");
    RegisterCommand<&PlayerFurnaceUsage::CmdMergeInventoryFurnaceFuel>(
        "CmdMergeInventoryFurnaceFuel");
    RegisterCommand<&PlayerFurnaceUsage::CmdMergeFurnaceIngredientInventory>(
        "CmdMergeFurnaceIngredientInventory");
    RegisterCommand<&PlayerFurnaceUsage::CmdMergeFurnaceFuelInventory>(
        "CmdMergeFurnaceFuelInventory");
    RegisterCommand<&PlayerFurnaceUsage::CmdMergeFurnaceResultInventory>(
        "CmdMergeFurnaceResultInventory");
}

Health* PlayerFurnaceUsage::health() const {
    return GetComponent<Health>();
}
PlayerInventory* PlayerFurnaceUsage::inventory() const {
    return GetComponent<PlayerInventory>();
}

// The order of the tests matters: a non-null furnace proves that furnaceObject is non-null before
// it is dereferenced for the reach check, and bag is tested before its size is read. Callers rely
// on a non-null return to use inventory() and the index without testing them again.
Furnace* PlayerFurnaceUsage::Usable(GameObject* furnaceObject, int32_t inventoryIndex) const {
    Furnace* furnace = furnaceObject ? furnaceObject->GetComponent<Furnace>() : nullptr;
    const PlayerInventory* bag = inventory();
    // A furnace whose slots could not be loaded is never saved: what went in would vanish.
    if (!furnace || !furnace->loaded() || !bag || !PlayerCanReach(*this, *furnaceObject) ||
        !Inside(inventoryIndex, bag->slots.size()))
        return nullptr;
    return furnace;
}

Furnace* PlayerFurnaceUsage::UsableAndStopped(GameObject* furnaceObject,
                                              int32_t inventoryIndex) const {
    Furnace* furnace = Usable(furnaceObject, inventoryIndex);
    // Runs only after the checks have passed, so a call with a bad index or from out of reach
    // leaves the bake running.
    if (furnace) furnace->CancelBaking();
    return furnace;
}

void PlayerFurnaceUsage::Touched(Furnace& furnace) {
    // Files the furnace under the name of this player's object. Swap and Merge call it last, so a
    // refused request leaves no record.
    world().Registry<StationTouches>().Record(furnace.gameObject(), gameObject().name());
}

// Needs a furnace and an index that passed Usable, since neither the inventory pointer nor the
// index is tested here. The slot parameter refers to the furnace's own SyncVar, so assigning to it
// changes the furnace.
void PlayerFurnaceUsage::Swap(Furnace& furnace, SyncVar<ItemSlot>& slot, int32_t inventoryIndex) {
    PlayerInventory& bag = *inventory();
    const auto index = static_cast<std::size_t>(inventoryIndex);
    // Has to be a copy: the next write replaces this bag slot, and the old stack is still needed
    // for the furnace.
    const ItemSlot carried = bag.slots[index];
    bag.slots.Set(index, slot.get());
    slot = carried;
    Touched(furnace);
}

// Has the same preconditions as Swap. It works on local copies of both stacks and writes them back
// only after a merge, so a refusal changes neither slot.
void PlayerFurnaceUsage::Merge(Furnace& furnace, SyncVar<ItemSlot>& slot, int32_t inventoryIndex,
                               bool intoFurnace) {
    PlayerInventory& bag = *inventory();
    const auto index = static_cast<std::size_t>(inventoryIndex);
    ItemSlot carried = bag.slots[index];
    ItemSlot held = slot.get();
    // The two references give the copies a direction while carried stays the bag's stack and held
    // the furnace's. With intoFurnace true, carried is drained into held; with false, held is
    // drained into carried.
    ItemSlot& from = intoFurnace ? carried : held;
    ItemSlot& to = intoFurnace ? held : carried;
    if (!CanMerge(from, to)) return;
    MergeInto(from, to, bag.definitions());
    // Both sides are written whatever the direction, because the merge works on the source as well
    // as the destination. Writing only one would duplicate or lose items.
    bag.slots.Set(index, carried);
    slot = held;
    Touched(furnace);
}

void PlayerFurnaceUsage::CmdSwapInventoryFurnaceIngredient(GameObject* furnaceObject,
                                                           int32_t inventoryIndex) {
    // Serves drags in both directions, as a swap has no source or destination. It does not look at
    // the contents, so it exchanges whatever the slots hold when the command runs.
    if (Furnace* furnace = UsableAndStopped(furnaceObject, inventoryIndex))
        Swap(*furnace, furnace->ingredientSlot, inventoryIndex);
}

void PlayerFurnaceUsage::CmdSwapInventoryFurnaceFuel(GameObject* furnaceObject,
                                                     int32_t inventoryIndex) {
    if (Furnace* furnace = UsableAndStopped(furnaceObject, inventoryIndex))
        Swap(*furnace, furnace->fuelSlot, inventoryIndex);
}

void PlayerFurnaceUsage::CmdMoveFurnaceResultInventory(GameObject* furnaceObject,
                                                       int32_t inventoryIndex) {
    // Uses Usable rather than UsableAndStopped: taking the result leaves ingredient and fuel as
    // they are, so the bake may go on.
    Furnace* furnace = Usable(furnaceObject, inventoryIndex);
    if (!furnace) return;
    const PlayerInventory& bag = *inventory();
    // These two tests turn the general Swap into a one-way move. A bag slot holding even 1 item is
    // refused, since Swap would put that stack into the result slot, and an empty result is
    // refused because there is nothing to take.
    if (bag.slots[static_cast<std::size_t>(inventoryIndex)].amount != 0 ||
        furnace->resultSlot->amount <= 0)
        return;
    Swap(*furnace, furnace->resultSlot, inventoryIndex);
}

void PlayerFurnaceUsage::CmdMergeInventoryFurnaceIngredient(GameObject* furnaceObject,
                                                            int32_t inventoryIndex) {
    if (Furnace* furnace = UsableAndStopped(furnaceObject, inventoryIndex))
        Merge(*furnace, furnace->ingredientSlot, inventoryIndex, true);
}

void PlayerFurnaceUsage::CmdMergeInventoryFurnaceFuel(GameObject* furnaceObject,
                                                      int32_t inventoryIndex) {
    if (Furnace* furnace = UsableAndStopped(furnaceObject, inventoryIndex))
        Merge(*furnace, furnace->fuelSlot, inventoryIndex, true);
}

void PlayerFurnaceUsage::CmdMergeFurnaceIngredientInventory(GameObject* furnaceObject,
                                                            int32_t inventoryIndex) {
    if (Furnace* furnace = UsableAndStopped(furnaceObject, inventoryIndex))
        Merge(*furnace, furnace->ingredientSlot, inventoryIndex, false);
}

void PlayerFurnaceUsage::CmdMergeFurnaceFuelInventory(GameObject* furnaceObject,
                                                      int32_t inventoryIndex) {
    if (Furnace* furnace = UsableAndStopped(furnaceObject, inventoryIndex))
        Merge(*furnace, furnace->fuelSlot, inventoryIndex, false);
}

void PlayerFurnaceUsage::CmdMergeFurnaceResultInventory(GameObject* furnaceObject,
                                                        int32_t inventoryIndex) {
    // A result that merges into a bag stack also leaves the bake alone. The false argument makes
    // the furnace slot the source.
    if (Furnace* furnace = Usable(furnaceObject, inventoryIndex))
        Merge(*furnace, furnace->resultSlot, inventoryIndex, false);
}

Furnace* PlayerFurnaceUsage::TargetedFurnace() const {
    const PlayerInteraction* interaction = GetComponent<PlayerInteraction>();
    // A dynamic_cast of a null pointer gives null, so having no target and targeting something
    // other than a furnace end the same way, and the drag handlers then do nothing.
    return interaction ? dynamic_cast<Furnace*>(interaction->current()) : nullptr;
}

void PlayerFurnaceUsage::DragInventoryToFurnace(Furnace& furnace, int32_t inventoryIndex,
                                                FurnaceSlot slot) {
    const PlayerInventory* bag = inventory();
    // Returns before any command is sent. Refusing Result here is also what lets the else branch
    // below stand for Fuel alone.
    if (!bag || !Inside(inventoryIndex, bag->slots.size()) || slot == FurnaceSlot::Result) return;
    GameObject* object = &furnace.gameObject();
    const ItemSlot& carried = bag->slots[static_cast<std::size_t>(inventoryIndex)];
    // The choice rests on the slots as this side sees them. If they have changed by the time the
    // command runs, Merge tests CanMerge again and may refuse, while a swap goes ahead with the
    // new contents.
    if (slot == FurnaceSlot::Ingredient) {
        if (CanMerge(carried, furnace.ingredientSlot.get()))
            CallCommand<&PlayerFurnaceUsage::CmdMergeInventoryFurnaceIngredient>(object,
                                                                                 inventoryIndex);
        else
            CallCommand<&PlayerFurnaceUsage::CmdSwapInventoryFurnaceIngredient>(object,
                                                                                inventoryIndex);
    } else {
        if (CanMerge(carried, furnace.fuelSlot.get()))
            CallCommand<&PlayerFurnaceUsage::CmdMergeInventoryFurnaceFuel>(object, inventoryIndex);
        else
            CallCommand<&PlayerFurnaceUsage::CmdSwapInventoryFurnaceFuel>(object, inventoryIndex);
    }
}

void PlayerFurnaceUsage::DragFurnaceToInventory(Furnace& furnace, FurnaceSlot slot,
                                                int32_t inventoryIndex) {
    const PlayerInventory* bag = inventory();
    if (!bag || !Inside(inventoryIndex, bag->slots.size())) return;
    GameObject* object = &furnace.gameObject();
    const ItemSlot& carried = bag->slots[static_cast<std::size_t>(inventoryIndex)];
    switch (slot) {
        case FurnaceSlot::Ingredient:
            // The arguments are in the opposite order to DragInventoryToFurnace, because the
            // furnace stack is now the source. The fallback is the same swap command in both
            // directions.
            if (CanMerge(furnace.ingredientSlot.get(), carried))
                CallCommand<&PlayerFurnaceUsage::CmdMergeFurnaceIngredientInventory>(
                    object, inventoryIndex);
            else
                CallCommand<&PlayerFurnaceUsage::CmdSwapInventoryFurnaceIngredient>(object,
                                                                                    inventoryIndex);
            break;
        case FurnaceSlot::Fuel:
            if (CanMerge(furnace.fuelSlot.get(), carried))
                CallCommand<&PlayerFurnaceUsage::CmdMergeFurnaceFuelInventory>(object,
                                                                               inventoryIndex);
            else
                CallCommand<&PlayerFurnaceUsage::CmdSwapInventoryFurnaceFuel>(object,
                                                                              inventoryIndex);
            break;
        case FurnaceSlot::Result:
            // Checked before CanMerge so that dragging an empty result slot sends nothing.
            if (furnace.resultSlot->amount <= 0) return;
            // Merge is tried first, then a move into an empty bag slot. If the bag slot holds a
            // stack that cannot merge, no command is sent: unlike ingredient and fuel, there is no
            // swap to fall back on.
            if (CanMerge(furnace.resultSlot.get(), carried))
                CallCommand<&PlayerFurnaceUsage::CmdMergeFurnaceResultInventory>(object,
                                                                                 inventoryIndex);
            else if (carried.amount == 0)
                CallCommand<&PlayerFurnaceUsage::CmdMoveFurnaceResultInventory>(object,
                                                                                inventoryIndex);
            break;
    }
}

void PlayerFurnaceUsage::OnDragAndDrop_InventorySlot_FurnaceIngredientSlot(
    std::array<int32_t, 2> slotIndices) {
    // The pair is source first, destination second. Here element 0 is the bag index, and element 1
    // is not needed because the handler already names the furnace slot.
    if (Furnace* furnace = TargetedFurnace())
        DragInventoryToFurnace(*furnace, slotIndices[0], FurnaceSlot::Ingredient);
}
void PlayerFurnaceUsage::OnDragAndDrop_FurnaceIngredientSlot_InventorySlot(
    std::array<int32_t, 2> slotIndices) {
    // The bag is the destination in this direction, so its index is element 1.
    if (Furnace* furnace = TargetedFurnace())
        DragFurnaceToInventory(*furnace, FurnaceSlot::Ingredient, slotIndices[1]);
}
void PlayerFurnaceUsage::OnDragAndDrop_InventorySlot_FurnaceFuelSlot(
    std::array<int32_t, 2> slotIndices) {
    if (Furnace* furnace = TargetedFurnace())
        DragInventoryToFurnace(*furnace, slotIndices[0], FurnaceSlot::Fuel);
}
void PlayerFurnaceUsage::OnDragAndDrop_FurnaceFuelSlot_InventorySlot(
    std::array<int32_t, 2> slotIndices) {
    if (Furnace* furnace = TargetedFurnace())
        DragFurnaceToInventory(*furnace, FurnaceSlot::Fuel, slotIndices[1]);
}
void PlayerFurnaceUsage::OnDragAndDrop_FurnaceResultSlot_InventorySlot(
    std::array<int32_t, 2> slotIndices) {
    if (Furnace* furnace = TargetedFurnace())
        DragFurnaceToInventory(*furnace, FurnaceSlot::Result, slotIndices[1]);
}

}  // namespace survival
