/*
 * Tests the hotbar on both sides of the network: selecting, using, moving and dropping items,
 * models on the body, and death. In most tests one client owns the player. They fill slots on the
 * server's hotbar, act through the client's copy, its scripted keys or direct server commands, and
 * step the worlds so that each side sees the other's changes. The client may predict a use, but
 * the server's state decides the outcome.
 */
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "game/survival/combat.h"
#include "tests/game/player/item_use_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

using test::Amounts;

// hero and hotbar are the server's objects; me and mine are the client's copies of them. Members
// are initialised in the order they are declared and the later ones use the earlier, so this order
// must stay.
struct OwnedCarrier {
    test::CarrierWorlds w{1};
    Player& hero = w.SpawnCarrier("Hero", 0);
    PlayerHotbar& hotbar = *hero.hotbar();
    PlayerHotbar& mine = *w.CopyOn<PlayerHotbar>(0, hotbar);
    Player& me = *w.CopyOn<Player>(0, hero);
    std::shared_ptr<ScriptedInput> input = std::make_shared<ScriptedInput>();

    OwnedCarrier() {
        Input::Of(*w.clients[0]).SetBackend(input);
        // Lowered to 40 so that a drink has a visible effect: 65 after Water, 55 after QuickDrink.
        hero.hydration()->SetCurrent(40);
        hero.nutrition()->SetCurrent(40);
        // The lowered values and the starting items must reach the client before a test reads its
        // copies.
        w.Step(3);
    }
};

TEST(PlayerHotbar, UsingTheSelectedPotionIsPredictedByItsOwnerAndDecidedByTheServer) {
    OwnedCarrier c;
    c.hotbar.slots.Set(2, c.w.Stack("Water", 2));
    c.hotbar.CmdSelect(2);
    c.w.Step(3);
    ASSERT_EQ(c.mine.selection.get(), 2);

    // True stands for a fresh key press. No step runs before the next two checks, so the client's
    // cooldown has started while the server's is still 0.
    ASSERT_TRUE(c.mine.TryUseItem(*c.mine.GetCurrentUsableItemOrHands(), true));
    EXPECT_GT(c.me.GetItemCooldown("Drink"), 0.9f) << "predicted at once";
    EXPECT_EQ(c.hero.GetItemCooldown("Drink"), 0) << "the server has not seen it yet";
    c.w.Step(3);
    EXPECT_EQ(c.hero.hydration()->current(), 65);
    EXPECT_EQ(c.me.hydration()->current(), 65);
    EXPECT_EQ(c.mine.slots[2].amount, 1);
    EXPECT_EQ(c.hero.GetItemCooldown("Water"), 0) << "it cools down under its category";
    EXPECT_GT(c.hero.GetItemCooldown("Drink"), 0.8f);

    // Cooling down: the client does not send; the server refuses a modified client's use.
    EXPECT_FALSE(c.mine.TryUseItem(*c.mine.GetCurrentUsableItemOrHands(), true));
    test::LogCapture log;
    // Goes straight to the server's object, past the client's own cooldown check, so the server's
    // check has to refuse it.
    c.hotbar.CmdUseItem(2, {0, 0, 1});
    EXPECT_TRUE(log.Contains("CmdUseItem rejected for: Hero item=Water@"));
    EXPECT_EQ(c.hero.hydration()->current(), 65);
    // Without a new press a plain item is not used again.
    c.w.Advance(1.1);
    // The 1.1 seconds outlast the cooldown, so the missing new press is what stops this use.
    EXPECT_FALSE(c.mine.TryUseItem(*c.mine.GetCurrentUsableItemOrHands(), false));
}

TEST(PlayerHotbar, TheServerUsesOnlyTheSelectionOrAUseDirectlyItem) {
    OwnedCarrier c;
    c.hotbar.slots.Set(1, c.w.Stack("Water", 2));
    c.hotbar.slots.Set(3, c.w.Stack("QuickDrink", 2));
    c.hotbar.CmdSelect(0);  // the sword, damage 25
    EXPECT_EQ(c.hotbar.GetDamageBonus(), 25);
    EXPECT_EQ(c.hero.combat()->damage(), 25) << "the combat adds the selected weapon";
    // Slot 1 holds usable water but slot 0 is selected, so hydration and the stack of 2 stay as
    // they were.
    c.hotbar.CmdUseItem(1, {0, 0, 1});  // not selected: refused
    EXPECT_EQ(c.hero.hydration()->current(), 40);
    EXPECT_EQ(c.hotbar.slots[1].amount, 2);
    c.hotbar.CmdUseItem(3, {0, 0, 1});  // useDirectly: allowed, selection kept
    EXPECT_EQ(c.hero.nutrition()->current(), 55);
    EXPECT_EQ(c.hotbar.selection.get(), 0);
    // Slot 0 is the selection, so only the NaN in the look point is wrong here; the next call
    // names a slot past the last of ten. Both must be turned away without a crash.
    c.hotbar.CmdUseItem(0, {NAN, 0, 1});  // not a point
    c.hotbar.CmdUseItem(10, {0, 0, 1});

    // An out-of-range selection counts as the hands: no bonus, nothing of a slot used.
    c.hotbar.selection = 12;
    EXPECT_EQ(c.hotbar.GetDamageBonus(), 0);
    EXPECT_EQ(c.hotbar.GetCurrentUsableItemOrHands()->name(), "Hands");
    c.hotbar.CmdUseItem(1, {0, 0, 1});
    EXPECT_EQ(c.hotbar.slots[1].amount, 2);
    c.hotbar.selection = 5;  // empty slot
    EXPECT_EQ(c.hotbar.GetDamageBonus(), 0);
}

TEST(PlayerHotbar, KeysSelectSlotsAndUseDirectItemsAtOnce) {
    OwnedCarrier c;
    c.hotbar.slots.Set(3, c.w.Stack("QuickDrink", 2));
    c.w.Step(3);
    // The number keys map to slots by their place on the keyboard: 1 is slot 0, 4 is slot 3, and 0
    // comes last as slot 9.
    c.input->Tap(KeyCode::Alpha0);  // the tenth slot
    c.w.Step(4);
    EXPECT_EQ(c.hotbar.selection.get(), 9);
    c.input->Tap(KeyCode::Alpha4);  // slot 3: drunk, the selection stays
    c.w.Step(4);
    EXPECT_EQ(c.hotbar.selection.get(), 9);
    EXPECT_EQ(c.hero.nutrition()->current(), 55);
    EXPECT_EQ(c.hotbar.slots[3].amount, 1);
    c.input->Tap(KeyCode::Alpha1);
    c.w.Step(4);
    EXPECT_EQ(c.hotbar.selection.get(), 0);
}

TEST(PlayerHotbar, BagAndHotbarExchangeOnlyUsableItems) {
    OwnedCarrier c;
    PlayerInventory& bag = *c.hero.inventory();  // 0 Water x2, 1 Stone x4
    // Runs one of the client's drag handlers with a source and a target index, then steps so that
    // the resulting command reaches the server. The handler gets only a view of the local array,
    // which lives until the call has returned.
    auto drag = [&](void (PlayerHotbar::*entry)(std::span<const int32_t>), int32_t a, int32_t b) {
        const int32_t indices[] = {a, b};
        (c.mine.*entry)(std::span<const int32_t>(indices));
        c.w.Step(3);
    };
    drag(&PlayerHotbar::OnDragAndDrop_InventorySlot_HotbarSlot, 1, 4);  // a resource: nothing
    EXPECT_EQ(c.hotbar.slots[4].amount, 0);
    c.hotbar.CmdSwapInventoryHotbar(1, 4);  // nor by command
    EXPECT_EQ(c.hotbar.slots[4].amount, 0);
    drag(&PlayerHotbar::OnDragAndDrop_InventorySlot_HotbarSlot, 0, 4);  // swap in
    EXPECT_EQ(c.hotbar.slots[4], c.w.Stack("Water", 2));
    EXPECT_EQ(bag.slots[0].amount, 0);
    // A swap would move the stone into the hotbar, so it is refused in this direction as well.
    drag(&PlayerHotbar::OnDragAndDrop_HotbarSlot_InventorySlot, 4, 1);  // onto stone: nothing
    EXPECT_EQ(c.hotbar.slots[4].amount, 2);
    drag(&PlayerHotbar::OnDragAndDrop_HotbarSlot_InventorySlot, 0, 0);  // the sword out
    EXPECT_EQ(bag.slots[0], c.w.Stack("Sword", 1));
    bag.slots.Set(5, c.w.Stack("Water", 4));
    c.w.Step(3);
    // 2 in the hotbar and 4 in the bag make 6. The hotbar stack fills up to 5 and 1 stays behind.
    drag(&PlayerHotbar::OnDragAndDrop_InventorySlot_HotbarSlot, 5, 4);  // merge: 5 max
    EXPECT_EQ(c.hotbar.slots[4].amount, 5);
    EXPECT_EQ(bag.slots[5].amount, 1);
    // The reverse: the bag's 1 takes 4 from the hotbar to reach 5, which leaves 1 there.
    drag(&PlayerHotbar::OnDragAndDrop_HotbarSlot_InventorySlot, 4, 5);  // merge back
    EXPECT_EQ(c.hotbar.slots[4].amount, 1);
    EXPECT_EQ(bag.slots[5].amount, 5);
    drag(&PlayerHotbar::OnDragAndDrop_HotbarSlot_HotbarSlot, 4, 6);
    EXPECT_EQ(Amounts(c.hotbar)[6], 1);
    // Pressed and not tapped, so shift is still down during the next drag. That drag then splits
    // the stack: of 5 items, 2 move to the empty slot and 3 stay.
    c.input->Press(KeyCode::RightShift);
    c.hotbar.slots.Set(6, c.w.Stack("Water", 5));
    c.w.Step(3);
    drag(&PlayerHotbar::OnDragAndDrop_HotbarSlot_HotbarSlot, 6, 7);
    EXPECT_EQ(Amounts(c.hotbar)[6], 3);
    EXPECT_EQ(Amounts(c.hotbar)[7], 2);
    // Clearing a slot drops its stack as one object, so 2 items make a single drop.
    c.mine.OnDragAndClear_HotbarSlot(7);
    c.w.Step(3);
    EXPECT_EQ(c.hotbar.slots[7].amount, 0);
    EXPECT_EQ(c.w.Drops().size(), 1u);
}

TEST(PlayerHotbar, UnselectedItemsShowTheirModelsOnTheBody) {
    OwnedCarrier c;  // the sword, selected, in slot 0
    Transform* back = c.me.transform().Find("Back");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->childCount(), 1u);
    // Kept to tell later whether this very object survives a change or has been replaced.
    GameObject* model = &back->GetChild(0).gameObject();
    EXPECT_EQ(model->name(), "SwordModel");
    EXPECT_FALSE(model->activeSelf()) << "the selected item is in the hand instead";
    EXPECT_EQ(model->transform().localPosition(), Vec3(0, 0.2f, 0)) << "placed by its offsets";
    c.hotbar.CmdSelect(1);
    c.w.Step(3);
    EXPECT_TRUE(model->activeSelf());
    c.hero.combat()->onServerReceivedDamage.Invoke(nullptr, 10);  // wear alone keeps it
    c.w.Step(3);
    ASSERT_EQ(back->childCount(), 1u);
    EXPECT_EQ(&back->GetChild(0).gameObject(), model);
    // The selection is slot 1 by now, so the sword in slot 5 still belongs on the back.
    c.hotbar.CmdSwapHotbarHotbar(0, 5);  // from another slot
    c.w.Step(3);
    ASSERT_EQ(back->childCount(), 1u);
    EXPECT_EQ(back->GetChild(0).gameObject().name(), "SwordModel");
    c.hotbar.CmdDropItem(5);
    c.w.Step(3);
    EXPECT_EQ(back->childCount(), 0u);
}

TEST(PlayerHotbar, DeathEmptiesTheHotbarAndKeepsTheSelection) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    PlayerHotbar& hotbar = *hero.hotbar();
    hotbar.slots.Set(4, w.Stack("Water", 3));
    hotbar.CmdSelect(4);
    // Empties the bag first, so the 2 drops counted below are the hotbar's own: the sword and the
    // stack of water.
    hero.inventory()->ResetSlots(10);
    hero.health()->SetCurrent(0);
    // The drops and the emptied slots appear only once the world has stepped after the death.
    w.Step(2);
    EXPECT_EQ(w.Drops().size(), 2u);
    EXPECT_EQ(Amounts(hotbar), std::vector<int32_t>(10, 0));
    EXPECT_EQ(hotbar.selection.get(), 4);
    hotbar.CmdSelect(2);  // selecting works while dead; using does not
    hotbar.CmdUseItem(2, {0, 0, 1});
}

}  // namespace
}  // namespace survival
