#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

// The time-out only catches a server that never stops; a loaded machine may take a while.
void ExpectOrderlyStop(test::Process& server, int signal) {
    server.Signal(signal);
    const auto code = server.WaitForExit(30s);
    ASSERT_TRUE(code.has_value()) << "still running after the signal";
    EXPECT_EQ(*code, 0) << server.output();
    EXPECT_TRUE(server.WaitForLine("server stopped", 5s));
}

// Exactly what `make run` starts: no flags, the default world, port and data folder. It runs in
// a network namespace of its own, so port 7777 is free even beside a `make run` or another suite.
TEST(ServerProcess, DefaultServerLogsThatItIsUpAndStopsOnSigint) {
    test::TempDir xdg;
    test::Process server(UNSHARE_BINARY,
                         {"--user", "--map-root-user", "--net", SURVIVAL_BINARY, "server"},
                         {"XDG_DATA_HOME=" + xdg.path().string()});
    ASSERT_TRUE(server.WaitForLine("server started on port 7777", 20s))
        << "(unshare runs the server in a network namespace of its own)\n"
        << server.output();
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
    ASSERT_TRUE(server.WaitForLine("server started on port " + std::to_string(port), 20s))
        << server.output();
    EXPECT_TRUE(server.WaitForLine(data.path().string(), 1s));
    ExpectOrderlyStop(server, SIGTERM);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// kB of the process's memory on transparent huge pages.
long HugePagesKb(pid_t pid) {
    std::istringstream rollup(ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    for (std::string line; std::getline(rollup, line);)
        if (line.starts_with("AnonHugePages:")) return std::stol(line.substr(14));
    return -1;
}

// The heap of a running server is on huge pages unless the operator turned them off. Where the
// kernel gives them only on request (its "madvise" mode), the request is what decides.
TEST(ServerProcess, HeapOnHugePagesUnlessTurnedOff) {
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's allocator takes malloc's place and does not read the setting.
    constexpr bool kMallocDecides = false;
#else
    constexpr bool kMallocDecides = true;
#endif
    const bool onRequest =
        kMallocDecides &&
        ReadFile("/sys/kernel/mm/transparent_hugepage/enabled").find("[madvise]") !=
            std::string::npos;
    for (const bool turnedOff : {false, true}) {
        SCOPED_TRACE(turnedOff ? "turned off" : "default");
        test::TempDir data;
        const int port = test::FreeUdpPort();
        std::vector<std::string> environment;
        if (turnedOff) environment.push_back("GLIBC_TUNABLES=glibc.malloc.hugetlb=0");
        test::Process server(
            SURVIVAL_BINARY,
            {"server", "--data", data.path().string(), "--port", std::to_string(port)},
            environment);
        ASSERT_TRUE(server.WaitForLine("server started on port " + std::to_string(port), 20s))
            << server.output();
        std::string variables = ReadFile("/proc/" + std::to_string(server.pid()) + "/environ");
        std::replace(variables.begin(), variables.end(), '\0', '\n');
        EXPECT_NE(variables.find(turnedOff ? "GLIBC_TUNABLES=glibc.malloc.hugetlb=0\n"
                                           : "GLIBC_TUNABLES=glibc.malloc.hugetlb=1\n"),
                  std::string::npos)
            << variables;
        if (onRequest) {
            const long kb = HugePagesKb(server.pid());
            if (turnedOff)
                EXPECT_EQ(kb, 0);
            else
                EXPECT_GT(kb, 0);
        }
        ExpectOrderlyStop(server, SIGTERM);
    }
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
