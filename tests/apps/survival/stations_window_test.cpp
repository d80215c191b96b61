// The furnaces and storage boxes of the default world as a player sees them on arrival, and
// the crafting, furnace and storage windows played with the pointer in a window: stacks
// dragged into the slots craft, bake and stay in the box.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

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

using namespace std::chrono_literals;
using test::Logged;

struct StationRun {
    test::HostRun window;
    std::string server;
    std::filesystem::path screenshots;
};

// A new Warrior's bag: 0 HealthPotion x3, 1 WaterBottle x2, 2 CookedMeat x2, 3 Wood x10,
// 4 WoodenFoundation x4, 5 WoodenWall x6, ... up to slot 8; the rest is empty.
constexpr int kFrames = 1200;

/// A new Warrior called `account` in a client window against a server process, playing
/// `script` with the pointer.
StationRun PlayAgainstAServer(const std::filesystem::path& folder, const std::string& script,
                              const std::string& account) {
    const int port = test::FreeUdpPort();
    test::Process server(SURVIVAL_BINARY, {"server", "--data", (folder / "server").string(),
                                           "--port", std::to_string(port)});
    StationRun run;
    if (!server.WaitForLine("server started", 20s)) {
        run.server = server.output();
        return run;
    }
    run.window = test::RunWindow(
        "client", folder, folder / "end.png", kFrames,
        {"--connect", "127.0.0.1:" + std::to_string(port), "--pointer", script, "--account",
         account, "--password", "pw", "--create", "1:" + account, "--select", "0"});
    server.Signal(SIGINT);
    server.WaitForExit(20s);
    run.server = server.output();
    run.screenshots = folder / "data" / "screenshots";
    return run;
}

/// The same as host: the window's clock is the server's, so bakes show as the server runs them.
/// (A client window that takes pictures steps its clock by fixed frames, which a loaded
/// machine makes slower than the server's.)
StationRun PlayAsHost(const std::filesystem::path& folder, const std::string& script,
                      const std::string& account) {
    StationRun run;
    run.window = test::RunHost(folder, folder / "end.png", kFrames,
                               {"--pointer", script, "--account", account, "--password", "pw",
                                "--create", "1:" + account, "--select", "0"});
    run.screenshots = folder / "data" / "screenshots";
    return run;
}

void RanToTheEnd(const StationRun& run) {
    ASSERT_TRUE(run.window.code.has_value()) << run.window.output << run.server;
    ASSERT_FALSE(run.window.noDisplay) << test::kNoWindow << "\n" << run.window.output;
    ASSERT_EQ(*run.window.code, 0) << run.window.output;
}

/// The words on screen in the F12 screenshot `number` of a run, and a copy of the picture kept
/// under `name` for people to look at.
std::string Screen(const StationRun& run, int number, const std::string& name) {
    const auto picture = run.screenshots / ("screenshot-" + std::to_string(number) + ".png");
    std::error_code error;
    std::filesystem::create_directories(SURVIVAL_SCREENSHOT_DIR, error);
    std::filesystem::copy_file(picture,
                               std::filesystem::path(SURVIVAL_SCREENSHOT_DIR) / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing, error);
    auto words = picture;
    std::ifstream in(words.replace_extension(".txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The index of the first of `lines` from `from` on that contains `text`, or lines.size().
std::size_t Find(const std::vector<std::string>& lines, const std::string& text,
                 std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
}

TEST(StationsWindow, CraftingWithThePointerShowsTheRecipeItsChanceAndTheAnswer) {
    test::TempDir folder;
    const std::string script =
        "key Tab; wait 0.3;"
        "move @InventorySlot#1; down; move @CraftingIngredientSlot#0; up;"
        "move @InventorySlot#2; down; move @CraftingIngredientSlot#1; up; wait 0.3; key F12;"
        "move @CraftButton; down; up; wait 1; state;"
        // The water left over out of the slots, the wood in: a wall.
        "move @CraftingIngredientSlot#0; down; move 1100 620; up;"
        "move @InventorySlot#3; down; move @CraftingIngredientSlot#0; up;"
        "move @CraftButton; down; up; wait 1; state";
    const StationRun run = PlayAgainstAServer(folder.path(), script, "Crafter");
    ASSERT_NO_FATAL_FAILURE(RanToTheEnd(run));

    // The potion recipe shows with its chance; the button goes grey at the click and the
    // server's answer shows, as the bag has it.
    const auto crafting = Logged(run.window.output, "crafting: ");
    const std::size_t offer = Find(
        crafting, "0=WaterBottle x2 1=CookedMeat x2 | HealthPotion - 75% chance | [Try Craft] | -");
    ASSERT_LT(offer + 2, crafting.size()) << run.window.output;
    EXPECT_NE(crafting[offer + 1].find("| (Try Craft) | -"), std::string::npos)
        << "disabled while the craft is in progress: " << crafting[offer + 1];
    const std::string& answer = crafting[offer + 2];
    const bool success = answer.find("| Success!") != std::string::npos;
    EXPECT_TRUE(success || answer.find("| Failed :(") != std::string::npos) << answer;
    EXPECT_NE(answer.find("0=WaterBottle x1 | no recipe | (Craft)"), std::string::npos) << answer;
    const auto bag = Logged(run.window.output, "inventory: ");
    ASSERT_GE(bag.size(), 2u) << run.window.output;
    EXPECT_NE(bag[0].find(success ? "0=HealthPotion x4" : "0=HealthPotion x3"), std::string::npos)
        << answer << "\n"
        << bag[0];
    EXPECT_EQ(bag[0].find("CookedMeat"), std::string::npos) << "used up either way: " << bag[0];
    // The wall is a sure thing.
    const std::size_t wall = Find(crafting, "0=Wood x10 | WoodenWall - 100% chance | [Craft] | -");
    ASSERT_LT(wall + 2, crafting.size()) << run.window.output;
    EXPECT_NE(crafting[wall + 1].find("| (Craft) | -"), std::string::npos) << crafting[wall + 1];
    EXPECT_NE(crafting[wall + 2].find("0=Wood x5 | WoodenWall - 100% chance | [Craft] | Success!"),
              std::string::npos)
        << crafting[wall + 2];
    EXPECT_NE(bag[1].find("5=WoodenWall x7"), std::string::npos) << bag[1];

    const std::string offered = Screen(run, 1, "crafting");
    for (const char* words : {"Crafting", "HealthPotion - 75% chance", "Try Craft", "Bag"})
        EXPECT_NE(offered.find(words), std::string::npos) << words << " in\n" << offered;
}

TEST(StationsWindow, WoodDraggedIntoTheFuelSlotBakesWhileTheBarFills) {
    test::TempDir folder;
    // Half the wood to bake, half to burn.
    const std::string script =
        "approach furnace; key F; wait 0.5;"
        "hold LeftShift; move @InventorySlot#3; down; move @InventorySlot#12; up;"
        "release LeftShift;"
        "move @InventorySlot#3; down; move @FurnaceIngredientSlot#0; up;"
        "move @InventorySlot#12; down; move @FurnaceFuelSlot#0; up; wait 3; key F12; wait 4";
    const StationRun run = PlayAsHost(folder.path(), script, "Baker");
    ASSERT_NO_FATAL_FAILURE(RanToTheEnd(run));

    const auto furnace = Logged(run.window.output, "furnace window: ");
    const std::size_t lit =
        Find(furnace, "ingredient=Wood x5 fuel=Wood x5 result=empty progress 0.0");
    ASSERT_LT(lit, furnace.size()) << run.window.output;
    // A coal bakes for six seconds: the bar passes every tenth, then the coal is there.
    std::size_t at = lit;
    for (const char* tenth : {"0.1", "0.3", "0.5", "0.7", "0.9"}) {
        at =
            Find(furnace,
                 std::string("ingredient=Wood x5 fuel=Wood x5 result=empty progress ") + tenth, at);
        EXPECT_LT(at, furnace.size()) << tenth << "\n" << run.window.output;
    }
    EXPECT_LT(Find(furnace, "ingredient=Wood x4 fuel=Wood x4 result=Coal x1", lit), furnace.size())
        << run.window.output;

    const std::string atWork = Screen(run, 1, "furnace");
    for (const char* words : {"Furnace", "Ingredient", "Fuel", "Result", "5"})
        EXPECT_NE(atWork.find(words), std::string::npos) << words << " in\n" << atWork;
}

TEST(StationsWindow, AStackDroppedInABoxStaysThereWhenTheWindowOpensAgain) {
    test::TempDir folder;
    const std::string script =
        "approach box; key F; wait 0.5;"
        "move @InventorySlot#5; down; move @StorageSlot#4; up; wait 0.5; key F12;"
        // Walking backwards out of reach closes the box's window.
        "move 640 650; hold S; wait 1.5; release S; wait 0.5; key Tab; move 640 300;"
        "approach box; key F; wait 0.5; stations; state";
    const StationRun run = PlayAgainstAServer(folder.path(), script, "Keeper");
    ASSERT_NO_FATAL_FAILURE(RanToTheEnd(run));

    const auto box = Logged(run.window.output, "storage window: ");
    const std::size_t opened = Find(box, "22 slots: empty");
    const std::size_t filled = Find(box, "22 slots: 4=WoodenWall x6", opened);
    const std::size_t closed = Find(box, "closed", filled);
    const std::size_t again = Find(box, "22 slots: 4=WoodenWall x6", closed);
    EXPECT_LT(opened, box.size()) << run.window.output;
    EXPECT_LT(filled, box.size()) << run.window.output;
    EXPECT_LT(closed, box.size()) << "walking away closes it\n" << run.window.output;
    EXPECT_LT(again, box.size()) << run.window.output;
    const auto bag = Logged(run.window.output, "inventory: ");
    ASSERT_FALSE(bag.empty());
    EXPECT_EQ(bag.back().find("WoodenWall"), std::string::npos) << bag.back();

    const std::string seen = Screen(run, 1, "storage");
    for (const char* words : {"Box", "Bag", "6"})
        EXPECT_NE(seen.find(words), std::string::npos) << words << " in\n" << seen;
}

}  // namespace
}  // namespace survival
