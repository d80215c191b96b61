/*
 * Covers the furnace as it bakes over time and the commands with which a player fills and empties
 * it and the storage. The Furnaces tests load the server's slots directly, let time pass and
 * compare the amounts; the drag test goes through the client's copies and so has to step after
 * each drag. The last test runs a table of station commands against a dead, a distant and a living
 * player, and compares the contents of bag, storage and furnace before and after.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/stations/station_fixture.h"

namespace survival {
namespace {

// The references are bound to objects inside worlds, so worlds has to stay the first member. They
// refer to the server's objects.
class Furnaces : public ::testing::Test {
  protected:
    test::StationWorlds worlds;
    Furnace& furnace = *worlds.furnace;
    PlayerFurnaceUsage& usage = *worlds.player->GetComponent<PlayerFurnaceUsage>();
    GameObject* object = &furnace.gameObject();

    // Overwrites the three slots at once without any command or check, which lets a test set up
    // contents that a player could not. Leaving out the result empties that slot.
    void Load(int ore, int coal, ItemSlot result = {}) {
        furnace.ingredientSlot = worlds.Stack("Ore", ore);
        furnace.fuelSlot = worlds.Stack("Coal", coal);
        furnace.resultSlot = result;
    }
    int Ore() const { return furnace.ingredientSlot->amount; }
    int Coal() const { return furnace.fuelSlot->amount; }
    int Ingots() const { return furnace.resultSlot->amount; }
};

TEST_F(Furnaces, ThreeOreAndTwoCoalBakeTwoIngotsAndThenStop) {
    Load(3, 2);
    // A bake takes 5 seconds and uses one ore and one coal per ingot. At 4.9 s there is nothing,
    // at 5.1 s one ingot and at 10.2 s two; one ore is then left over with no coal to bake it.
    worlds.Advance(4.9);
    EXPECT_EQ(Ingots(), 0);
    EXPECT_TRUE(furnace.IsBaking());
    worlds.Advance(0.2);
    EXPECT_EQ(Ingots(), 1);
    worlds.Advance(5.1);  // two bakes plus a frame or two between them
    EXPECT_EQ(Ingots(), 2);
    EXPECT_EQ(Ore(), 1);
    EXPECT_EQ(Coal(), 0);
    worlds.Advance(10);
    EXPECT_EQ(Ingots(), 2);
    EXPECT_EQ(Ore(), 1);
    EXPECT_FALSE(furnace.IsBaking());
    // The client sees the slots.
    const Furnace* copy = worlds.OnClient<Furnace>(furnace);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->resultSlot->amount, 2);
    EXPECT_EQ(copy->ingredientSlot->amount, 1);
}

TEST_F(Furnaces, NeverBakeWithoutFuelOrOntoAFullOrForeignResult) {
    // Each case sets all three slots, so nothing carries over from the one before. The lambdas
    // capture the fixture and run only within this test.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no fuel", [&] { Load(3, 0); }},
        {"a full result slot", [&] { Load(3, 2, worlds.Stack("Ingot", 5)); }},
        {"another item in the result slot", [&] { Load(3, 2, worlds.Stack("Wood", 1)); }},
    };
    for (const auto& [what, load] : cases) {
        load();
        const ItemSlot result = furnace.resultSlot.get();
        // Long enough for two bakes of 5 seconds, had one been able to start.
        worlds.Advance(12);
        EXPECT_EQ(Ore(), 3) << what;
        EXPECT_EQ(furnace.resultSlot.get(), result) << what;
    }
}

TEST_F(Furnaces, MoreIngredientDuringABakeCancelsItAndBakesAgainInFull) {
    Load(3, 2);
    worlds.bag->slots.Set(0, worlds.Stack("Ore", 4));
    worlds.Advance(3);
    // Three seconds into the bake, 3 + 4 = 7 ore. The first bake would have ended at 5 s; the new
    // one starts over and ends at 3 + 5 = 8 s.
    usage.CmdMergeInventoryFurnaceIngredient(object, 0);
    EXPECT_EQ(Ore(), 7);
    EXPECT_EQ(worlds.bag->slots[0].amount, 0);
    worlds.Advance(4.5);  // 7.5 s in: the old bake would have ended
    EXPECT_EQ(Ingots(), 0);
    // Both pieces of coal are still there, so the cancelled bake has cost no fuel.
    EXPECT_EQ(Coal(), 2);
    worlds.Advance(1);
    EXPECT_EQ(Ingots(), 1);
}

TEST_F(Furnaces, TakingTheResultDoesNotStopTheBake) {
    Load(3, 2, worlds.Stack("Ingot", 2));
    worlds.Advance(2);
    // Two seconds in, the finished ingots go to the empty bag slot 1. The bake keeps its progress
    // and ends at 5 s, which the 3.1 s below just pass; a restarted one would need until 7 s.
    usage.CmdMoveFurnaceResultInventory(object, 1);
    EXPECT_EQ(worlds.bag->slots[1].amount, 2);
    EXPECT_EQ(Ingots(), 0);
    EXPECT_TRUE(furnace.IsBaking());
    worlds.Advance(3.1);
    EXPECT_EQ(Ingots(), 1);
}

TEST_F(Furnaces, DropsOnTheIngredientSwapOtherItemsAndMergeEqualOnesUpToTheLimit) {
    Load(15, 1);
    worlds.bag->slots.Set(0, worlds.Stack("Wood", 4));
    worlds.bag->slots.Set(1, worlds.Stack("Ore", 9));
    // The client chooses what to send from its own copies of the slots, so these must be up to
    // date before each drag. That is why every drag below is followed by steps as well.
    worlds.Step(3);
    auto* client = worlds.OnClient<PlayerFurnaceUsage>(usage);
    auto* clientFurnace = worlds.OnClient<Furnace>(furnace);
    client->DragInventoryToFurnace(*clientFurnace, 1, FurnaceSlot::Ingredient);
    worlds.Step(3);
    // 15 + 9 = 24, but a stack of ore holds 20, so 4 stay in the bag.
    EXPECT_EQ(Ore(), 20);
    EXPECT_EQ(worlds.bag->slots[1].amount, 4);
    client->DragInventoryToFurnace(*clientFurnace, 0, FurnaceSlot::Ingredient);
    worlds.Step(3);
    // Wood and ore cannot merge, so the slots change places whole, with 20 ore going to the bag.
    // The ingredient slot takes wood even though it came there by a swap.
    EXPECT_EQ(furnace.ingredientSlot.get(), worlds.Stack("Wood", 4));
    EXPECT_EQ(worlds.bag->slots[0], worlds.Stack("Ore", 20));
    // The result onto a bag slot of another item does nothing.
    furnace.resultSlot = worlds.Stack("Ingot", 1);
    worlds.Step(3);
    client->DragFurnaceToInventory(*clientFurnace, FurnaceSlot::Result, 1);
    worlds.Step(3);
    EXPECT_EQ(Ingots(), 1);
    EXPECT_EQ(worlds.bag->slots[1], worlds.Stack("Ore", 4));
}

// Every station command, each set up so that it changes something when allowed.
TEST(StationCommands, AreRefusedWhenThePlayerIsDeadOrOutOfRange) {
    // One row of the table: the name for failure messages, the contents it needs and the call
    // itself.
    struct Command {
        const char* name;
        std::function<void(test::StationWorlds&)> prepare;
        std::function<void(test::StationWorlds&)> send;
    };
    // Ore everywhere, so any two filled slots can merge. Bag slot 1 and storage slot 2 are empty
    // and serve as targets for the moves, swaps and the split.
    auto fill = [](test::StationWorlds& w) {
        w.bag->slots.Set(0, w.Stack("Ore", 5));
        w.bag->slots.Set(1, ItemSlot());
        w.furnace->ingredientSlot = w.Stack("Ore", 2);
        w.furnace->fuelSlot = w.Stack("Ore", 2);
        w.furnace->resultSlot = w.Stack("Ore", 2);
        w.storage->slots.Set(0, w.Stack("Ore", 5));
        w.storage->slots.Set(1, w.Stack("Ore", 3));
        w.storage->slots.Set(2, ItemSlot());
    };
    // Short forms for the table below. They return the server's objects, so the commands run at
    // once on the server and no step is needed before the contents are compared.
    auto f = [](test::StationWorlds& w) { return w.player->GetComponent<PlayerFurnaceUsage>(); };
    auto s = [](test::StationWorlds& w) { return w.player->GetComponent<PlayerStorageUsage>(); };
    auto fo = [](test::StationWorlds& w) { return &w.furnace->gameObject(); };
    auto so = [](test::StationWorlds& w) { return &w.storage->gameObject(); };
    const std::vector<Command> commands = {
        {"CmdSwapInventoryFurnaceIngredient", fill,
         [&](auto& w) { f(w)->CmdSwapInventoryFurnaceIngredient(fo(w), 1); }},
        {"CmdSwapInventoryFurnaceFuel", fill,
         [&](auto& w) { f(w)->CmdSwapInventoryFurnaceFuel(fo(w), 1); }},
        {"CmdMoveFurnaceResultInventory", fill,
         [&](auto& w) { f(w)->CmdMoveFurnaceResultInventory(fo(w), 1); }},
        {"CmdMergeInventoryFurnaceIngredient", fill,
         [&](auto& w) { f(w)->CmdMergeInventoryFurnaceIngredient(fo(w), 0); }},
        {"CmdMergeInventoryFurnaceFuel", fill,
         [&](auto& w) { f(w)->CmdMergeInventoryFurnaceFuel(fo(w), 0); }},
        {"CmdMergeFurnaceIngredientInventory", fill,
         [&](auto& w) { f(w)->CmdMergeFurnaceIngredientInventory(fo(w), 0); }},
        {"CmdMergeFurnaceFuelInventory", fill,
         [&](auto& w) { f(w)->CmdMergeFurnaceFuelInventory(fo(w), 0); }},
        {"CmdMergeFurnaceResultInventory", fill,
         [&](auto& w) { f(w)->CmdMergeFurnaceResultInventory(fo(w), 0); }},
        {"CmdSwapStorageStorage", fill, [&](auto& w) { s(w)->CmdSwapStorageStorage(so(w), 0, 2); }},
        {"CmdStorageSplit", fill, [&](auto& w) { s(w)->CmdStorageSplit(so(w), 0, 2); }},
        {"CmdStorageMerge", fill, [&](auto& w) { s(w)->CmdStorageMerge(so(w), 1, 0); }},
        {"CmdSwapInventoryStorage", fill,
         [&](auto& w) { s(w)->CmdSwapInventoryStorage(so(w), 1, 0); }},
        {"CmdMergeInventoryStorage", fill,
         [&](auto& w) { s(w)->CmdMergeInventoryStorage(so(w), 0, 1); }},
        {"CmdMergeStorageInventory", fill,
         [&](auto& w) { s(w)->CmdMergeStorageInventory(so(w), 1, 0); }},
    };
    test::StationWorlds w;
    // Puts the slots of bag, storage and furnace in one list in a fixed order, so a single
    // comparison notices a change in any of them, also in a slot the command was not meant to
    // touch.
    auto snapshot = [&] {
        std::vector<ItemSlot> all(w.bag->slots.begin(), w.bag->slots.end());
        all.insert(all.end(), w.storage->slots.begin(), w.storage->slots.end());
        for (const ItemSlot& slot : w.furnace->storedSlots())
            all.push_back(slot);
        return all;
    };
    // The living player is the control: if a command changed nothing even then, its two refusals
    // would prove nothing.
    enum class Player { Alive, Dead, Far };
    for (const Command& command : commands)
        for (Player state : {Player::Dead, Player::Far, Player::Alive}) {
            // Contents, health and position are set again for each state, because the allowed run
            // changes the slots and the one world serves the whole table.
            command.prepare(w);
            w.player->health()->SetCurrent(state == Player::Dead ? 0 : 100);
            w.Walk(state == Player::Far ? Vec3(0, 0, -2) : Vec3(0, 0, 0));
            // Taken after the walk, so that the difference is due to the command alone.
            const auto before = snapshot();
            command.send(w);
            if (state == Player::Alive)
                EXPECT_NE(snapshot(), before) << command.name << " does nothing even when allowed";
            else
                EXPECT_EQ(snapshot(), before)
                    << command.name << (state == Player::Dead ? " while dead" : " from afar");
        }
}

}  // namespace
}  // namespace survival
