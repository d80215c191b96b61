// Crafting, baking and storing across real processes and a server restart; and a box that
// never duplicates or loses an item however the server is killed.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <map>
#include <random>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

class StationsE2E : public ::testing::Test {
  protected:
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());

    std::unique_ptr<test::Process> Server(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"server", "--data", data.path().string(), "--port",
                                              port};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto server = std::make_unique<test::Process>(SURVIVAL_BINARY, arguments);
        EXPECT_TRUE(server->WaitForLine("server started", 20s)) << server->output();
        return server;
    }
    std::unique_ptr<test::Process> Bot(std::vector<std::string> arguments) {
        std::vector<std::string> all = {"bot",       "--connect",  "127.0.0.1:" + port,
                                        "--timeout", "20",         "--account",
                                        "smith",     "--password", "pw"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return std::make_unique<test::Process>(SURVIVAL_BINARY, all);
    }
    static void Stop(test::Process& server) {
        server.Signal(SIGINT);
        EXPECT_EQ(server.WaitForExit(10s), 0) << server.output();
    }
};

TEST_F(StationsE2E, CraftedBakedAndStoredItemsOutliveARestart) {
    auto server = Server();
    // The Warrior starts with 10 Wood in bag slot 3. The box splits what is left after the
    // crafts into the furnace's ingredient and fuel (Wood burns into Coal).
    auto smith = Bot({"--create", "1:Smith", "--select", "0", "--do",
                      "pickup Stone; craft Arrow; craft WoodenWall; "
                      "open box; move bag:3 box:0; split box:0 box:1; move box:1 bag:3; "
                      "move box:0 bag:20; "
                      "open furnace; move bag:3 furnace:ingredient; move bag:20 furnace:fuel; "
                      "wait 6.5; print furnace; "
                      "open box; move bag:1 box:2; print box; print inventory"});
    ASSERT_EQ(smith->WaitForExit(60s), 0) << smith->output();
    EXPECT_TRUE(smith->WaitForLine("crafted Arrow", 1s)) << smith->output();
    EXPECT_TRUE(smith->WaitForLine("crafted WoodenWall", 1s));
    EXPECT_TRUE(smith->WaitForLine("result=Coal x1", 1s)) << smith->output();
    EXPECT_TRUE(smith->WaitForLine("2=WaterBottle x2", 1s)) << smith->output();
    ASSERT_TRUE(server->WaitForLine("saved:Smith", 10s)) << server->output();
    Stop(*server);

    server = Server();
    auto again = Bot({"--select", "0", "--do",
                      "print inventory; open furnace; print furnace; open box; print box"});
    ASSERT_EQ(again->WaitForExit(60s), 0) << again->output();
    EXPECT_TRUE(again->WaitForLine("Arrow x1", 1s)) << again->output();
    // The crafted wall joined the six a warrior starts with.
    EXPECT_TRUE(again->WaitForLine("WoodenWall x7", 1s)) << again->output();
    EXPECT_TRUE(again->WaitForLine("result=Coal x", 1s)) << again->output();
    EXPECT_TRUE(again->WaitForLine("box StorageBox1: 2=WaterBottle x2", 1s)) << again->output();
    for (const std::string& line : again->lines()) {
        if (line.rfind("inventory:", 0) == 0) {
            EXPECT_EQ(line.find("WaterBottle"), std::string::npos) << "in the box only: " << line;
        }
    }
    Stop(*server);
}

/// Per item name, the amount stored for `character` in every container, and in every box.
std::map<std::string, int> StoredTotals(const std::filesystem::path& file,
                                        const std::string& character, int& inBoxes) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    std::map<std::string, int> totals;
    for (const char* table : {"character_inventory", "character_hotbar", "character_equipment"}) {
        SQLite::Statement rows(
            db, std::string("SELECT name, amount FROM ") + table + " WHERE character=?");
        rows.bind(1, character);
        while (rows.executeStep())
            totals[rows.getColumn(0).getString()] += rows.getColumn(1).getInt();
    }
    SQLite::Statement boxes(db, "SELECT name, amount FROM storages");
    inBoxes = 0;
    while (boxes.executeStep()) {
        totals[boxes.getColumn(0).getString()] += boxes.getColumn(1).getInt();
        inBoxes += boxes.getColumn(1).getInt();
    }
    return totals;
}

// The players and the boxes are saved in one transaction, so a kill at any moment leaves
// every item on exactly one side of a move. Every tenth round the bot moves once and logs
// out, and the kill comes before any periodic save: the logout save alone must hold the move.
TEST_F(StationsE2E, KillingTheServerWhileABotMovesItemsNeverDuplicatesOrLosesOne) {
    constexpr int kRounds = 50;
    std::string moves = "open box";
    for (int i = 0; i < 300; ++i)
        moves += i % 2 ? "; move box:0 bag:3" : "; move bag:3 box:0";
    {
        auto server = Server({"--save-interval", "0.1"});
        auto create = Bot({"--create", "1:Smith"});
        ASSERT_EQ(create->WaitForExit(30s), 0) << create->output();
        Stop(*server);
    }
    const auto file = data.path() / "Database.sqlite";
    int inBoxes = 0;
    const auto expected = StoredTotals(file, "Smith", inBoxes);
    ASSERT_EQ(expected.at("Wood"), 10);

    std::mt19937 random(2026);
    int roundsWithWoodInTheBox = 0, roundsWithWoodInTheBag = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bool logout = round % 10 == 9;
        auto server = Server({"--save-interval", logout ? "30" : "0.1"});
        auto mover = Bot({"--select", "0", "--do", logout ? "open box; move bag:3 box:0" : moves});
        ASSERT_TRUE(mover->WaitForLine("opened box", 40s)) << mover->output();
        if (logout) {
            ASSERT_EQ(mover->WaitForExit(20s), 0) << mover->output();
            ASSERT_TRUE(server->WaitForLine("saved:Smith", 10s)) << server->output();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 500));
        }
        server->Signal(SIGKILL);
        ASSERT_TRUE(server->WaitForExit(10s).has_value());
        mover->Signal(SIGKILL);
        mover->WaitForExit(10s);

        EXPECT_EQ(StoredTotals(file, "Smith", inBoxes), expected) << "after kill " << round;
        (inBoxes > 0 ? roundsWithWoodInTheBox : roundsWithWoodInTheBag)++;
    }
    // The kills caught the wood on both sides, so the saves ran in the middle of the moves.
    EXPECT_GT(roundsWithWoodInTheBox, 0);
    EXPECT_GT(roundsWithWoodInTheBag, 0);
}

}  // namespace
}  // namespace survival
