// The host window with scripted input: the local player walks forward and the camera follows.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "tests/apps/survival/host_window.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

struct Point {
    float x = 0, y = 0, z = 0;
};

/// The three numbers after `label` in the program's output.
bool Find(const std::string& output, const std::string& label, Point& p) {
    const std::regex pattern(label + " (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)");
    std::smatch m;
    if (!std::regex_search(output, m, pattern)) return false;
    p = {std::stof(m[1]), std::stof(m[2]), std::stof(m[3])};
    return true;
}

float Horizontal(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(MovementWindow, ScriptedWalkMovesThePlayerAndTheCameraFollows) {
    test::TempDir folder;
    const auto file = folder.path() / "walk.png";
    const auto run = test::RunHost(folder.path(), file, 240,
                                   {"--walk", "2", "--account", "walker", "--password", "pw",
                                    "--create", "0:Walker", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    if (run.noDisplay) GTEST_SKIP() << "no display could be opened";
    ASSERT_EQ(*run.code, 0) << run.output;

    Point start, end, camera;
    ASSERT_TRUE(Find(run.output, "local player starts at", start)) << run.output;
    ASSERT_TRUE(Find(run.output, "local player ends at", end)) << run.output;
    ASSERT_TRUE(Find(run.output, "camera at", camera)) << run.output;
    // Two seconds at walking speed, less the frames before the first physics step.
    EXPECT_GT(Horizontal(start, end), 8) << "the player walked";
    EXPECT_LT(Horizontal(start, end), 11);
    EXPECT_NEAR(end.y, start.y, 0.1f) << "on flat ground";
    EXPECT_NEAR(Horizontal(camera, end), 1.5f, 0.1f) << "the third-person camera kept up";
    EXPECT_GT(camera.y, end.y + 1.5f) << "above the player's feet";

    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty()) << "no PNG written";
    EXPECT_GT(picture.distinctColours(), 12u) << "a scene, not a blank frame";
    // The camera hangs behind the player: its body fills the bottom middle of the picture,
    // while a quarter in from the right shows the open ground (the chat window has the bottom
    // left, an item drop lies in the corner).
    const unsigned char* body = picture.at(picture.width / 2, picture.height - 30);
    const unsigned char* ground = picture.at(picture.width * 3 / 4, picture.height - 30);
    EXPECT_GT(std::abs(int(body[0]) - int(ground[0])), 25)
        << int(body[0]) << "," << int(body[1]) << "," << int(body[2]) << " vs " << int(ground[0])
        << "," << int(ground[1]) << "," << int(ground[2]);
}

}  // namespace
}  // namespace survival
