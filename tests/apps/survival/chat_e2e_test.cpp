// Chat over real UDP with three bots: local messages reach only those near the speaker,
// whispers reach their one receiver wherever it is, and a whisper to no one reaches nobody.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

bool Printed(const test::Process& process, const std::string& text) {
    for (const std::string& line : process.lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

/// A copy of the game's content in `folder` whose world sees `range` metres.
std::filesystem::path ContentWithVisibility(const std::filesystem::path& folder, int range) {
    const auto content = folder / "content";
    std::filesystem::copy(test::ContentDir(), content, std::filesystem::copy_options::recursive);
    std::ofstream(content / "templates" / "world" / "NetworkManager.json")
        << R"({"name": "NetworkManager", "components": [
             {"type": "SessionManager", "visibilityRange": )"
        << range << R"(}, {"type": "LoginAuthenticator"}]})";
    return content;
}

TEST(ChatE2E, LocalReachesThoseNearWhispersReachTheirReceiverAnywhere) {
    test::TempDir data;
    const std::string content = ContentWithVisibility(data.path(), 40).string();
    const std::string port = std::to_string(test::FreeUdpPort());
    test::Process server(SURVIVAL_BINARY, {"server", "--data", (data.path() / "db").string(),
                                           "--content", content, "--port", port});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
    auto bot = [&](const std::string& name, const std::string& script) {
        return std::make_unique<test::Process>(
            SURVIVAL_BINARY,
            std::vector<std::string>{"bot", "--content", content, "--connect", "127.0.0.1:" + port,
                                     "--account", name, "--password", "pw", "--create", "0:" + name,
                                     "--select", "0", "--timeout", "30", "--do", script});
    };

    // This world sees 40 m: Carol walks from the spawns (all within 6 m of the centre) to 50 m
    // east of the centre, beyond the sight of anyone at a spawn.
    auto carol = bot("Carol", "walk 0 0; walk 50 0; print position; wait 60");
    ASSERT_TRUE(carol->WaitForLine("position: ", 40s)) << carol->output();
    auto bob = bot("Bob", "wait 60");
    ASSERT_TRUE(bob->WaitForLine("chat: local Someone: Hello!", 20s)) << bob->output();
    auto alice = bot("Alice",
                     "wait 1; say hello everyone; whisper Carol just between us; "
                     "whisper carol wrong case; whisper Nobody anyone there; say done; wait 2");

    EXPECT_TRUE(alice->WaitForLine("chat: local Alice: hello everyone", 20s)) << alice->output();
    EXPECT_TRUE(bob->WaitForLine("chat: local Alice: hello everyone", 10s)) << bob->output();
    EXPECT_TRUE(alice->WaitForLine("chat: whisper Carol(TO): just between us", 10s))
        << alice->output();
    EXPECT_TRUE(carol->WaitForLine("chat: whisper Alice(FROM): just between us", 10s))
        << carol->output();
    // The server handles Alice's lines in order: once her last one is back, the whispers to
    // names that are not online were dropped, and Carol, further than that, heard none of it.
    EXPECT_TRUE(alice->WaitForLine("chat: local Alice: done", 10s)) << alice->output();
    EXPECT_TRUE(bob->WaitForLine("chat: local Alice: done", 10s)) << bob->output();
    EXPECT_EQ(alice->WaitForExit(20s), 0) << alice->output();
    for (const test::Process* process : {alice.get(), bob.get(), carol.get()}) {
        EXPECT_FALSE(Printed(*process, "wrong case")) << process->output();
        EXPECT_FALSE(Printed(*process, "anyone there")) << process->output();
    }
    EXPECT_FALSE(Printed(*carol, "hello everyone")) << carol->output();
    EXPECT_FALSE(Printed(*carol, "Alice: done")) << carol->output();

    for (test::Process* process : {bob.get(), carol.get()}) {
        process->Signal(SIGINT);
        process->WaitForExit(10s);
    }
    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(10s), 0);
}

}  // namespace
}  // namespace survival
