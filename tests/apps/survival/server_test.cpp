#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

void ExpectOrderlyStop(test::Process& server, int signal) {
    const auto stopAsked = std::chrono::steady_clock::now();
    server.Signal(signal);
    const auto code = server.WaitForExit(5s);
    const auto took = std::chrono::steady_clock::now() - stopAsked;
    ASSERT_TRUE(code.has_value()) << "still running after the signal";
    EXPECT_EQ(*code, 0) << server.output();
    EXPECT_LT(took, 1s);
    EXPECT_TRUE(server.WaitForLine("server stopped", 1s));
}

// Exactly what `make run` starts: no flags, the default world, port and data folder.
TEST(ServerProcess, DefaultServerLogsThatItIsUpAndStopsWithin1sOfSigint) {
    test::TempDir xdg;
    test::Process server(SURVIVAL_BINARY, {"server"}, {"XDG_DATA_HOME=" + xdg.path().string()});
    ASSERT_TRUE(server.WaitForLine("server started on port 7777", 10s)) << server.output();
    EXPECT_TRUE(server.WaitForLine((xdg.path() / "survival").string(), 1s))
        << "names its data folder";
    EXPECT_TRUE(std::filesystem::is_directory(xdg.path() / "survival"));
    ExpectOrderlyStop(server, SIGINT);
}

TEST(ServerProcess, ServerOnAChosenPortAndFolderStopsOnSigterm) {
    test::TempDir data;
    const int port = test::FreeUdpPort();
    test::Process server(SURVIVAL_BINARY, {"server", "--data", data.path().string(), "--port",
                                           std::to_string(port)});
    ASSERT_TRUE(server.WaitForLine("server started on port " + std::to_string(port), 10s))
        << server.output();
    EXPECT_TRUE(server.WaitForLine(data.path().string(), 1s));
    ExpectOrderlyStop(server, SIGTERM);
}

TEST(ServerProcess, RefusesAnUnusableDataFolderAndAnUnknownScene) {
    test::TempDir data;
    const auto file = data.path() / "not-a-folder";
    { std::ofstream(file) << "x"; }
    test::Process badFolder(SURVIVAL_BINARY, {"server", "--data", file.string()});
    EXPECT_EQ(badFolder.WaitForExit(10s), 1) << badFolder.output();
    EXPECT_TRUE(badFolder.WaitForLine("cannot be used", 1s));

    test::Process badScene(SURVIVAL_BINARY,
                           {"server", "--data", data.path().string(), "--scene", "Atlantis"});
    EXPECT_EQ(badScene.WaitForExit(10s), 1);
    EXPECT_TRUE(badScene.WaitForLine("scene not found: Atlantis", 1s));
}

TEST(ServerProcess, VersionPrintsTheBuildVersion) {
    test::Process version(SURVIVAL_BINARY, {"--version"});
    EXPECT_EQ(version.WaitForExit(10s), 0);
    ASSERT_FALSE(version.lines().empty());
    EXPECT_EQ(version.lines().front(), SURVIVAL_VERSION);
}

}  // namespace
}  // namespace survival
