// Player objects seen across real processes: two bots in the world see each other's player
// spawn with name and class, and one vanish when it logs out.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <cmath>
#include <csignal>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

/// A dedicated server of its own for each test.
class PlayersE2E : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
    }
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    test::Process server{SURVIVAL_BINARY,
                         {"server", "--data", data.path().string(), "--port", port}};
};

TEST_F(PlayersE2E, BotsSeeEachOtherSpawnWithNameAndClassAndVanishAfterLogout) {
    auto bot = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = {"bot", "--connect", "127.0.0.1:" + port, "--timeout", "20"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return std::make_unique<test::Process>(SURVIVAL_BINARY, all);
    };
    auto create = [&](const std::string& account, const std::string& character) {
        auto run = bot({"--account", account, "--password", "pw", "--create", character});
        EXPECT_EQ(run->WaitForExit(30s), 0) << run->output();
    };
    create("archer", "0:Robin");  // class 0 is the Archer
    create("warrior", "1:Conan");

    // Both watch until they are told to go, so nothing hangs on how fast the machine is.
    auto robin =
        bot({"--account", "archer", "--password", "pw", "--select", "0", "--watch", "300"});
    ASSERT_TRUE(robin->WaitForLine("player spawned: Robin (Archer)", 20s)) << robin->output();
    auto conan =
        bot({"--account", "warrior", "--password", "pw", "--select", "0", "--watch", "300"});
    EXPECT_TRUE(conan->WaitForLine("player spawned: Robin (Archer)", 20s)) << conan->output();
    EXPECT_TRUE(robin->WaitForLine("player spawned: Conan (Warrior)", 20s)) << robin->output();

    conan->Signal(SIGINT);
    EXPECT_EQ(conan->WaitForExit(20s), 0) << conan->output();
    EXPECT_TRUE(robin->WaitForLine("player vanished: Conan", 30s)) << robin->output();
    EXPECT_TRUE(server.WaitForLine("saved:Conan", 10s)) << "saved before it was removed";
    for (const auto& line : robin->lines())
        EXPECT_EQ(line.find("player vanished: Robin"), std::string::npos) << "its own stays";

    // A script runs once the bot is in the world; a failed action fails the bot at the end.
    auto scripted = bot({"--account", "warrior", "--password", "pw", "--select", "0", "--do",
                         "wait 0.5; print position; print stats; wait x1"});
    EXPECT_EQ(scripted->WaitForExit(20s), 2) << "checked before connecting";
    EXPECT_TRUE(scripted->WaitForLine("--do: wait: wait takes SECONDS", 1s)) << scripted->output();
    scripted = bot({"--account", "warrior", "--password", "pw", "--select", "0", "--do",
                    "wait 0.5; print position; print stats"});
    EXPECT_EQ(scripted->WaitForExit(20s), 0) << scripted->output();
    EXPECT_TRUE(scripted->WaitForLine("position: ", 1s)) << scripted->output();
    EXPECT_TRUE(scripted->WaitForLine("stats: health=", 1s)) << scripted->output();

    robin->Signal(SIGINT);
    EXPECT_EQ(robin->WaitForExit(20s), 0) << robin->output();
    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(30s), 0);
}

struct StoredCharacter {
    bool online = false;
    int health = 0;
    double x = 0, z = 0;
    long long lastsaved = 0;
};

std::optional<StoredCharacter> Stored(const std::filesystem::path& data, const std::string& name) {
    SQLite::Database db((data / "Database.sqlite").string());
    SQLite::Statement row(db,
                          "SELECT online, health, x, z, lastsaved FROM characters WHERE name=?");
    row.bind(1, name);
    if (!row.executeStep()) return std::nullopt;
    return StoredCharacter{row.getColumn(0).getInt() != 0, row.getColumn(1).getInt(),
                           row.getColumn(2).getDouble(), row.getColumn(3).getDouble(),
                           row.getColumn(4).getInt64()};
}

/// Polls the database until `name` is stored online; what is stored then.
std::optional<StoredCharacter> WaitUntilOnline(const std::filesystem::path& data,
                                               const std::string& name) {
    for (int i = 0; i < 300; ++i) {
        if (auto stored = Stored(data, name); stored && stored->online) return stored;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

TEST_F(PlayersE2E, ASignalStopWithPlayersOnlineSavesThemOfflineWhereTheyWalkedTo) {
    // Two walkers in one process, so they keep to lanes of their own.
    test::Process bots(SURVIVAL_BINARY, {"bot", "--connect", "127.0.0.1:" + port, "--timeout", "60",
                                         "--count", "2", "--account", "walker", "--password", "pw",
                                         "--create", "0:Walker", "--select", "0", "--play", "300"});
    const std::string names[] = {"Walker_0", "Walker_1"};
    std::map<std::string, StoredCharacter> entered;
    for (const std::string& name : names) {
        const auto online = WaitUntilOnline(data.path(), name);
        ASSERT_TRUE(online) << name << "\n" << bots.output();
        entered[name] = *online;
    }
    // Time to walk a few metres away from the start; the checks below hold however far they got.
    std::this_thread::sleep_for(3s);

    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(30s), 0) << server.output();
    EXPECT_TRUE(server.WaitForLine("saved 2 player(s)", 5s)) << server.output();
    EXPECT_TRUE(server.WaitForLine("server stopped", 5s));
    bots.Signal(SIGINT);
    ASSERT_TRUE(bots.WaitForExit(20s).has_value());

    const std::string number = "(-?[0-9.]+(?:e[-+]?[0-9]+)?)";
    for (const std::string& name : names) {
        const auto stored = Stored(data.path(), name);
        ASSERT_TRUE(stored) << name;
        EXPECT_FALSE(stored->online) << name << " is stored offline";
        EXPECT_GT(stored->health, 0) << name;
        EXPECT_GE(stored->lastsaved, entered[name].lastsaved) << name;
        // Stored where the bot says it ended, not where it entered the world.
        std::string account = name;
        account[0] = 'w';
        std::smatch at;
        const std::string output = bots.output();
        ASSERT_TRUE(std::regex_search(output, at,
                                      std::regex("bot " + account + ": moves=([0-9]+) .* at=" +
                                                 number + "," + number + "," + number)))
            << output;
        // The bot walks on until it hears of the stop: moves in flight then are not stored.
        constexpr double kInFlight = 4.0;  // half a second of running
        EXPECT_NEAR(stored->x, std::stod(at[2]), kInFlight) << name << "\n" << output;
        EXPECT_NEAR(stored->z, std::stod(at[4]), kInFlight) << name << "\n" << output;
        EXPECT_GT(std::hypot(stored->x - entered[name].x, stored->z - entered[name].z), 1.0)
            << name << " is not where it entered the world\n"
            << output;
    }
}

}  // namespace
}  // namespace survival
