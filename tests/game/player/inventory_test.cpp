/*
 * Checks the player's bag in a live server world: moving stacks between slots, using items, losing
 * them on death, refilling on respawn and wear from damage. Most tests run without clients and
 * call the server's component directly, so the result can be read on the next line. The drag test
 * works through a client's copy and has to step the worlds, so that the command reaches the server
 * and the changed slots come back.
 */
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "game/survival/combat.h"
#include "tests/game/player/item_use_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

using test::Amounts;

TEST(PlayerInventory, TwoSlotCommandsFollowTheirGuardsAndRules) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    PlayerInventory& bag = *hero.inventory();
    Item worn = w.New("Sword");
    worn.durability = 40;
    struct Case {
        const char* what;
        void (PlayerInventory::*command)(int32_t, int32_t);
        int32_t from, to;
        std::vector<int32_t> expected;  // amounts of slots 0..3
    };
    // Slots before each case: 0 Stone x1, 1 Stone x7, 2 empty, 3 Stone x6 (another
    // Stone x8 in 4), 5 Sword, 6 worn Sword.
    const Case cases[] = {
        {"split of 1 does nothing", &PlayerInventory::CmdInventorySplit, 0, 2, {1, 7, 0, 6}},
        {"split of 7 leaves 4 and moves 3",
         &PlayerInventory::CmdInventorySplit,
         1,
         2,
         {1, 4, 3, 6}},
        {"split onto an occupied slot", &PlayerInventory::CmdInventorySplit, 1, 3, {1, 7, 0, 6}},
        {"merge 8 into 6 gives 4 and 10", &PlayerInventory::CmdInventoryMerge, 4, 3, {1, 7, 0, 10}},
        {"swap exchanges", &PlayerInventory::CmdSwapInventoryInventory, 0, 1, {7, 1, 0, 6}},
        {"swap with an empty slot",
         &PlayerInventory::CmdSwapInventoryInventory,
         2,
         0,
         {0, 7, 1, 6}},
        {"swap onto itself", &PlayerInventory::CmdSwapInventoryInventory, 1, 1, {1, 7, 0, 6}},
        {"negative index", &PlayerInventory::CmdSwapInventoryInventory, -1, 1, {1, 7, 0, 6}},
        {"index equal to the count",
         &PlayerInventory::CmdSwapInventoryInventory,
         0,
         10,
         {1, 7, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh layout, since the commands change the slots in place and would
        // alter what the next row expects.
        bag.ResetSlots(10);
        bag.slots.Set(0, w.Stack("Stone", 1));
        bag.slots.Set(1, w.Stack("Stone", 7));
        bag.slots.Set(3, w.Stack("Stone", 6));
        bag.slots.Set(4, w.Stack("Stone", 8));
        bag.slots.Set(5, w.Stack("Sword", 1));
        bag.slots.Set(6, ItemSlot(worn, 1));
        (bag.*c.command)(c.from, c.to);
        // The table covers the first four slots, which leaves out slot 4, the source of the merge.
        // Stone stacks to 10, so slot 3 takes 4 of the 8 and the other 4 have to stay behind in
        // slot 4.
        const auto amounts = Amounts(bag);
        EXPECT_EQ(std::vector<int32_t>(amounts.begin(), amounts.begin() + 4), c.expected);
        if (c.command == &PlayerInventory::CmdInventoryMerge) {
            EXPECT_EQ(bag.slots[4].amount, 4);
        }
    }
    // Same definition, different durability: no merge.
    bag.CmdInventoryMerge(6, 5);
    EXPECT_EQ(bag.slots[5].item.durability, 100);
    EXPECT_EQ(bag.slots[6].item.durability, 40);
    EXPECT_EQ(bag.slots[6].amount, 1);
    // The dead cannot rearrange.
    hero.health()->SetCurrent(0);
    // Reaching zero health also runs the bag's death handler, which empties the slots, so a stack
    // is put back for the commands to act on. A swap that got through would show as 0 and 1
    // instead of 1 and 0.
    bag.slots.Set(0, w.Stack("Stone", 1));
    bag.CmdSwapInventoryInventory(0, 1);
    bag.CmdInventorySplit(0, 1);
    EXPECT_EQ(bag.slots[0].amount, 1);
    EXPECT_EQ(bag.slots[1].amount, 0);
}

TEST(PlayerInventory, TheOwningClientsCommandsAndDragsReachTheServer) {
    test::CarrierWorlds w(1);
    Player& hero = w.SpawnCarrier("Hero", 0);
    PlayerInventory& bag = *hero.inventory();
    bag.slots.Set(2, w.Stack("Stone", 4));  // slot 1 holds Stone x4 as well
    w.Step(3);
    auto* mine = w.CopyOn<PlayerInventory>(0, bag);
    ASSERT_NE(mine, nullptr);
    auto input = std::make_shared<ScriptedInput>();
    Input::Of(*w.clients[0]).SetBackend(input);
    input->Press(KeyCode::LeftShift);
    w.Step(1);
    // Equal stacks merge even with Shift held: the merge rule comes first.
    const int32_t merge[] = {2, 1};
    mine->OnDragAndDrop_InventorySlot_InventorySlot(merge);
    w.Step(3);
    EXPECT_EQ(Amounts(bag)[1], 8);
    EXPECT_EQ(Amounts(bag)[2], 0);
    // With Shift still held, a drag onto an empty slot splits: the 8 stones from the merge become
    // 4 in slot 1 and 4 in slot 5.
    const int32_t split[] = {1, 5};
    mine->OnDragAndDrop_InventorySlot_InventorySlot(split);
    w.Step(3);
    EXPECT_EQ(Amounts(bag)[1], 4);
    EXPECT_EQ(Amounts(bag)[5], 4);
    input->Release(KeyCode::LeftShift);
    w.Step(1);
    // Without Shift the drag swaps, here Water x2 from slot 0 with the Stone x4 that the split put
    // into slot 5.
    const int32_t swap[] = {0, 5};
    mine->OnDragAndDrop_InventorySlot_InventorySlot(swap);
    w.Step(3);
    EXPECT_EQ(bag.slots[0].item, w.New("Stone"));
    EXPECT_EQ(bag.slots[5].item, w.New("Water"));
    EXPECT_EQ(Amounts(*mine), Amounts(bag));
    // Clearing a slot by drag puts its content on the ground, so the two waters from the swap turn
    // up as one drop of amount 2.
    mine->OnDragAndClear_InventorySlot(5);
    w.Step(3);
    EXPECT_EQ(bag.slots[5].amount, 0);
    ASSERT_EQ(w.Drops().size(), 1u);
    EXPECT_EQ(w.Drops()[0]->amount.get(), 2);
}

TEST(PlayerInventory, UsesUnbrokenUsableItemsOnly) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    PlayerInventory& bag = *hero.inventory();
    // The carrier's hydration has no base recovery, so it changes by drinking: 50 rises to 75 with
    // the first Water and to 100 with the second.
    hero.hydration()->SetCurrent(50);
    bag.CmdUseItem(0);  // Water x2
    EXPECT_EQ(hero.hydration()->current(), 75);
    EXPECT_EQ(bag.slots[0].amount, 1);
    bag.CmdUseItem(0);  // cooling down
    EXPECT_EQ(hero.hydration()->current(), 75);
    w.Advance(1.1);
    bag.CmdUseItem(0);  // the last one leaves the slot empty
    EXPECT_EQ(bag.slots[0].amount, 0);
    EXPECT_EQ(hero.hydration()->current(), 100);

    bag.CmdUseItem(1);  // Stone: not usable
    EXPECT_EQ(bag.slots[1].amount, 4);
    Item broken = w.New("Helmet");
    broken.durability = 0;
    bag.slots.Set(2, ItemSlot(broken, 1));
    bag.CmdUseItem(2);
    EXPECT_EQ(bag.slots[2].amount, 1);
    EXPECT_EQ(hero.equipment()->slots[0].amount, 0);
    // With ten slots, -1 and 10 lie just outside the range and 5 is empty. There is no expectation
    // here: the calls pass by returning.
    for (int32_t index : {-1, 10, 5})
        bag.CmdUseItem(index);  // out of range, empty
}

TEST(PlayerInventory, DeathDropsEverySlotNearTheBodyAndRespawnRestoresTheDefaults) {
    test::CarrierWorlds w(0);
    w.Place("Start", {30, 0, 0});
    Player& hero = w.SpawnCarrier("Hero", -2, {5, 0, 5});
    PlayerInventory& bag = *hero.inventory();
    Item loaded = w.New("Sword");
    loaded.ammo = 3;
    loaded.durability = 40;
    bag.slots.Set(4, ItemSlot(loaded, 1));
    // Zero health runs the hotbar's death handler too, and its sword would otherwise be a fourth
    // drop.
    hero.hotbar()->slots.Set(0, ItemSlot{});  // only the bag drops here
    test::LogCapture log;
    hero.health()->SetCurrent(0);
    w.Step(2);

    EXPECT_EQ(Amounts(bag), std::vector<int32_t>(10, 0));
    const auto drops = w.Drops();
    ASSERT_EQ(drops.size(), 3u);
    for (const ItemDrop* drop : drops)
        EXPECT_LE(glm::distance(drop->transform().position(), Vec3(5, 0, 5)),
                  bag.dropRadius + 1e-4f);
    bool found = false;
    for (const ItemDrop* drop : drops)
        if (drop->item.get() == loaded) found = drop->amount.get() == 1;
    EXPECT_TRUE(found) << "the sword keeps its shots and wear";

    w.Advance(10.1);
    ASSERT_GT(hero.health()->current(), 0);
    EXPECT_EQ(bag.slots[0], w.Stack("Water", 2));
    EXPECT_EQ(bag.slots[1], w.Stack("Stone", 4));
    for (std::size_t i = 2; i < 10; ++i)
        EXPECT_EQ(bag.slots[i], ItemSlot{}) << i;
    EXPECT_TRUE(hero.hotbar()->slots[0].empty()) << "the hotbar has no respawn reset";
}

TEST(PlayerInventory, ADropThatFailsLeavesItsSlotAndTheOthersStillDrop) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    PlayerInventory& bag = *hero.inventory();
    Item unknown;
    unknown.hash = 12345;
    bag.slots.Set(0, ItemSlot(unknown, 1));
    test::LogCapture log;
    // Called on the bag directly rather than through the health, so the hotbar keeps its sword and
    // the single drop counted below is the Stone from slot 1.
    bag.OnDeath();
    w.Step(1);
    EXPECT_EQ(bag.slots[0].amount, 1);
    EXPECT_EQ(bag.slots[1].amount, 0);
    EXPECT_EQ(w.Drops().size(), 1u);
    EXPECT_TRUE(log.Contains("DropItem: no drop template"));
}

TEST(PlayerInventory, AMissingDefaultItemIsSkippedWithAWarning) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    PlayerInventory& bag = *hero.inventory();
    // The position in this list is the slot index. The unknown name leaves slot 0 empty, although
    // it held Water until now, and Stone still goes into slot 1 instead of moving up.
    bag.defaultItems = {{"Nothing", 1}, {"Stone", 3}};
    test::LogCapture log;
    bag.OnRespawn();
    EXPECT_TRUE(log.Contains("default item Nothing"));
    EXPECT_EQ(bag.slots[0], ItemSlot{});
    EXPECT_EQ(bag.slots[1], w.Stack("Stone", 3));
}

TEST(PlayerInventory, DamageWearsEveryBagAndHotbarItemNeverBelowZero) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    Item sword = w.New("Sword");
    // This is less than the damage of 30, so plain subtraction would give -10. The new swords go
    // from 100 to 70.
    sword.durability = 20;
    hero.inventory()->slots.Set(2, ItemSlot(sword, 1));
    hero.inventory()->slots.Set(3, w.Stack("Sword", 1));
    // Raising the event by itself causes the wear without taking health away, so no death empties
    // the bag in between.
    hero.combat()->onServerReceivedDamage.Invoke(nullptr, 30);
    EXPECT_EQ(hero.inventory()->slots[2].item.durability, 0);
    EXPECT_EQ(hero.inventory()->slots[3].item.durability, 70);
    EXPECT_EQ(hero.inventory()->slots[1].item.durability, 0) << "stone does not wear";
    EXPECT_EQ(hero.hotbar()->slots[0].item.durability, 70);
}

}  // namespace
}  // namespace survival
