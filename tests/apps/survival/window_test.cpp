// The real program's window: `survival host --screenshot` on the default world under Xvfb.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <set>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

TEST(Window, HostScreenshotShowsTheDefaultWorld) {
    test::TempDir folder;
    const auto picture = folder.path() / "host.png";
    test::Process host(XVFB_RUN,
                       {"-a",
                        "-s",
                        "-screen 0 1280x1024x24",
                        SURVIVAL_BINARY,
                        "host",
                        "--screenshot",
                        picture.string(),
                        "--frames",
                        "10",
                        "--data",
                        (folder.path() / "data").string(),
                        "--port",
                        std::to_string(test::FreeUdpPort()),
                        "--account",
                        "viewer",
                        "--password",
                        "pw",
                        "--create",
                        "0:Viewer",
                        "--select",
                        "0"},
                       {"ALSOFT_DRIVERS=null", "LIBGL_ALWAYS_SOFTWARE=1"});
    const auto code = host.WaitForExit(90s);
    ASSERT_TRUE(code.has_value()) << host.output();
    if (*code != 0 && host.output().find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "no display could be opened";
    ASSERT_EQ(*code, 0) << host.output();

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(picture.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "no PNG written";
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    std::set<uint32_t> colours;
    for (int i = 0; i < width * height; ++i)
        colours.insert(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]);
    EXPECT_GT(colours.size(), 12u) << "a scene of several surfaces, not a blank frame";
    // Below the middle of the picture the camera looks at open ground, which is green.
    const unsigned char* ground = pixels + ((height * 5 / 6) * width + width / 2) * 3;
    EXPECT_GT(ground[1], ground[0] + 20)
        << int(ground[0]) << "," << int(ground[1]) << "," << int(ground[2]);
    EXPECT_GT(ground[1], ground[2] + 20);
    stbi_image_free(pixels);
}

}  // namespace
}  // namespace survival
