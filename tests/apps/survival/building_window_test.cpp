// Building as a player sees it in the host window: the see-through preview in front of the
// player, cyan where it can be built and red where it cannot, and the wall once placed.

#include <gtest/gtest.h>

#include "tests/apps/survival/host_window.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

/// Slot 8 of a new warrior's hotbar holds a wall.
test::HostRun RunBuilder(const std::filesystem::path& folder, const std::string& picture,
                         const std::string& pitch, bool place) {
    std::vector<std::string> arguments = {"--account", "builder",   "--password", "pw",
                                          "--create",  "1:Builder", "--select",   "0",
                                          "--build",   "8",         "--pitch",    pitch};
    if (place) arguments.push_back("--place");
    return test::RunHost(folder / picture, folder / (picture + ".png"), 90, arguments);
}

TEST(BuildingWindow, ThePreviewIsTintedByWhetherItCanBeBuiltAndThePlacedWallIsWood) {
    test::TempDir folder;
    struct Case {
        const char* picture;
        const char* pitch;
        bool place;
        const char* reported;
    };
    // Looking ahead the wall would float; looking down it stands on the ground.
    const Case cases[] = {{"ahead", "20", false, "build: preview cannot be built"},
                          {"down", "50", false, "build: preview can be built"},
                          {"placed", "50", true, "build: preview none; structures 1"}};
    for (const Case& c : cases) {
        const auto run = RunBuilder(folder.path(), c.picture, c.pitch, c.place);
        ASSERT_TRUE(run.code.has_value()) << run.output;
        if (run.noDisplay) GTEST_SKIP() << "no display could be opened";
        ASSERT_EQ(*run.code, 0) << run.output;
        EXPECT_NE(run.output.find(c.reported), std::string::npos) << c.picture << run.output;

        const test::Picture picture(folder.path() / (std::string(c.picture) + ".png"));
        ASSERT_FALSE(picture.empty()) << c.picture;
        // The middle of the upper half: where the piece stands, above the player's body.
        const unsigned char* p = picture.at(picture.width / 2, picture.height / 3);
        const int r = p[0], g = p[1], b = p[2];
        const std::string colour =
            std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
        if (std::string(c.picture) == "ahead")
            EXPECT_TRUE(r > g + 60 && r > b + 60) << "red: " << colour;
        else if (std::string(c.picture) == "down")
            EXPECT_TRUE(g > r + 60 && b > r + 60) << "cyan: " << colour;
        else
            EXPECT_TRUE(r > g && g > b && r < 160 && r > b + 25) << "wood: " << colour;
    }
}

}  // namespace
}  // namespace survival
