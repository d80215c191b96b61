// The host window with scripted input: the player presses a hotbar key and the primary button
// and drinks the potion in that slot; the water drops of the world lie on the ground in view.

#include <gtest/gtest.h>

#include "tests/apps/survival/host_window.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

TEST(ItemsWindow, AHotbarKeyAndTheButtonDrinkTheSelectedPotion) {
    test::TempDir folder;
    const auto file = folder.path() / "use.png";
    // A new Warrior starts with a health potion in hotbar slot 2 (key 3) and below full health.
    const auto run = test::RunHost(folder.path(), file, 300,
                                   {"--press", "Alpha3,Mouse0", "--account", "drinker",
                                    "--password", "pw", "--create", "1:Drinker", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    if (run.noDisplay) GTEST_SKIP() << "no display could be opened";
    ASSERT_EQ(*run.code, 0) << run.output;

    EXPECT_NE(run.output.find("press: Alpha3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("press: Mouse0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("press: hotbar: selection=2 slots: 0=Sword x1 (durability 500), "
                              "1=Axe x1 (durability 300), 4=Rifle x1 (durability 1000)\n"),
              std::string::npos)
        << "slot 2 selected and its only potion drunk\n"
        << run.output;
    EXPECT_NE(run.output.find("press: health=130/130"), std::string::npos) << run.output;

    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty()) << "no PNG written";
    // Below the horizon only the ground is green; the blue there is the water lying on it.
    int blue = 0;
    for (int y = picture.height * 3 / 5; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.at(x, y);
            if (p[2] > p[1] + 20 && p[2] > p[0] + 40) ++blue;
        }
    EXPECT_GT(blue, 100) << "a water drop near the spawn is in view";
}

}  // namespace
}  // namespace survival
