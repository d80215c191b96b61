/*
 * Checks how a recipe matches the stacks laid out for it and how a set of recipes is looked up by
 * name. The matching tests build a recipe in code, resolve it against the item definitions and ask
 * CanCraftWith about a list of slots. The registry tests go through RecipeRegistries::Build, with
 * recipes read from JSON folders or made in code. A recipe made in code holds only item names, so
 * it passes through ResolveReferences or Build before anything is asked of it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/items/item_definitions.h"
#include "game/stations/recipe_registries.h"
#include "tests/game/stations/station_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

using test::Crafting;

// One row of the matching table, with recipe entries and laid-out slots both given as item name
// and amount. The text in `what` is printed on failure, since the shared loop would not otherwise
// tell which row went wrong.
struct MatchCase {
    const char* what;
    std::vector<std::pair<std::string, int>> ingredients;
    std::vector<std::pair<std::string, int>> placed;
    bool craftable;
};

TEST(CraftingRecipe, MatchesExactlyOneLargeEnoughStackPerIngredientInAnyOrder) {
    const auto content = test::StationContent();
    const ItemDefinitions& items = content->Get<ItemDefinitions>();
    auto stack = [&](const std::string& name, int amount) {
        return ItemSlot(Item(*items.Find(name)), amount);
    };
    // Amounts are not summed across entries: 10 Wood in one slot would cover 1 + 1, yet it fails
    // because each entry needs a stack of its own, while stacks of 1 and 4 pass. Slots with amount
    // 0 are skipped before counting, so Stone 0, Wood 3, Wood 0 counts as one stack. An empty
    // recipe matches nothing, not even an empty table.
    const std::vector<MatchCase> cases = {
        {"a larger stack than needed", {{"Wood", 3}}, {{"Wood", 5}}, true},
        {"the exact amount", {{"Wood", 3}}, {{"Wood", 3}}, true},
        {"too few", {{"Wood", 3}}, {{"Wood", 2}}, false},
        {"an extra stack", {{"Wood", 3}}, {{"Wood", 5}, {"Stone", 1}}, false},
        {"order does not matter", {{"Wood", 3}, {"Stone", 2}}, {{"Stone", 2}, {"Wood", 3}}, true},
        {"a missing ingredient", {{"Wood", 3}, {"Stone", 2}}, {{"Wood", 3}}, false},
        {"one stack for two entries of one item",
         {{"Wood", 1}, {"Wood", 1}},
         {{"Wood", 10}},
         false},
        {"two stacks for two entries of one item",
         {{"Wood", 1}, {"Wood", 1}},
         {{"Wood", 1}, {"Wood", 4}},
         true},
        {"empty slots do not count", {{"Wood", 3}}, {{"Stone", 0}, {"Wood", 3}, {"Wood", 0}}, true},
        {"an empty recipe", {}, {{"Wood", 3}}, false},
        {"an empty recipe and nothing placed", {}, {}, false},
        {"six ingredients",
         {{"Wood", 1}, {"Stone", 1}, {"Ore", 1}, {"Coal", 1}, {"Ingot", 1}, {"Plank", 1}},
         {{"Plank", 1}, {"Ingot", 1}, {"Coal", 1}, {"Ore", 1}, {"Stone", 1}, {"Wood", 1}},
         true},
    };
    for (const MatchCase& c : cases) {
        const auto recipe = Crafting("R", "Plank", c.ingredients);
        // Looks the names up in the same definitions that the placed stacks are made from.
        recipe->ResolveReferences(items);
        std::vector<ItemSlot> placed;
        for (const auto& [name, amount] : c.placed)
            placed.push_back(stack(name, amount));
        EXPECT_EQ(recipe->CanCraftWith(placed), c.craftable) << c.what;
    }
}

TEST(CraftingRecipe, IgnoresWearAndLoadWhenMatching) {
    auto content = test::StationContent();
    const ItemDefinitions& items = content->Get<ItemDefinitions>();
    const CraftingRecipe* spear = content->Get<RecipeRegistries>().FindCrafting("Spear");
    Item worn(*items.Find("Axe"));
    // A match that compared durability or ammo along with the kind of item would turn this Axe
    // down.
    worn.durability = 7;
    worn.ammo = 2;
    EXPECT_TRUE(spear->CanCraftWith({ItemSlot(worn, 1), ItemSlot(Item(*items.Find("Stone")), 1)}));
}

TEST(CraftingRecipe, PadsToSixEntriesAndClampsAmountsIntoTheStackLimit) {
    auto content = test::StationContent();
    // Both amounts are out of range: 9 is above what one stack of Ingot can hold, so no single
    // slot could ever satisfy it, and -2 is below zero.
    const auto recipe = Crafting("R", "Plank", {{"Ingot", 9}, {"Wood", -2}});
    recipe->ResolveReferences(content->Get<ItemDefinitions>());
    // Two entries go in and four are added, so code can index 0 to 5 without checking the length.
    // Asserted because the lines below index up to 5.
    ASSERT_EQ(recipe->ingredients.size(), 6u);
    EXPECT_EQ(recipe->ingredients[0].amount, 5);  // Ingot stacks to 5
    // The negative amount ends up as an unset entry, just like the padding at index 5.
    EXPECT_FALSE(CraftingRecipe::IsSet(recipe->ingredients[1]));
    EXPECT_FALSE(CraftingRecipe::IsSet(recipe->ingredients[5]));
}

TEST(RecipeRegistries, LoadTheGameRecipesWithEveryNameResolved) {
    // Uses the game's own item and recipe folders instead of the fixture's small set, so renaming
    // an item or recipe there can break this test.
    const auto items =
        ItemDefinitions::Build(ItemDefinitions::LoadFolder(test::ContentDir() / "items"));
    ASSERT_NE(items, nullptr);
    const auto recipes = RecipeRegistries::Build(
        RecipeRegistries::LoadFolder(test::ContentDir() / "recipes"), *items);
    ASSERT_NE(recipes->FindCrafting("Axe"), nullptr);
    // The result is compared through the resolved definition, which shows that the name led to a
    // real item.
    EXPECT_EQ(recipes->FindCrafting("Axe")->result()->name(), "Axe");
    const FurnaceRecipe* ingot = recipes->FindFurnace("IronIngot");
    ASSERT_NE(ingot, nullptr);
    EXPECT_EQ(ingot->ingredient()->name(), "IronOre");
    EXPECT_EQ(ingot->fuel()->name(), "Coal");
    // A crafting recipe for every kind the game has.
    for (const char* made : {"Axe", "Sword", "Bow", "Arrow", "HealthPotion", "WoodenWall"})
        EXPECT_NE(recipes->FindCrafting(made), nullptr) << made;
    EXPECT_NE(recipes->FindFurnace("CookedMeat"), nullptr);
}

TEST(RecipeRegistries, RepeatedNamesAreLoggedAndLeaveThatRegistryEmpty) {
    // Has to stay alive for the whole test, because `items` is a reference into it.
    auto content = test::StationContent();
    const ItemDefinitions& items = content->Get<ItemDefinitions>();
    // Created before Build so that the messages logged there are caught.
    test::LogCapture log;
    const auto recipes = RecipeRegistries::Build(
        {Crafting("Plank", "Plank", {{"Wood", 3}}), Crafting("Plank", "Plank", {{"Wood", 4}}),
         test::Baking("Smelt", "Ingot", "Ore", "Coal")},
        items);
    // One clash gives two messages, because crafting recipes are checked among themselves and
    // again among all recipes together.
    EXPECT_TRUE(log.Contains(
        "Resources folder contains multiple CraftingRecipes with the name Plank. If you are "
        "using subfolders like 'Warrior/Ring' and 'Archer/Ring', then rename them to "
        "'Warrior/(Warrior)Ring' and 'Archer/(Archer)Ring' instead."));
    EXPECT_TRUE(
        log.Contains("Resources folder contains multiple ScriptableRecipes with the name Plank."));
    // Neither Plank recipe wins. The 3 Wood tried next would satisfy the first of them, yet
    // nothing is found. The furnace recipes keep their own registry, so Smelt is still there.
    EXPECT_EQ(recipes->FindCrafting("Plank"), nullptr);
    EXPECT_EQ(recipes->FindCraftingFor({ItemSlot(Item(*items.Find("Wood")), 3)}), nullptr);
    EXPECT_NE(recipes->FindFurnace("Smelt"), nullptr);
}

TEST(RecipeRegistries, AnUnknownItemNamesTheRecipeFile) {
    test::TempDir folder;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadFolder reads it.
    std::ofstream(folder.path() / "Broken.json") << R"({"result": "Nothing", "ingredients": []})";
    auto content = test::StationContent();
    try {
        RecipeRegistries::Build(RecipeRegistries::LoadFolder(folder.path()),
                                content->Get<ItemDefinitions>());
        FAIL() << "no error";
    } catch (const ContentError& e) {
        // Searched for instead of compared, so the test does not depend on whether a folder path
        // stands in front of the file name.
        EXPECT_NE(e.file().find("Broken.json"), std::string::npos);
        EXPECT_EQ(e.field(), "result");
    }
}

}  // namespace
}  // namespace survival
