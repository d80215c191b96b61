// The real program's window: `survival host --screenshot` on the default world under Xvfb.

#include <gtest/gtest.h>

#include <sstream>

#include <cmath>
#include <csignal>

#include "tests/apps/survival/host_window.h"
#include "tests/game/match/countdown_texts.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

TEST(Window, HostScreenshotShowsTheDefaultWorld) {
    test::TempDir folder;
    const auto file = folder.path() / "host.png";
    const auto run = test::RunHost(
        folder.path(), file, 10,
        {"--account", "viewer", "--password", "pw", "--create", "0:Viewer", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    ASSERT_FALSE(run.noDisplay) << test::kNoWindow << "\n" << run.output;
    ASSERT_EQ(*run.code, 0) << run.output;

    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty()) << "no PNG written";
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);
    EXPECT_GT(picture.distinctColours(), 12u) << "a scene of several surfaces, not a blank frame";
    // Below the middle of the picture the camera looks at open ground, which is green.
    const unsigned char* ground = picture.at(picture.width / 2, picture.height * 5 / 6);
    EXPECT_GT(ground[1], ground[0] + 20)
        << int(ground[0]) << "," << int(ground[1]) << "," << int(ground[2]);
    EXPECT_GT(ground[1], ground[2] + 20);
}

// The load tests' world: the player enters at one of its start positions on open ground, with
// the walls and ramps of the grid around it.
TEST(Window, HostScreenshotShowsTheLargeWorld) {
    test::TempDir folder;
    const auto file = folder.path() / "large.png";
    const auto run = test::RunHost(folder.path(), file, 10,
                                   {"--scene", "LargeWorld", "--account", "viewer", "--password",
                                    "pw", "--create", "0:Viewer", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    ASSERT_FALSE(run.noDisplay) << test::kNoWindow << "\n" << run.output;
    ASSERT_EQ(*run.code, 0) << run.output;

    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty()) << "no PNG written";
    EXPECT_GT(picture.distinctColours(), 12u) << "a scene of several surfaces, not a blank frame";
    const unsigned char* ground = picture.at(picture.width / 2, picture.height * 5 / 6);
    EXPECT_GT(ground[1], ground[0] + 20)
        << int(ground[0]) << "," << int(ground[1]) << "," << int(ground[2]);
    EXPECT_GT(ground[1], ground[2] + 20);
}

// A window client joins a dedicated server in another process over UDP, plays and is saved when
// it leaves.
TEST(Window, ClientConnectsToADedicatedServerAndEntersTheWorld) {
    test::TempDir folder;
    const int port = test::FreeUdpPort();
    test::Process server(SURVIVAL_BINARY, {"server", "--data", (folder.path() / "server").string(),
                                           "--port", std::to_string(port)});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();

    const auto file = folder.path() / "client.png";
    // Enough frames for the login over UDP on a loaded machine, then two seconds of walking.
    const auto run = test::RunWindow(
        "client", folder.path(), file, 900,
        {"--connect", "127.0.0.1:" + std::to_string(port), "--walk", "2", "--account", "visitor",
         "--password", "pw", "--create", "1:Visitor", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    ASSERT_FALSE(run.noDisplay) << test::kNoWindow << "\n" << run.output;
    ASSERT_EQ(*run.code, 0) << run.output;
    EXPECT_NE(run.output.find("walk: local player starts at"), std::string::npos)
        << "the client's own player entered the world\n"
        << run.output;
    EXPECT_NE(run.output.find("walk: local player ends at"), std::string::npos) << run.output;

    // The server saw the character made, and saves it once the client has gone.
    EXPECT_TRUE(server.WaitForLine("saved:Visitor", 30s)) << server.output();
    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty()) << "no PNG written";
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);
    EXPECT_GT(picture.distinctColours(), 12u) << "a scene, not a blank frame";
    // The camera follows the client's own player: its body fills the bottom middle, with open
    // ground to its right.
    const unsigned char* body = picture.at(picture.width / 2, picture.height - 30);
    const unsigned char* ground = picture.at(picture.width * 3 / 4 - 60, picture.height - 30);
    EXPECT_GT(ground[1], ground[0] + 20) << "green ground";
    EXPECT_GT(std::abs(int(body[0]) - int(ground[0])), 25)
        << int(body[0]) << "," << int(body[1]) << "," << int(body[2]);
    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(30s), 0);
}

TEST(Window, TheArenaCountsDownOnScreenAndItsZombieComesOnlyAfterTheLastNumeral) {
    test::TempDir folder;
    const auto file = folder.path() / "arena.png";
    // Fifteen seconds of frames: the login, the ten numerals and what follows.
    const auto run =
        test::RunHost(folder.path(), file, 900,
                      {"--scene", "Arena", "--min-players", "1", "--account", "arena", "--password",
                       "pw", "--create", "0:Gladiator", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    ASSERT_FALSE(run.noDisplay) << test::kNoWindow << "\n" << run.output;
    ASSERT_EQ(*run.code, 0) << run.output;
    std::vector<std::string> shown;
    std::size_t lastNumeral = std::string::npos, zombieOn = std::string::npos;
    std::istringstream lines(run.output);
    std::size_t index = 0;
    for (std::string line; std::getline(lines, line); ++index) {
        const auto at = line.find("countdown: ");
        if (at != std::string::npos) shown.push_back(line.substr(at + 11));
        const std::string last = "countdown: Zombies incoming in I";
        if (line.size() >= last.size() &&
            line.compare(line.size() - last.size(), last.size(), last) == 0)
            lastNumeral = index;
        if (line.find("countdown over: Zombie is on") != std::string::npos) zombieOn = index;
    }
    std::vector<std::string> expected = test::CountdownTexts();
    expected.push_back("over");
    // The server logs its own end of the countdown as "countdown over: ..." too.
    std::erase_if(shown, [](const std::string& s) { return s.rfind("over:", 0) == 0; });
    EXPECT_EQ(shown, expected) << run.output;
    ASSERT_NE(zombieOn, std::string::npos) << run.output;
    EXPECT_GT(zombieOn, lastNumeral) << "the zombie comes after the last numeral\n" << run.output;
}

}  // namespace
}  // namespace survival
