// A bot walks into a monster's area of the default world over UDP: the monster chases it and
// hurts it, which its own client shows and the server saves; the bot kills it with its sword,
// picks up the meat it drops and sees it come back.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <regex>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

int HealthIn(const std::string& line) {
    std::smatch match;
    static const std::regex health("health=([0-9]+)/");
    return std::regex_search(line, match, health) ? std::stoi(match[1]) : -1;
}

TEST(MonstersE2E, ABotIsChasedAndHurtKillsTheMonsterTakesItsLootAndSeesItComeBack) {
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    test::Process server(SURVIVAL_BINARY,
                         {"server", "--data", data.path().string(), "--port", port});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
    // MonsterSouthEast starts at (52, 0, -28), in a corner well away from the lanes the
    // walking bots take, and wanders up to 10 m from there; its area reaches 8 m. The way there
    // passes south of the furnace and the box and north of the tower. From the spawn the
    // monster is beyond the world's visibility range: the bot sees it only on the way.
    test::Process bot(
        SURVIVAL_BINARY,
        {"bot", "--connect", "127.0.0.1:" + port, "--timeout", "20", "--account", "hunter",
         "--password", "pw", "--create", "1:Hunter", "--select", "0", "--do",
         "print stats; walk 20 -8; walk 36 -8; walk 44 -22; "
         "walk-to-monster MonsterSouthEast; until-hurt 20; monster MonsterSouthEast; "
         "print stats; select 0; attack MonsterSouthEast; "
         "until-monster MonsterSouthEast DEAD 5; wait 5.5; pickup; print inventory; "
         "until-monster MonsterSouthEast IDLE 30"});
    ASSERT_EQ(bot.WaitForExit(90s), 0) << bot.output();
    ASSERT_TRUE(bot.WaitForLine("monster MonsterSouthEast: state=IDLE", 1s)) << bot.output();
    ASSERT_TRUE(bot.WaitForLine("hurt: health=", 1s)) << bot.output();
    EXPECT_TRUE(bot.WaitForLine("target=Hunter", 1s)) << "chased: " << bot.output();
    int before = -1, after = -1;
    for (const std::string& line : bot.lines())
        if (line.rfind("stats:", 0) == 0) (before < 0 ? before : after) = HealthIn(line);
    ASSERT_GT(before, 0) << bot.output();
    EXPECT_LE(after, before - 2) << "a blow, not thirst: " << bot.output();
    EXPECT_TRUE(bot.WaitForLine("monster MonsterSouthEast: state=DEAD health=0/", 1s))
        << "killed with the sword: " << bot.output();
    // The meat always drops, cloth every other time, the two side by side: the pickup may take
    // either, and the Warrior starts with neither.
    bool loot = false;
    for (const std::string& line : bot.lines())
        if (line.rfind("inventory:", 0) == 0 &&
            (line.find("RawMeat") != std::string::npos || line.find("Cloth") != std::string::npos))
            loot = true;
    EXPECT_TRUE(loot) << "the loot was picked up: " << bot.output();
    EXPECT_TRUE(bot.WaitForLine("monster MonsterSouthEast: state=IDLE health=60/60", 1s))
        << "back after its respawn time: " << bot.output();
    EXPECT_EQ(bot.output().find("action failed"), std::string::npos) << bot.output();
    ASSERT_TRUE(server.WaitForLine("saved:Hunter", 10s)) << server.output();
    server.Signal(SIGINT);
    ASSERT_EQ(server.WaitForExit(10s), 0) << server.output();

    SQLite::Database database((data.path() / "Database.sqlite").string());
    SQLite::Statement query(database, "SELECT health FROM characters WHERE name = 'Hunter'");
    ASSERT_TRUE(query.executeStep());
    EXPECT_LE(query.getColumn(0).getInt(), after) << "the server holds the lower health too";
}

}  // namespace
}  // namespace survival
