// The furnaces and storage boxes of the default world as a player sees them on arrival.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/apps/survival/host_window.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

/// Pixels of `picture` for which `is(r, g, b)` holds.
template <class Test>
int Count(const test::Picture& picture, Test is) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.at(x, y);
            if (is(int(p[0]), int(p[1]), int(p[2]))) ++count;
        }
    return count;
}

TEST(StationsWindow, AFurnaceAndAStorageBoxStandInViewOfTheFirstSpawn) {
    test::TempDir folder;
    const auto file = folder.path() / "stations.png";
    const auto run = test::RunHost(
        folder.path(), file, 10,
        {"--account", "viewer", "--password", "pw", "--create", "1:Viewer", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    ASSERT_FALSE(run.noDisplay) << test::kNoWindow << "\n" << run.output;
    ASSERT_EQ(*run.code, 0) << run.output;
    const test::Picture picture(file);
    ASSERT_FALSE(picture.empty());

    // The furnace's stone: a dark neutral grey that nothing else in the world has.
    const int stone = Count(picture, [](int r, int g, int b) {
        return r > 20 && r < 70 && std::abs(r - g) < 6 && std::abs(g - b) < 6;
    });
    // The box's wood: brown, red well above blue, green between (not the red player).
    const int wood = Count(picture, [](int r, int g, int b) {
        return r < 130 && r > b * 2 && g > b + 10 && g * 2 > r;
    });
    EXPECT_GT(stone, 2000) << "furnace pixels";
    EXPECT_GT(wood, 2000) << "box pixels";
}

}  // namespace
}  // namespace survival
