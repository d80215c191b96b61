// The host window with scripted input: the local player walks forward and the camera follows.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <set>

#include "tests/support/process.h"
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
    const auto picture = folder.path() / "walk.png";
    test::Process host(XVFB_RUN,
                       {"-a",
                        "-s",
                        "-screen 0 1280x1024x24",
                        SURVIVAL_BINARY,
                        "host",
                        "--screenshot",
                        picture.string(),
                        "--frames",
                        "240",
                        "--walk",
                        "2",
                        "--data",
                        (folder.path() / "data").string(),
                        "--port",
                        std::to_string(test::FreeUdpPort()),
                        "--account",
                        "walker",
                        "--password",
                        "pw",
                        "--create",
                        "0:Walker",
                        "--select",
                        "0"},
                       {"ALSOFT_DRIVERS=null", "LIBGL_ALWAYS_SOFTWARE=1"});
    const auto code = host.WaitForExit(120s);
    ASSERT_TRUE(code.has_value()) << host.output();
    if (*code != 0 && host.output().find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no display could be opened";
    ASSERT_EQ(*code, 0) << host.output();

    Point start, end, camera;
    ASSERT_TRUE(Find(host.output(), "local player starts at", start)) << host.output();
    ASSERT_TRUE(Find(host.output(), "local player ends at", end)) << host.output();
    ASSERT_TRUE(Find(host.output(), "camera at", camera)) << host.output();
    // Two seconds at walking speed, less the frames before the first physics step.
    EXPECT_GT(Horizontal(start, end), 8) << "the player walked";
    EXPECT_LT(Horizontal(start, end), 11);
    EXPECT_NEAR(end.y, start.y, 0.1f) << "on flat ground";
    EXPECT_NEAR(Horizontal(camera, end), 1.5f, 0.1f) << "the third-person camera kept up";
    EXPECT_GT(camera.y, end.y + 1.5f) << "above the player's feet";

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(picture.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no PNG written";
    std::set<uint32_t> colours;
    for (int i = 0; i < width * height; ++i)
        colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
    EXPECT_GT(colours.size(), 12u) << "a scene, not a blank frame";
    // The camera hangs behind the player: its body fills the bottom middle of the picture,
    // while the corners show the open ground.
    const auto at = [&](int x, int y) { return pixels + (y * width + x) * 3; };
    const unsigned char* body = at(width / 2, height - 30);
    const unsigned char* ground = at(60, height - 30);
    EXPECT_GT(std::abs(int(body[0]) - int(ground[0])), 25)
        << int(body[0]) << "," << int(body[1]) << "," << int(body[2]) << " vs " << int(ground[0])
        << "," << int(ground[1]) << "," << int(ground[2]);
    stbi_image_free(pixels);
}

}  // namespace
}  // namespace survival
