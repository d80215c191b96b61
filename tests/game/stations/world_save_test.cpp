/*
 * Checks that bags and boxes are saved as one unit and that stations find their rows again when
 * they start. The tests move items on the server, save with SaveWorld or SaveLeavingPlayer, and
 * then either read the file through a second connection or spawn the stations anew. SetUp makes a
 * first save with 5 Wood in Ann's bag, which is the state a failed save has to leave in place.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include "game/session/world_save.h"
#include "tests/game/stations/station_fixture.h"

namespace survival {
namespace {

class WorldSave : public ::testing::Test {
  protected:
    // Asks for the database, and comes first because the references below are taken from it.
    test::StationWorlds worlds{true};
    Database& database = *worlds.database;
    PlayerStorageUsage& usage = *worlds.player->GetComponent<PlayerStorageUsage>();
    GameObject* box = &worlds.storage->gameObject();

    void SetUp() override {
        worlds.bag->slots.Set(0, worlds.Stack("Wood", 5));
        ASSERT_TRUE(SaveWorld(database, *worlds.server, {&worlds.player->gameObject()}, true));
    }
    /// Stored amount of an item in a character's bag (or, with "", in every box).
    int Stored(const std::string& item, const std::string& character) {
        // A connection of its own sees only committed rows, so a save still open or rolled back
        // does not show up in the result.
        SQLite::Database file(worlds.folder.path() / "Database.sqlite", SQLite::OPEN_READONLY);
        // SUM over no rows is NULL; COALESCE turns that into 0, so an item that is not stored
        // reads as amount 0.
        SQLite::Statement query(
            file, character.empty()
                      ? "SELECT COALESCE(SUM(amount), 0) FROM storages WHERE name=?"
                      : "SELECT COALESCE(SUM(amount), 0) FROM character_inventory WHERE name=? "
                        "AND character=?");
        query.bind(1, item);
        // The storage query has a single placeholder, and binding a second one would throw.
        if (!character.empty()) query.bind(2, character);
        query.executeStep();
        return query.getColumn(0).getInt();
    }
};

// The players used to be committed before the boxes: a failure (or a crash) between the two
// left an item moved into a box in neither.
TEST_F(WorldSave, AFailureAnywhereKeepsTheLastWholeSave) {
    // In memory the Wood now lies in the box, while the file still has it in the bag.
    usage.CmdSwapInventoryStorage(box, 0, 0);
    // Makes each insert into the box table fail, so the save breaks at the boxes whether or not
    // the bags were written before them.
    database.connection()->exec(
        "CREATE TRIGGER full BEFORE INSERT ON storages BEGIN SELECT RAISE(ABORT, 'disk full'); "
        "END");
    EXPECT_FALSE(SaveWorld(database, *worlds.server, {&worlds.player->gameObject()}, true));
    // Had the bag been committed by itself, both sums would be 0 and the Wood lost.
    EXPECT_EQ(Stored("Wood", "Ann"), 5);
    EXPECT_EQ(Stored("Wood", ""), 0);

    database.connection()->exec("DROP TRIGGER full");
    // The failed attempt left the state in memory intact, so simply saving again stores the move.
    EXPECT_TRUE(SaveWorld(database, *worlds.server, {&worlds.player->gameObject()}, true));
    EXPECT_EQ(Stored("Wood", "Ann"), 0);
    EXPECT_EQ(Stored("Wood", ""), 5);
}

// A leaving player used to be saved alone: the box it had just filled kept its old rows.
TEST_F(WorldSave, ALeavingPlayerIsSavedWithTheBoxesItTouchedAndTheirOtherUsers) {
    Player& bob = worlds.SpawnPlayer("Bob", -2, {0.5f, 0, 0}, "Crafter");
    auto* bobBag = bob.GetComponent<PlayerInventory>();
    bobBag->ResetSlots(bobBag->size);
    bobBag->slots.Set(0, worlds.Stack("Stone", 4));
    // Puts both bags on file before the moves, so that stale rows would be noticed afterwards.
    ASSERT_TRUE(SaveWorld(database, *worlds.server,
                          {&worlds.player->gameObject(), &bob.gameObject()}, true));

    // Ann's Wood goes to box slot 0 and Bob's Stone to slot 1, so the box ties the two players
    // together.
    usage.CmdSwapInventoryStorage(box, 0, 0);
    bob.GetComponent<PlayerStorageUsage>()->CmdSwapInventoryStorage(box, 0, 1);
    // Only Ann is passed in, but saving the box also stores Bob's 4 Stone. If his bag were not
    // saved with it, the file would hold the Stone twice, 4 in the bag and 4 in the box.
    ASSERT_TRUE(SaveLeavingPlayer(database, *worlds.server, worlds.player->gameObject()));
    EXPECT_EQ(Stored("Wood", "Ann"), 0);
    EXPECT_EQ(Stored("Wood", ""), 5);
    EXPECT_EQ(Stored("Stone", "Bob"), 0);
    EXPECT_EQ(Stored("Stone", ""), 4);
    // The record of who used which box is emptied after the save, so the next one starts afresh.
    EXPECT_TRUE(worlds.server->Registry<StationTouches>().touches.empty());
}

TEST_F(WorldSave, FurnacesAndBoxesComeBackFromTheirRows) {
    worlds.furnace->ingredientSlot = worlds.Stack("Ore", 3);
    worlds.furnace->resultSlot = worlds.Stack("Ingot", 2);
    // Uses the last of the 22 slots, so a load that packed stacks together from slot 0 would be
    // caught.
    worlds.storage->slots.Set(21, worlds.Stack("Plank", 7));
    // No players are passed; the stations are saved all the same.
    ASSERT_TRUE(SaveWorld(database, *worlds.server, {}, true));
    worlds.server->Destroy(worlds.furnace->gameObject());
    worlds.server->Destroy(worlds.storage->gameObject());
    // Lets the removal finish, so that the names are free again. A box whose name is still taken
    // would come up without slots.
    worlds.Step(1);
    GameObject* furnace = worlds.SpawnStation("Furnace", "Furnace1", {0, 0, 2});
    GameObject* storage = worlds.SpawnStation("Box", "Box1", {1, 0, 2});
    EXPECT_EQ(furnace->GetComponent<Furnace>()->ingredientSlot.get(), worlds.Stack("Ore", 3));
    // The fuel slot was empty when saved and has to come back empty next to two filled ones.
    EXPECT_EQ(furnace->GetComponent<Furnace>()->fuelSlot->amount, 0);
    EXPECT_EQ(furnace->GetComponent<Furnace>()->resultSlot.get(), worlds.Stack("Ingot", 2));
    ASSERT_EQ(storage->GetComponent<Storage>()->slots.size(), 22u);
    EXPECT_EQ(storage->GetComponent<Storage>()->slots[21], worlds.Stack("Plank", 7));
}

}  // namespace
}  // namespace survival
