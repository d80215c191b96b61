/*
 * Turns a drag from one kind of slot to another, or a drag off a slot, into a call on the local
 * player's components. SendDrop and SendClear join the slot kinds into a message name, and Send
 * looks it up in a constant table and calls the function pointer stored beside it. That function,
 * a Call instantiation, runs one handler on the matching components of the player's object.
 * Nothing is kept between sends, so a new message needs just a handler and a table row.
 */
#include "game/ui/drag_and_drop_messages.h"

#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "game/player/player.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/stations/player_crafting.h"
#include "game/stations/player_furnace_usage.h"
#include "game/stations/player_storage_usage.h"

namespace survival::drag_and_drop {

namespace {

using Indices = std::array<int32_t, 2>;

/// One handler that exists: its message name and how it reaches the component.
template <class Arg>
struct Entry {
    // Views a string literal from the tables, so it stays valid for the program's life.
    std::string_view name;
    // A plain pointer with no captured state, which lets the tables be constexpr. The component
    // class and the handler are already fixed inside the function it points to.
    void (*call)(GameObject& player, Arg argument);
};

// Each class and handler pair makes a function of its own, yet all share one signature per Arg, so
// rows for unrelated component classes fit in one array.
template <class C, auto Handler, class Arg>
void Call(GameObject& player, Arg argument) {
    // A player object without a component of this class makes the loop run zero times.
    for (C* component : player.GetComponents<C>())
        (component->*Handler)(argument);
}
// The handler gets both slots in one array, element 0 the source index and element 1 the target
// index.
template <class C, auto Handler>
constexpr auto Drop = &Call<C, Handler, Indices>;
template <class C, auto Handler>
constexpr auto Clear = &Call<C, Handler, int32_t>;
using DropEntry = Entry<Indices>;
using ClearEntry = Entry<int32_t>;

// Direction counts: InventorySlot to CraftingIngredientSlot has a row and the reverse has none, so
// that reverse drop finds nothing and SendDrop returns false. The array takes its length from the
// rows.
constexpr std::array kDrops{
    DropEntry{"OnDragAndDrop_InventorySlot_InventorySlot",
              Drop<PlayerInventory, &PlayerInventory::OnDragAndDrop_InventorySlot_InventorySlot>},
    DropEntry{"OnDragAndDrop_HotbarSlot_HotbarSlot",
              Drop<PlayerHotbar, &PlayerHotbar::OnDragAndDrop_HotbarSlot_HotbarSlot>},
    DropEntry{"OnDragAndDrop_InventorySlot_HotbarSlot",
              Drop<PlayerHotbar, &PlayerHotbar::OnDragAndDrop_InventorySlot_HotbarSlot>},
    DropEntry{"OnDragAndDrop_HotbarSlot_InventorySlot",
              Drop<PlayerHotbar, &PlayerHotbar::OnDragAndDrop_HotbarSlot_InventorySlot>},
    DropEntry{"OnDragAndDrop_InventorySlot_EquipmentSlot",
              Drop<PlayerEquipment, &PlayerEquipment::OnDragAndDrop_InventorySlot_EquipmentSlot>},
    DropEntry{"OnDragAndDrop_EquipmentSlot_InventorySlot",
              Drop<PlayerEquipment, &PlayerEquipment::OnDragAndDrop_EquipmentSlot_InventorySlot>},
    DropEntry{
        "OnDragAndDrop_InventorySlot_CraftingIngredientSlot",
        Drop<PlayerCrafting, &PlayerCrafting::OnDragAndDrop_InventorySlot_CraftingIngredientSlot>},
    DropEntry{"OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot",
              Drop<PlayerCrafting,
                   &PlayerCrafting::OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot>},
    DropEntry{"OnDragAndDrop_InventorySlot_FurnaceIngredientSlot",
              Drop<PlayerFurnaceUsage,
                   &PlayerFurnaceUsage::OnDragAndDrop_InventorySlot_FurnaceIngredientSlot>},
    DropEntry{"OnDragAndDrop_FurnaceIngredientSlot_InventorySlot",
              Drop<PlayerFurnaceUsage,
                   &PlayerFurnaceUsage::OnDragAndDrop_FurnaceIngredientSlot_InventorySlot>},
    DropEntry{
        "OnDragAndDrop_InventorySlot_FurnaceFuelSlot",
        Drop<PlayerFurnaceUsage, &PlayerFurnaceUsage::OnDragAndDrop_InventorySlot_FurnaceFuelSlot>},
    DropEntry{
        "OnDragAndDrop_FurnaceFuelSlot_InventorySlot",
        Drop<PlayerFurnaceUsage, &PlayerFurnaceUsage::OnDragAndDrop_FurnaceFuelSlot_InventorySlot>},
    DropEntry{"OnDragAndDrop_FurnaceResultSlot_InventorySlot",
              Drop<PlayerFurnaceUsage,
                   &PlayerFurnaceUsage::OnDragAndDrop_FurnaceResultSlot_InventorySlot>},
    DropEntry{"OnDragAndDrop_StorageSlot_StorageSlot",
              Drop<PlayerStorageUsage, &PlayerStorageUsage::OnDragAndDrop_StorageSlot_StorageSlot>},
    DropEntry{
        "OnDragAndDrop_InventorySlot_StorageSlot",
        Drop<PlayerStorageUsage, &PlayerStorageUsage::OnDragAndDrop_InventorySlot_StorageSlot>},
    DropEntry{
        "OnDragAndDrop_StorageSlot_InventorySlot",
        Drop<PlayerStorageUsage, &PlayerStorageUsage::OnDragAndDrop_StorageSlot_InventorySlot>},
};

// A clear carries one index. Furnace and storage slots have no row here, so dragging those off
// makes SendClear return false.
constexpr std::array kClears{
    ClearEntry{"OnDragAndClear_InventorySlot",
               Clear<PlayerInventory, &PlayerInventory::OnDragAndClear_InventorySlot>},
    ClearEntry{"OnDragAndClear_HotbarSlot",
               Clear<PlayerHotbar, &PlayerHotbar::OnDragAndClear_HotbarSlot>},
    ClearEntry{"OnDragAndClear_EquipmentSlot",
               Clear<PlayerEquipment, &PlayerEquipment::OnDragAndClear_EquipmentSlot>},
    ClearEntry{"OnDragAndClear_CraftingIngredientSlot",
               Clear<PlayerCrafting, &PlayerCrafting::OnDragAndClear_CraftingIngredientSlot>},
};

// Templated over the table because the two arrays differ in element type and length. The argument
// must fit the rows' call signature: Indices for kDrops, int32_t for kClears.
template <class Entries, class... Args>
bool Send(World& world, const Entries& entries, const std::string& name, Args... args) {
    Player* player = Player::localPlayer(world);
    // Without a local player there is no object to deliver to, so the table is not searched.
    if (!player) return false;
    for (const auto& entry : entries)
        if (entry.name == name) {
            // Names are unique within each table, so the first match is the one row and the search
            // can stop there.
            entry.call(player->gameObject(), args...);
            return true;
        }
    return false;
}

}  // namespace

bool SendDrop(World& world, std::string_view sourceKind, std::string_view targetKind, int32_t from,
              int32_t to) {
    // For example, source InventorySlot and target HotbarSlot with from 3 and to 0 give
    // OnDragAndDrop_InventorySlot_HotbarSlot, which reaches PlayerHotbar with {3, 0}. The match is
    // exact, including case.
    const std::string name =
        "OnDragAndDrop_" + std::string(sourceKind) + "_" + std::string(targetKind);
    return Send(world, kDrops, name, Indices{from, to});
}

bool SendClear(World& world, std::string_view kind, int32_t index) {
    return Send(world, kClears, "OnDragAndClear_" + std::string(kind), index);
}

}  // namespace survival::drag_and_drop
