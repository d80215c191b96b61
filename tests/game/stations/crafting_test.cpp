/*
 * Tests crafting as an exchange between client and server: the client names a recipe and the bag
 * slots to use, the server checks them and changes the bag, and the answer sets the client's
 * craftingState. Most tests go through the fixture's Craft, which sends the command and waits for
 * the answer. The probability test calls the command on the server's object to make many attempts
 * quickly, and the last test uses the client's own drag handlers and Craft().
 */
#include <gtest/gtest.h>

#include "tests/game/stations/station_fixture.h"

namespace survival {
namespace {

// Members are initialised in the order they are declared, so worlds must stay first: both pointers
// are looked up in it. `crafting` is the server's object, `clientCrafting` the copy the player's
// client has.
class Crafting : public ::testing::Test {
  protected:
    test::StationWorlds worlds;
    PlayerCrafting* crafting = worlds.player->GetComponent<PlayerCrafting>();
    PlayerCrafting* clientCrafting = worlds.OnClient<PlayerCrafting>(*crafting);

    // Writes straight to the server's bag; a test that reads the bag on the client has to step
    // afterwards.
    void Put(std::size_t index, const ItemSlot& slot) { worlds.bag->slots.Set(index, slot); }
    /// The command as the client sends it, and the answer back.
    void Craft(const std::string& recipe, std::vector<int32_t> indices) {
        // Set by hand because this helper bypasses the client's Craft(). It also wipes the state
        // of the previous call, so an old Failed cannot pass for the answer to this one.
        clientCrafting->craftingState = CraftingState::InProgress;
        clientCrafting->CallCommand<&PlayerCrafting::CmdCraft>(recipe, std::move(indices));
        worlds.Step(3);
    }
    int Count(const std::string& item) const { return worlds.bag->Count(worlds.Make(item)); }
};

TEST_F(Crafting, TakesTheIngredientsAndAddsTheResult) {
    Put(2, worlds.Stack("Wood", 5));
    Craft("Plank", {2});
    // A plank takes three wood, so 5 leaves 2.
    EXPECT_EQ(worlds.bag->slots[2].amount, 2);
    EXPECT_EQ(Count("Plank"), 1);
    EXPECT_EQ(clientCrafting->craftingState, CraftingState::Success);
}

TEST_F(Crafting, RefusedCommandsChangeNothingAndAreAnsweredAsFailed) {
    struct Case {
        const char* what;
        std::string recipe;
        std::vector<int32_t> indices;
        bool dead = false;
    };
    const std::vector<Case> cases = {
        {"seven indices", "Plank", {0, 1, 2, 3, 4, 5, 0}},
        {"no index", "Plank", {}},
        {"index -1", "Plank", {-1}},
        {"index beyond the bag", "Plank", {6}},
        {"an empty bag slot", "Plank", {3}},
        {"the same index twice", "Plank", {0, 0}},
        {"an unknown recipe", "Table", {0}},
        {"a recipe the stacks do not match", "Spear", {0}},
        {"a dead player", "Plank", {0}, true},
    };
    // The cases share one fixture, so the stack and the health are restored each time. Slot 0
    // holds enough wood for a plank, so a refusal is due to the fault in the case and not to a
    // lack of wood.
    for (const Case& c : cases) {
        Put(0, worlds.Stack("Wood", 5));
        worlds.player->health()->SetCurrent(c.dead ? 0 : worlds.player->health()->max());
        Craft(c.recipe, c.indices);
        EXPECT_EQ(worlds.bag->slots[0].amount, 5) << c.what;
        EXPECT_EQ(Count("Plank"), 0) << c.what;
        EXPECT_EQ(clientCrafting->craftingState, CraftingState::Failed) << c.what;
    }
}

// Slot 0 holds just the three wood that a plank takes and would come free by crafting. The refusal
// shows that room is looked for while the ingredients are still in the bag.
TEST_F(Crafting, AFullBagRefusesAndConsumesNothing) {
    for (std::size_t i = 0; i < worlds.bag->slots.size(); ++i)
        Put(i, worlds.Stack("Stone", 50));
    Put(0, worlds.Stack("Wood", 3));
    Craft("Plank", {0});
    EXPECT_EQ(worlds.bag->slots[0].amount, 3);
    EXPECT_EQ(clientCrafting->craftingState, CraftingState::Failed);
}

// A worn or loaded ingredient used to match and then not be found for removal (a fresh copy
// was removed), so the result came for nothing.
TEST_F(Crafting, AWornIngredientIsTheOneConsumed) {
    // Durability and ammo make this axe unequal to a fresh one, which is how the checks below tell
    // the two apart.
    Item worn = worlds.Make("Axe");
    worn.durability = 12;
    worn.ammo = 1;
    Put(0, ItemSlot(worn, 1));
    Put(1, worlds.Stack("Axe", 1));  // a fresh axe that was not placed stays
    Put(4, worlds.Stack("Stone", 3));
    Craft("Spear", {4, 0});
    EXPECT_EQ(worlds.bag->Count(worn), 0);
    // Compares the whole slot, so an axe with other durability or ammo would fail here too.
    EXPECT_EQ(worlds.bag->slots[1], worlds.Stack("Axe", 1));
    EXPECT_EQ(worlds.bag->slots[4].amount, 2);
    EXPECT_EQ(Count("Spear"), 1);
}

TEST_F(Crafting, ProbabilityDecidesTheResultAndTheIngredientsGoEitherWay) {
    // One generator for the whole server, seeded once: attempts within one frame differ.
    worlds.server->Registry<CraftingRandom>().generator.seed(20261225);
    // The amount is what one attempt uses up, so an empty slot afterwards proves that the
    // ingredients went. The number of planks made must lie between least and most, both included.
    struct Case {
        const char* recipe;
        const char* ingredient;
        int amount;
        int tries;
        int least, most;
    };
    // 0.5 over 1,000 tries: the standard deviation is sqrt(1000 * 0.25) = 15.8, so 500 +- 80
    // (five deviations) fails by chance less than once in a million runs.
    const Case cases[] = {{"Plank", "Wood", 3, 200, 200, 200},  // probability 1
                          {"Gamble", "Stone", 1, 1000, 420, 580},
                          {"Never", "Stone", 2, 200, 0, 0}};  // probability 0
    for (const Case& c : cases) {
        int made = 0;
        for (int i = 0; i < c.tries; ++i) {
            // Clears the plank of the previous attempt, so Count("Plank") is 0 or 1 each time and
            // the sum is the number of successes. The three recipes share this result.
            worlds.bag->ResetSlots(worlds.bag->size);
            Put(3, worlds.Stack(c.ingredient, c.amount));
            // Called on the server without a step in between, so the attempts of all three cases
            // fall within one frame.
            crafting->CmdCraft(c.recipe, {3});
            EXPECT_EQ(Count(c.ingredient), 0) << c.recipe;
            made += Count("Plank");
        }
        EXPECT_GE(made, c.least) << c.recipe;
        EXPECT_LE(made, c.most) << c.recipe;
    }
}

TEST_F(Crafting, IngredientSlotsAreLockedWhileACraftIsInProgress) {
    Put(0, worlds.Stack("Wood", 3));
    Put(1, worlds.Stack("Stone", 1));
    // The client's drag handlers work with its own copy of the bag, which has to receive the two
    // stacks first.
    worlds.Step(3);
    // The pair is source and target: bag slot 0 goes to ingredient slot 2. In indices, -1 marks an
    // ingredient slot with nothing in it.
    clientCrafting->OnDragAndDrop_InventorySlot_CraftingIngredientSlot({0, 2});
    EXPECT_EQ(clientCrafting->indices[2], 0);
    clientCrafting->OnDragAndDrop_InventorySlot_CraftingIngredientSlot({0, 3});
    EXPECT_EQ(clientCrafting->indices[3], -1) << "a bag slot already placed";

    // No step follows until the locked state has been tried out, so the answer cannot arrive early
    // and unlock the slots.
    ASSERT_TRUE(clientCrafting->Craft());
    EXPECT_EQ(clientCrafting->craftingState, CraftingState::InProgress);
    clientCrafting->OnDragAndDrop_InventorySlot_CraftingIngredientSlot({1, 4});
    clientCrafting->OnDragAndClear_CraftingIngredientSlot(2);
    EXPECT_EQ(clientCrafting->indices[4], -1);
    EXPECT_EQ(clientCrafting->indices[2], 0);
    EXPECT_FALSE(clientCrafting->Craft());

    worlds.Step(3);
    EXPECT_EQ(clientCrafting->craftingState, CraftingState::Success);
    // The indices outlive a successful craft, so the entry can still be moved from 2 to 5.
    // Changing the slots also clears the old result back to None.
    clientCrafting->OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot({2, 5});
    EXPECT_EQ(clientCrafting->craftingState, CraftingState::None);
    EXPECT_EQ(clientCrafting->indices[5], 0);
    EXPECT_EQ(clientCrafting->indices[2], -1);
}

}  // namespace
}  // namespace survival
