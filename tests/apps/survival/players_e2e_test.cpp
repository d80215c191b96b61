// Player objects seen across real processes: two bots in the world see each other's player
// spawn with name and class, and one vanish when it logs out.

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

TEST(PlayersE2E, BotsSeeEachOtherSpawnWithNameAndClassAndVanishAfterLogout) {
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    test::Process server(SURVIVAL_BINARY,
                         {"server", "--data", data.path().string(), "--port", port});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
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

    auto robin = bot({"--account", "archer", "--password", "pw", "--select", "0", "--watch", "20"});
    ASSERT_TRUE(robin->WaitForLine("player spawned: Robin (Archer)", 20s)) << robin->output();
    auto conan = bot({"--account", "warrior", "--password", "pw", "--select", "0", "--watch", "2"});
    EXPECT_TRUE(conan->WaitForLine("player spawned: Robin (Archer)", 20s)) << conan->output();
    EXPECT_TRUE(robin->WaitForLine("player spawned: Conan (Warrior)", 20s)) << robin->output();

    EXPECT_EQ(conan->WaitForExit(20s), 0) << conan->output();
    EXPECT_TRUE(robin->WaitForLine("player vanished: Conan", 15s)) << robin->output();
    EXPECT_TRUE(server.WaitForLine("saved:Conan", 5s)) << "saved before it was removed";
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
    robin->WaitForExit(10s);
    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(10s), 0);
}

}  // namespace
}  // namespace survival
