/*
 * Kills a separate saving process at varying moments, four times over the same folder, then opens
 * the SQLite file left behind. It checks the file's integrity and that each character's row and
 * inventory carry one and the same generation number.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <random>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

// The file must survive a kill at any moment of a save: it stays consistent and each
// character holds all of one save or all of the one before, never a mix.
TEST(DatabaseCrash, KillDuringSaveManyLeavesAConsistentFileWithWholeCharacters) {
    test::TempDir folder;
    // The fixed seed repeats the same delays on each run.
    std::mt19937 random(12345);
    for (int round = 0; round < 4; ++round) {
        test::Process saver(SAVE_LOOP_BINARY, {folder.path().string(), "300"});
        // Waiting for generation 2 ensures complete saves exist before the kill, which follows 0
        // to 39 ms later.
        ASSERT_TRUE(saver.WaitForLine("saved generation 2", 30s)) << saver.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        // SIGKILL can't be caught, so the process gets no chance to finish or roll back.
        saver.Signal(SIGKILL);
        ASSERT_TRUE(saver.WaitForExit(10s).has_value());
    }

    SQLite::Database db((folder.path() / "Database.sqlite").string(), SQLite::OPEN_READWRITE);
    SQLite::Statement check(db, "PRAGMA integrity_check");
    ASSERT_TRUE(check.executeStep());
    EXPECT_EQ(check.getColumn(0).getString(), "ok");

    SQLite::Statement characters(
        db, "SELECT name, health, hydration, nutrition, temperature, endurance FROM characters");
    int count = 0;
    while (characters.executeStep()) {
        ++count;
        const std::string name = characters.getColumn(0).getString();
        const int generation = characters.getColumn(1).getInt();
        for (int column = 2; column <= 5; ++column)
            EXPECT_EQ(characters.getColumn(column).getInt(), generation) << name;
        SQLite::Statement slots(
            db,
            "SELECT COUNT(*), MIN(amount), MAX(amount) FROM character_inventory WHERE character=?");
        slots.bind(1, name);
        ASSERT_TRUE(slots.executeStep());
        EXPECT_EQ(slots.getColumn(0).getInt(), 8) << name;
        // Minimum and maximum both equal the generation, so all eight rows come from the same
        // save.
        EXPECT_EQ(slots.getColumn(1).getInt(), generation) << name;
        EXPECT_EQ(slots.getColumn(2).getInt(), generation) << name;
    }
    EXPECT_EQ(count, 300);
}

}  // namespace
}  // namespace survival
