/*
 * Exercises picking up drops: who may take one, whether the stack goes into the bag as a whole,
 * and how a respawning drop vanishes for clients and comes back. The pick-up is called on the
 * server's object directly, while what clients see is read from their own copies after stepping
 * the worlds.
 */
#include <gtest/gtest.h>

#include "tests/game/player/item_use_fixture.h"

namespace survival {
namespace {

TEST(ItemDrop, PickUpAddsTheWholeStackOrNothing) {
    struct Case {
        const char* what;
        int32_t amount;
        bool dead, far, hidden, bagFull;
        bool picked;
    };
    const Case cases[] = {
        {"a stack that fits", 5, false, false, false, false, true},
        {"by a dead player", 5, true, false, false, false, false},
        {"out of interaction range", 5, false, true, false, false, false},
        {"a hidden drop", 5, false, false, true, false, false},
        {"an empty drop", 0, false, false, false, false, false},
        {"10 into room for 9", 10, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CarrierWorlds w(0);
        Player& hero = w.SpawnCarrier("Hero", -2);
        PlayerInventory& bag = *hero.inventory();
        bag.ResetSlots(10);
        // Swords occupy eight slots, and two part stacks of Stone leave (10 - 6) + (10 - 5) = 9
        // places. A drop of 10 is one too many, so the count must stay at 11 instead of rising to
        // 20.
        if (c.bagFull) {
            for (std::size_t i = 0; i < 10; ++i)
                bag.slots.Set(i, w.Stack("Sword", 1));
            bag.slots.Set(8, w.Stack("Stone", 6));  // room for 4 + 5
            bag.slots.Set(9, w.Stack("Stone", 5));
        }
        ItemDrop& drop = w.SpawnDrop("StoneDrop", {c.far ? 5.0f : 1.0f, 0, 0}, c.amount);
        if (c.hidden) drop.GetComponent<NetworkIdentity>()->SetForceHidden(true);
        if (c.dead) hero.health()->SetCurrent(0);
        w.Step(1);
        // Taken after the step, so that effects of the player's death are already in it and a
        // difference can come from the pick-up alone.
        const auto before = test::Amounts(bag);
        drop.OnInteractServer(hero);
        w.Step(1);
        EXPECT_EQ(bag.Count(w.New("Stone")), (c.bagFull ? 11 : 0) + (c.picked ? c.amount : 0));
        EXPECT_EQ(w.Drops().empty(), c.picked);
        if (!c.picked) {
            EXPECT_EQ(test::Amounts(bag), before);
        }
    }
}

TEST(ItemDrop, ARespawningDropHidesForEveryClientAndReturnsWithItsContent) {
    test::CarrierWorlds w(2);
    w.serverNet->observerRebuildInterval = 1;
    Player& hero = w.SpawnCarrier("Hero", 0);
    w.SpawnCarrier("Other", 1, {3, 0, 0});
    ItemDrop& drop = w.SpawnDrop("Spring", {1, 0, 0});
    w.Step(3);
    EXPECT_EQ(drop.item.get(), w.New("Water")) << "a fresh copy of its itemData";
    ItemDrop* seen = w.CopyOn<ItemDrop>(1, drop);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->GetInteractionText(), "Water");

    hero.inventory()->ResetSlots(10);
    drop.OnInteractServer(hero);
    w.Step(3);
    EXPECT_EQ(hero.inventory()->Count(w.New("Water")), 1);
    EXPECT_EQ(w.CopyOn<ItemDrop>(1, drop), nullptr) << "gone for the other client at once";
    drop.OnInteractServer(hero);  // hidden: nothing
    EXPECT_EQ(hero.inventory()->Count(w.New("Water")), 1);

    // The Spring template waits 30 seconds. The copy has to be looked up again, because the
    // earlier one is no longer among the client's spawned objects.
    w.Advance(31);
    ItemDrop* back = w.CopyOn<ItemDrop>(1, drop);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->item.get(), w.New("Water"));
    EXPECT_EQ(back->amount.get(), 1);
}

TEST(ItemDrop, InteractionTextShowsTheNameAndAnAmountAboveOne) {
    test::CarrierWorlds w(1);
    w.SpawnCarrier("Hero", 0);
    ItemDrop& drop = w.SpawnDrop("StoneDrop", {1, 0, 0}, 5);
    w.Step(3);
    ItemDrop* seen = w.CopyOn<ItemDrop>(0, drop);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->GetInteractionText(), "Stone x 5");
    // The drop stays spawned with nothing in it, and the client's text turns empty once the new
    // amount has arrived.
    drop.amount = 0;
    w.Step(3);
    EXPECT_EQ(seen->GetInteractionText(), "");
}

}  // namespace
}  // namespace survival
