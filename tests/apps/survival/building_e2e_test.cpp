// Building across real processes: a builder places a wall and a doorway and opens its door;
// another player sees both, is stopped by the wall on the server even when its own client
// lets it through, walks through the open door and closes it; the builder sees it closed, and
// both structures are there again after the server restarts.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

TEST(BuildingE2E, StructuresAreSharedBlockOnTheServerOpenForEveryoneAndOutliveARestart) {
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    auto startServer = [&] {
        auto server = std::make_unique<test::Process>(
            SURVIVAL_BINARY,
            std::vector<std::string>{"server", "--data", data.path().string(), "--port", port});
        EXPECT_TRUE(server->WaitForLine("server started", 20s)) << server->output();
        return server;
    };
    auto bot = [&](const std::string& account, const std::string& script, bool create = true) {
        std::vector<std::string> arguments{"bot",       "--connect",  "127.0.0.1:" + port,
                                           "--timeout", "60",         "--account",
                                           account,     "--password", "pw"};
        if (create) arguments.insert(arguments.end(), {"--create", "1:" + account});
        arguments.insert(arguments.end(), {"--select", "0", "--do", script});
        return std::make_unique<test::Process>(SURVIVAL_BINARY, arguments);
    };
    auto server = startServer();

    // A new warrior starts at (-4, 0, -4) facing +z, with a wall in hotbar slot 8 and a
    // doorway in slot 9: the wall goes 2.5 m ahead, the doorway turned across the way west.
    auto builder = bot("Builder", "wait 1; build ahead 8; rotate 9; build -6 0 -4; door open");
    ASSERT_EQ(builder->WaitForExit(30s), 0) << builder->output();
    EXPECT_TRUE(builder->WaitForLine("built WoodenWall at -4,0,-1.5", 1s)) << builder->output();
    EXPECT_TRUE(builder->WaitForLine("built WoodenDoorway at -6,0,-4", 1s)) << builder->output();
    EXPECT_TRUE(builder->WaitForLine("door: open", 1s)) << builder->output();
    // The visitor gets the start position once the builder's body has left it.
    ASSERT_TRUE(server->WaitForLine("saved:Builder", 30s)) << server->output();

    // Round the doorway's west end with room to spare: the open door reaches out west to
    // x = -7.5, which a walk down x = -8 grazes. Then east through the doorway.
    auto visitor =
        bot("Visitor",
            "wait 1; print structures; pass 0 0; pass -4 0; pass -4 -3; pass -4 -3 ghost; "
            "pass -9 0; pass -9 -4; pass -5 -4; door close");
    ASSERT_EQ(visitor->WaitForExit(60s), 0) << visitor->output();
    EXPECT_TRUE(
        visitor->WaitForLine("structures: WoodenWall@-4,0,-1.5 WoodenDoorway@-6,0,-4(open)", 1s))
        << visitor->output();
    // Its client walked through the wall; the server sent it back to the near side.
    // Its own client stops it at the wall; a client that lets it through is sent back by the
    // server, to the near side.
    struct Stop {
        float x = 0, z = 0;
        int resets = 0;
    };
    std::vector<Stop> stops;
    for (const std::string& line : visitor->lines()) {
        Stop stop;
        if (std::sscanf(line.c_str(), "stopped at %f,%f resets=%d", &stop.x, &stop.z,
                        &stop.resets) == 3)
            stops.push_back(stop);
    }
    ASSERT_EQ(stops.size(), 2u) << visitor->output();
    EXPECT_EQ(stops[0].resets, 0) << "the honest client stopped by itself";
    EXPECT_GE(stops[1].resets, 1) << visitor->output();
    for (const Stop& stop : stops)
        EXPECT_GT(stop.z, -1.5f) << "on the near side of the wall";
    EXPECT_TRUE(visitor->WaitForLine("passed at -5.", 1s)) << "through the open door";
    EXPECT_TRUE(visitor->WaitForLine("door: closed", 1s)) << visitor->output();

    auto again = bot("Builder", "wait 1; print structures", false);
    ASSERT_EQ(again->WaitForExit(30s), 0) << again->output();
    EXPECT_TRUE(again->WaitForLine("WoodenDoorway@-6,0,-4(closed)", 1s)) << again->output();

    server->Signal(SIGINT);
    ASSERT_EQ(server->WaitForExit(10s), 0);
    server = startServer();
    auto later = bot("Later", "wait 1; print structures");
    ASSERT_EQ(later->WaitForExit(30s), 0) << later->output();
    EXPECT_TRUE(later->WaitForLine("structures: WoodenWall@-4,0,-1.5 WoodenDoorway@-6,0,-4", 1s))
        << later->output();
    server->Signal(SIGINT);
    EXPECT_EQ(server->WaitForExit(10s), 0);
}

}  // namespace
}  // namespace survival
