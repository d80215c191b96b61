// The chat window in the host's real window with scripted input: a typed line comes back into
// the window, markup and all shown as typed, and clicking it puts the reply prefix into the
// input.

#include <gtest/gtest.h>

#include "tests/apps/survival/host_window.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

/// Pixels in the box [x0, x1) x [y0, y1) brighter than `level` in every channel.
int BrightPixels(const test::Picture& picture, int x0, int y0, int x1, int y1, int level) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = picture.at(x, y);
            count += p[0] > level && p[1] > level && p[2] > level;
        }
    return count;
}

TEST(ChatWindow, TypedLineShowsLiterallyAndClickingItFillsTheReplyPrefix) {
    test::TempDir folder;
    const auto file = folder.path() / "chat.png";
    const auto run = test::RunHost(folder.path(), file, 300,
                                   {"--chat", "Hi <b>all</b> & <i>you</i>", "--account", "tester",
                                    "--password", "pw", "--create", "0:Tester", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    ASSERT_FALSE(run.noDisplay) << test::kNoWindow << "\n" << run.output;
    ASSERT_EQ(*run.code, 0) << run.output;

    // The greeting lines first, then the line that came back from the server.
    for (const char* line :
         {"window shows: (Info):   Use /w NAME to whisper",
          "window shows: Someone(FROM): Are you there?", "window shows: Someone: Hello!",
          "window shows: Tester: Hi <b>all</b> & <i>you</i>",
          "input holds: \"/w Tester \" (focused)"})
        EXPECT_NE(run.output.find(std::string("chat script: ") + line), std::string::npos)
            << line << "\n"
            << run.output;

    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty()) << "no PNG written";
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    // The window's bottom left: four lines of light text on the dark panel, the input below.
    EXPECT_GT(BrightPixels(picture, 14, 475, 560, 555, 200), 400) << "the lines are written";
    EXPECT_EQ(BrightPixels(picture, 14, 560, 560, 660, 200), 0) << "and nothing below them";
    EXPECT_GT(BrightPixels(picture, 16, 680, 200, 704, 200), 40) << "the prefix in the input";
    const unsigned char* input = picture.at(400, 692);
    EXPECT_LT(input[0] + input[1] + input[2], 120) << "the input's dark field";
}

}  // namespace
}  // namespace survival
