// The real program's window: `survival host --screenshot` on the default world under Xvfb.

#include <gtest/gtest.h>

#include "tests/apps/survival/host_window.h"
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

}  // namespace
}  // namespace survival
