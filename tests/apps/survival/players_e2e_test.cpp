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

    robin->Signal(SIGINT);
    EXPECT_EQ(robin->WaitForExit(20s), 0) << robin->output();
    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(30s), 0);
}

}  // namespace
}  // namespace survival
