// The host window with scripted input: the player presses a hotbar key and the primary button
// and drinks the potion in that slot; the water drops of the world lie on the ground in view.
// And the item windows played with the pointer: drags between bag and hotbar, a split, a merge,
// drops into the world, a moved window and a tooltip.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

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
    ASSERT_FALSE(run.noDisplay) << test::kNoWindow << "\n" << run.output;
    ASSERT_EQ(*run.code, 0) << run.output;

    EXPECT_NE(run.output.find("press: Alpha3"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("press: Mouse0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("press: hotbar: selection=2 slots: 0=Sword x1 (durability 500), "
                              "1=Axe x1 (durability 300), 4=Rifle x1 (durability 1000), "
                              "8=WoodenWall x1, 9=WoodenDoorway x1\n"),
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

using test::Logged;

TEST(ItemsWindow, ThePointerDragsStacksBetweenTheWindowsAndOutIntoTheWorld) {
    test::TempDir folder;
    const auto file = folder.path() / "end.png";
    // A new Warrior: bag 0 HealthPotion x3, 1 WaterBottle x2, 2 CookedMeat x2, 3 Wood x10, and
    // more up to slot 8; hotbar 0 Sword, 1 Axe, 2 HealthPotion, 5 empty; worn 1 LeatherJacket. The
    // world lies below the bag window at 1100 620.
    const std::string script =
        "key Tab; wait 0.3; windows;"
        "move @InventorySlot#1; down; move @HotbarSlot#5; up;"                      // swap
        "hold LeftShift; move @InventorySlot#3; down; move @InventorySlot#10; up;"  // split
        "release LeftShift; state;"
        "move @InventorySlot#10; down; move @InventorySlot#3; up;"  // merge
        "move @InventorySlot#2; down; move 1100 620; up;"           // drop
        "move @HotbarSlot#1; down; move 1100 620; up;"              // drop
        "move @EquipmentSlot#1; down; move 1100 620; up;"           // drop
        "move @InventoryWindow; down; by -40 60; up; windows;"
        "move @InventorySlot#0; down; up;"  // drinks a potion: its cooldown fills the circle
        "move @InventorySlot#3; wait 0.8; tooltip; key F12";
    const auto run = test::RunHost(folder.path(), file, 600,
                                   {"--pointer", script, "--account", "dragger", "--password", "pw",
                                    "--create", "1:Dragger", "--select", "0"});
    ASSERT_TRUE(run.code.has_value()) << run.output;
    if (run.noDisplay) GTEST_SKIP() << "no display could be opened";
    ASSERT_EQ(*run.code, 0) << run.output;

    const auto bag = Logged(run.output, "inventory: ");
    const auto hotbar = Logged(run.output, "hotbar: ");
    const auto drops = Logged(run.output, "drops: ");
    ASSERT_EQ(bag.size(), 2u) << run.output;
    ASSERT_EQ(hotbar.size(), 2u) << run.output;
    // Each line holds the slots the script touched; the other slots keep the class's items.
    auto holds = [](const std::string& line, const std::string& slot) {
        return (", " + line + ",").find(", " + slot + ",") != std::string::npos;
    };
    // After the swap and the split.
    EXPECT_FALSE(holds(bag[0], "1=WaterBottle x2")) << bag[0];
    EXPECT_TRUE(holds(hotbar[0], "5=WaterBottle x2")) << hotbar[0];
    EXPECT_TRUE(holds(bag[0], "3=Wood x5") && holds(bag[0], "10=Wood x5")) << bag[0];
    // At the end: merged, one potion drunk, the meat and the axe dropped into the world.
    EXPECT_TRUE(holds(bag[1], "3=Wood x10")) << bag[1];
    EXPECT_EQ(bag[1].find("10="), std::string::npos) << bag[1];
    EXPECT_TRUE(holds(bag[1], "0=HealthPotion x2")) << bag[1];
    EXPECT_EQ(bag[1].find("CookedMeat"), std::string::npos) << bag[1];
    EXPECT_EQ(hotbar[1].find("Axe"), std::string::npos) << hotbar[1];
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].find("Axe"), std::string::npos) << drops[0];
    EXPECT_NE(drops[1].find("CookedMeat x2"), std::string::npos) << drops[1];
    EXPECT_NE(drops[1].find("Axe x1"), std::string::npos) << drops[1];
    EXPECT_NE(drops[1].find("LeatherJacket x1"), std::string::npos) << drops[1];
    const auto worn = Logged(run.output, "equipment: ");
    ASSERT_EQ(worn.size(), 2u);
    EXPECT_NE(worn[0].find("1=LeatherJacket"), std::string::npos) << worn[0];
    EXPECT_EQ(worn[1].find("LeatherJacket"), std::string::npos) << worn[1];

    // The bag window moved by the drag of its title and stayed there to the end.
    const auto places = Logged(run.output, "InventoryWindow at ");
    ASSERT_EQ(places.size(), 4u) << run.output;  // first, with the state, moved, at the end
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::istringstream(places[0]) >> x0 >> y0;
    std::istringstream(places[2]) >> x1 >> y1;
    EXPECT_EQ(x1 - x0, -40);
    EXPECT_EQ(y1 - y0, 60);
    EXPECT_EQ(places[3], places[2]);

    const auto tooltips = Logged(run.output, "tooltip: ");
    ASSERT_EQ(tooltips.size(), 1u) << run.output;
    EXPECT_EQ(tooltips[0], "Wood|Building material and fuel.|Amount: 10");

    // The screenshot of that moment: the windows open over the world, and the tooltip's words.
    const auto shot = folder.path() / "data" / "screenshots" / "screenshot-1.png";
    const test::Picture picture(shot);
    ASSERT_FALSE(picture.empty()) << "no F12 screenshot";
    int windowPixels = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] < 45 && p[1] < 48 && p[2] > p[0] + 3 && p[2] < 60) ++windowPixels;
        }
    EXPECT_GT(windowPixels, 40000) << "the dark item windows";
    std::ifstream words(folder.path() / "data" / "screenshots" / "screenshot-1.txt");
    const std::string text((std::istreambuf_iterator<char>(words)), {});
    for (const char* expected : {"Bag", "Worn", "Head", "Building material and fuel."})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

}  // namespace
}  // namespace survival
