#include <gtest/gtest.h>

#include "game/player/cursor_locking.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// The windows are looked for once and then only checked; a window that comes, opens, closes,
// is renamed or goes must still be seen as a fresh search by name would see it.
TEST(CursorLocking, SeesWindowsComeOpenCloseAndGoBetweenTwoQuestions) {
    test::TestWorld world;
    auto& locking = world.CreateObject("player").AddComponent<CursorLocking>();
    locking.windowsThatUnlockCursor = {"Inventory", "Crafting"};
    EXPECT_FALSE(locking.AnyWindowOpen()) << "no windows yet";

    GameObject& inventory = world.CreateObject("Inventory");
    EXPECT_TRUE(locking.AnyWindowOpen()) << "a window made open";
    inventory.SetActive(false);
    EXPECT_FALSE(locking.AnyWindowOpen()) << "closed";

    GameObject& panel = world.CreateObject("Panel");
    panel.SetActive(false);
    GameObject& crafting = world.CreateObject("Crafting", &panel.transform());
    EXPECT_FALSE(locking.AnyWindowOpen()) << "inside a closed panel";
    panel.SetActive(true);
    EXPECT_TRUE(locking.AnyWindowOpen()) << "the panel opened with it";
    crafting.SetName("Crafting (old)");
    EXPECT_FALSE(locking.AnyWindowOpen()) << "renamed away from the list";
    inventory.SetName("Inventory (old)");
    world.CreateObject("Other").SetName("Inventory");
    EXPECT_TRUE(locking.AnyWindowOpen()) << "another object took the name";

    locking.windowsThatUnlockCursor = {"Crafting (old)"};
    EXPECT_TRUE(locking.AnyWindowOpen()) << "the list itself changed";
    world.Destroy(crafting);
    EXPECT_FALSE(locking.AnyWindowOpen()) << "being destroyed";
    world.Tick(0.02f);
    EXPECT_FALSE(locking.AnyWindowOpen()) << "destroyed";
}

}  // namespace
}  // namespace survival
