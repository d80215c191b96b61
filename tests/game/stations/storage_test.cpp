/*
 * Drives a storage box through PlayerStorageUsage and checks which slots of the box and the bag
 * change. Some tests call a Cmd method on the server's component and see the result at once.
 * Others call a drag method on the client's copy and step the worlds, so that the request reaches
 * the server before the server's slots are read. The remaining tests cover which station the
 * player's look selects and what a box does when its name is taken or its rows cannot be loaded.
 */
#include <gtest/gtest.h>

#include "game/player/player_interaction.h"
#include "game/stations/station_opened.h"
#include "tests/game/stations/station_fixture.h"

namespace survival {
namespace {

class Storages : public ::testing::Test {
  protected:
    // Declared first because the members below are initialised from it in order of declaration.
    test::StationWorlds worlds;
    Storage& box = *worlds.storage;
    PlayerStorageUsage& usage = *worlds.player->GetComponent<PlayerStorageUsage>();
    GameObject* object = &box.gameObject();

    // Writes the server's slot directly, past the checks that the commands make.
    void Put(std::size_t index, const ItemSlot& slot) { box.slots.Set(index, slot); }
    int Amount(std::size_t index) const { return box.slots[index].amount; }
};

// The half that moves is rounded down: of 5, 2 move and 3 stay; of 1, 0 move, so the stack is left
// alone.
TEST_F(Storages, SplitHalvesAStackOntoAnEmptySlotOnly) {
    struct Case {
        const char* what;
        int from, to;
        ItemSlot source, destination;
        int sourceAfter, destinationAfter;
    };
    // The box has indices 0 to 21, so 22 is the first one past the end. In the row that splits a
    // slot onto itself, slot 1 merely holds 5 Wood that the command does not name, and it must
    // stay as it was.
    const Case cases[] = {
        {"5 splits into 3 and 2", 0, 1, worlds.Stack("Wood", 5), {}, 3, 2},
        {"a stack of 1 stays", 0, 1, worlds.Stack("Wood", 1), {}, 1, 0},
        {"onto an occupied slot nothing", 0, 1, worlds.Stack("Wood", 5), worlds.Stack("Stone", 1),
         5, 1},
        {"onto itself nothing", 0, 0, worlds.Stack("Wood", 5), worlds.Stack("Wood", 5), 5, 5},
        {"beyond the 22 slots nothing", 0, 22, worlds.Stack("Wood", 5), {}, 5, 0},
    };
    for (const Case& c : cases) {
        // Both slots are rewritten for each row, so no row depends on what the one before left
        // behind.
        Put(0, c.source);
        Put(1, c.destination);
        usage.CmdStorageSplit(object, c.from, c.to);
        EXPECT_EQ(Amount(0), c.sourceAfter) << c.what;
        EXPECT_EQ(Amount(1), c.destinationAfter) << c.what;
    }
    Put(0, worlds.Stack("Wood", 5));
    Put(1, {});
    usage.CmdStorageSplit(object, 0, 1);
    // The table compares amounts only; this shows that the split-off stack also carries the same
    // item.
    EXPECT_EQ(box.slots[1].item, box.slots[0].item);
}

TEST_F(Storages, MergeFillsTheDestinationUpToTheStackLimit) {
    // The destination has room for 20 - 10 = 10, so 10 of the 15 move and 5 stay behind.
    Put(0, worlds.Stack("Plank", 15));  // stacks to 20
    Put(1, worlds.Stack("Plank", 10));
    usage.CmdStorageMerge(object, 0, 1);
    EXPECT_EQ(Amount(0), 5);
    EXPECT_EQ(Amount(1), 20);
    // Worn copies are other items: no merge.
    Item worn = worlds.Make("Plank");
    worn.durability = 3;
    // Slot 0 holds 5 of 20 by now, so these 4 would fit; only the differing durability keeps them
    // apart.
    Put(2, ItemSlot(worn, 4));
    usage.CmdStorageMerge(object, 2, 0);
    EXPECT_EQ(Amount(2), 4);
    EXPECT_EQ(Amount(0), 5);
}

TEST_F(Storages, BagAndBoxSwapOtherItemsAndMergeEqualOnes) {
    worlds.bag->slots.Set(0, worlds.Stack("Wood", 48));
    worlds.bag->slots.Set(1, worlds.Stack("Stone", 7));
    Put(0, worlds.Stack("Wood", 5));
    Put(1, worlds.Stack("Ore", 2));
    // Brings the slots set on the server to the client before the drags start from there.
    worlds.Step(3);
    auto* client = worlds.OnClient<PlayerStorageUsage>(usage);
    auto* clientBox = worlds.OnClient<Storage>(box);
    ASSERT_NE(clientBox, nullptr);
    // The box has room for 50 - 5 = 45 Wood, so 45 of the bag's 48 move and 3 remain.
    client->DragInventoryToStorage(*clientBox, 0, 0);  // equal: merge
    client->DragInventoryToStorage(*clientBox, 1, 1);  // other items: swap
    worlds.Step(3);
    EXPECT_EQ(Amount(0), 50);
    EXPECT_EQ(worlds.bag->slots[0].amount, 3);
    EXPECT_EQ(box.slots[1], worlds.Stack("Stone", 7));
    EXPECT_EQ(worlds.bag->slots[1], worlds.Stack("Ore", 2));
    // Now the bag is the destination: it holds 3 and takes 47 of the box's 50, leaving 3.
    client->DragStorageToInventory(*clientBox, 0, 0);  // equal: merge back
    worlds.Step(3);
    EXPECT_EQ(worlds.bag->slots[0].amount, 50);
    EXPECT_EQ(Amount(0), 3);
}

TEST_F(Storages, WithShiftHeldEqualStacksStillMerge) {
    Put(0, worlds.Stack("Wood", 4));
    Put(1, worlds.Stack("Wood", 6));
    Put(2, {});
    worlds.Step(3);
    auto* client = worlds.OnClient<PlayerStorageUsage>(usage);
    auto* clientBox = worlds.OnClient<Storage>(box);
    // The last argument is the held Shift key. 4 + 6 = 10 fits under the limit of 50, so the
    // source is emptied instead of being split.
    client->DragStorageToStorage(*clientBox, 0, 1, true);
    worlds.Step(3);
    EXPECT_EQ(Amount(0), 0);
    EXPECT_EQ(Amount(1), 10);
    // The 10 just merged are halved into 5 and 5, which shows that Shift does split when the
    // target slot is empty.
    client->DragStorageToStorage(*clientBox, 1, 2, true);  // onto an empty slot: split
    worlds.Step(3);
    EXPECT_EQ(Amount(1), 5);
    EXPECT_EQ(Amount(2), 5);
}

// What the windows do: the handlers act on the station the local player looks at.
TEST(StationTargeting, TheLookPicksTheStationThatOpensAndTakesTheDrops) {
    test::StationWorlds worlds;
    auto input = std::make_shared<ScriptedInput>();
    // Key presses are scripted on the client's world, because that is where the local player looks
    // and interacts.
    Input::Of(*worlds.clients[0]).SetBackend(input);
    Player* local = worlds.OnClient<Player>(*worlds.player);
    ASSERT_NE(local, nullptr);
    auto* look = local->GetComponent<test::TestLook>();
    const PlayerInteraction& interaction = *local->interaction();
    std::vector<std::string> opened;
    // Records each opened station by name, so the final check covers both the order and the number
    // of openings.
    worlds.clients[0]->Registry<StationOpened>().onOpened.AddListener(
        [&](GameObject& station) { opened.push_back(station.name()); });
    worlds.bag->slots.Set(0, worlds.Stack("Ore", 4));
    worlds.bag->slots.Set(1, worlds.Stack("Wood", 2));

    look->direction = {0, 0, 1};  // the furnace, straight ahead
    worlds.Step(2);
    ASSERT_NE(interaction.current(), nullptr);
    EXPECT_EQ(interaction.current()->GetInteractionText(), "Furnace");
    input->Tap(KeyCode::F);
    worlds.Step(2);
    // Both drops are made while the furnace is in view: the Ore goes in, and the drop meant for a
    // box must do nothing although a box stands next to it.
    local->GetComponent<PlayerFurnaceUsage>()->OnDragAndDrop_InventorySlot_FurnaceIngredientSlot(
        {0, 0});
    local->GetComponent<PlayerStorageUsage>()->OnDragAndDrop_InventorySlot_StorageSlot({1, 0});
    worlds.Step(3);
    EXPECT_EQ(worlds.furnace->ingredientSlot.get(), worlds.Stack("Ore", 4));
    EXPECT_EQ(worlds.storage->slots[0].amount, 0) << "the box is not the one looked at";

    // Along this line z 1.5, the near face of both stations, is reached at x 0.75. That is past
    // the furnace's edge at 0.5 and within the box, which spans 0.5 to 1.5.
    look->direction = glm::normalize(Vec3(1, 0, 2));  // the box, to the right of it
    worlds.Step(2);
    ASSERT_NE(interaction.current(), nullptr);
    EXPECT_EQ(interaction.current()->GetInteractionText(), "Open");
    input->Tap(KeyCode::F);
    worlds.Step(2);
    // The same drop as before, from bag slot 1, now succeeds because only the look has changed.
    local->GetComponent<PlayerStorageUsage>()->OnDragAndDrop_InventorySlot_StorageSlot({1, 0});
    worlds.Step(3);
    EXPECT_EQ(worlds.storage->slots[0], worlds.Stack("Wood", 2));
    EXPECT_EQ(opened, (std::vector<std::string>{"Furnace1", "Box1"}));
}

TEST(StorageStart, ASecondBoxOfTheSameNameIsWarnedAboutAndNotRegistered) {
    test::StationWorlds worlds;
    test::LogCapture log;
    // Takes the name of the fixture's box, which is already registered.
    GameObject* twin = worlds.SpawnStation("Box", "Box1", {3, 0, 0});
    EXPECT_TRUE(log.Contains(
        "A Storage with name Box1 already exists. Use a different name for each Storage, "
        "otherwise it won't be saved to the Database."));
    // The twin gets no slots at all, and the registry entry keeps pointing at the first box.
    EXPECT_EQ(twin->GetComponent<Storage>()->slots.size(), 0u);
    EXPECT_EQ(worlds.server->Registry<StorageRegistry>().storages.at("Box1").Get(), worlds.storage);
}

// Such a box is never saved, so what a player put in would be gone after a restart while the
// bag's save no longer held it.
TEST(StorageStart, ABoxWhoseContentsCouldNotBeLoadedTakesNothing) {
    test::StationWorlds worlds(true);
    // The fixture's own box has already started by now, so only the box spawned next meets the
    // missing table.
    worlds.database->connection()->exec("DROP TABLE storages");
    GameObject* broken = worlds.SpawnStation("Box", "Box2", {-1, 0, 2});
    // Asserted because the swap below would prove nothing if the box had loaded after all.
    ASSERT_FALSE(broken->GetComponent<Storage>()->loaded());
    worlds.bag->slots.Set(0, worlds.Stack("Wood", 5));
    // Were the swap carried out, the bag's slot would be left empty and the Wood would sit in a
    // box that is not saved.
    worlds.player->GetComponent<PlayerStorageUsage>()->CmdSwapInventoryStorage(broken, 0, 0);
    EXPECT_EQ(worlds.bag->slots[0], worlds.Stack("Wood", 5));
}

}  // namespace
}  // namespace survival
