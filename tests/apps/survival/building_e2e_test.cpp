// Building across real processes: one bot places a doorway and opens its door, another sees
// both and closes the door, and the doorway is there again after the server restarts.

#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

TEST(BuildingE2E, AStructureAndItsDoorAreSharedAndTheStructureOutlivesARestart) {
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    auto startServer = [&] {
        auto server = std::make_unique<test::Process>(
            SURVIVAL_BINARY,
            std::vector<std::string>{"server", "--data", data.path().string(), "--port", port});
        EXPECT_TRUE(server->WaitForLine("server started", 20s)) << server->output();
        return server;
    };
    auto bot = [&](const std::string& account, const std::string& script) {
        return std::make_unique<test::Process>(
            SURVIVAL_BINARY,
            std::vector<std::string>{"bot", "--connect", "127.0.0.1:" + port, "--timeout", "20",
                                     "--account", account, "--password", "pw", "--create",
                                     "1:" + account, "--select", "0", "--do", script});
    };
    auto server = startServer();

    // Slot 4 of a new warrior's hotbar holds a doorway.
    auto builder = bot("Builder", "wait 1; build ahead 4; door open; print structures; wait 4");
    ASSERT_TRUE(builder->WaitForLine("built WoodenDoorway at", 20s)) << builder->output();
    ASSERT_TRUE(builder->WaitForLine("door: open", 5s)) << builder->output();

    auto visitor = bot("Visitor", "wait 1; print structures; door close; print structures");
    EXPECT_TRUE(visitor->WaitForLine("(open)", 20s)) << visitor->output();
    EXPECT_TRUE(visitor->WaitForLine("door: closed", 10s)) << visitor->output();
    EXPECT_EQ(visitor->WaitForExit(20s), 0) << visitor->output();
    EXPECT_EQ(builder->WaitForExit(20s), 0) << builder->output();

    server->Signal(SIGINT);
    ASSERT_EQ(server->WaitForExit(10s), 0);
    server = startServer();
    auto later = bot("Later", "wait 1; print structures");
    EXPECT_TRUE(later->WaitForLine("structures: WoodenDoorway@", 20s)) << later->output();
    EXPECT_EQ(later->WaitForExit(20s), 0) << later->output();
    server->Signal(SIGINT);
    EXPECT_EQ(server->WaitForExit(10s), 0);
}

}  // namespace
}  // namespace survival
