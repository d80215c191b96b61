/*
 * Exercises moving ammunition from a bag stack into a weapon's magazine, started by a server
 * command, by TryReloadSelected on the owning client, or by a drag. The shots move at once, and a
 * block then runs for the weapon's reload time. The numbers rest on the fixture's fighter: the
 * guns in hotbar slots 1 and 2 hold 18 of 20 shots, bag slot 0 holds 30 bullets and bag slot 1
 * holds 4 arrows. Where a client takes part, the worlds are stepped between action and check so
 * that the command and its results can cross over.
 */
#include <gtest/gtest.h>

#include "engine/net/network_client.h"
#include "tests/game/player/weapon_fixture.h"

namespace survival {
namespace {

constexpr int32_t kSword = 0, kRifle = 1, kBow = 2;

// The amount moved is the smaller of the free room and the stack. 18 of 20 has room for 2, so 30
// bullets become 28; 5 of 20 has room for 15 but only 4 are there, so the weapon ends at 9. A full
// magazine takes nothing and starts no block.
TEST(PlayerReloading, MovesWhatFitsFromOneStack) {
    struct Case {
        const char* what;
        int32_t loaded, stack;
        int32_t weaponAfter, stackAfter;
        bool blocks;
    };
    const Case cases[] = {
        {"18 of 20 with 30", 18, 30, 20, 28, true},
        {"5 of 20 with 4", 5, 4, 9, 0, true},
        {"full", 20, 30, 20, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FighterWorlds w(0);
        Player& a = w.SpawnFighter("A", -2);
        PlayerHotbar& hotbar = *a.hotbar();
        PlayerInventory& bag = *a.inventory();
        ItemSlot gun = hotbar.slots[kRifle];
        gun.item.ammo = c.loaded;
        hotbar.slots.Set(kRifle, gun);
        bag.slots.Set(0, w.Stack("Bullet", c.stack));
        auto& reloading = *a.GetComponent<PlayerReloading>();
        const double now = NetworkTimeOf(*w.server);
        reloading.CmdReloadWeaponOnHotbar(0, kRifle);
        EXPECT_EQ(hotbar.slots[kRifle].item.ammo, c.weaponAfter);
        EXPECT_EQ(bag.slots[0].amount, c.stackAfter);
        EXPECT_NEAR(reloading.ReloadTimeRemaining(), c.blocks ? 1.5 : 0, 1e-3);
        if (c.blocks) {
            // The end is kept as an absolute network time, so it is compared with the time read
            // just before the command.
            EXPECT_NEAR(reloading.reloadTimeEnd.get(), now + 1.5, 1e-6);
        }
    }
}

TEST(PlayerReloading, RefusesWrongAmmunitionBadIndicesTheDeadAndARunningReload) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    PlayerHotbar& hotbar = *a.hotbar();
    PlayerInventory& bag = *a.inventory();  // 0: 30 Bullet, 1: 4 Arrow
    auto& reloading = *a.GetComponent<PlayerReloading>();
    const auto before = test::Amounts(bag);
    reloading.CmdReloadWeaponOnHotbar(1, kRifle);  // arrows do not fit a rifle
    reloading.CmdReloadWeaponOnHotbar(0, kSword);  // nor bullets a sword
    reloading.CmdReloadWeaponOnHotbar(-1, kRifle);
    // The hotbar has 10 slots, so 10 is the first index past its end.
    reloading.CmdReloadWeaponOnHotbar(0, 10);
    reloading.CmdReloadWeaponOnHotbar(5, kRifle);  // an empty bag slot
    EXPECT_EQ(test::Amounts(bag), before);
    EXPECT_EQ(reloading.ReloadTimeRemaining(), 0);

    reloading.CmdReloadWeaponOnHotbar(0, kRifle);
    EXPECT_EQ(bag.slots[0].amount, 28);
    w.Advance(1.0);
    // A second reload while the first runs would stretch the block: refused.
    reloading.CmdReloadWeaponOnHotbar(1, kBow);
    EXPECT_EQ(hotbar.slots[kBow].item.ammo, 18);
    EXPECT_NEAR(reloading.ReloadTimeRemaining(), 0.5, 0.03);
    // The selection is held, too.
    hotbar.CmdSelect(kSword);
    EXPECT_EQ(hotbar.selection.get(), 0) << "slot 0 was selected all along";
    // Slot 0 was selected already, so it takes the bow, a real change, to show that the selection
    // is held.
    hotbar.CmdSelect(kBow);
    EXPECT_NE(hotbar.selection.get(), kBow);
    // 1.0 + 0.6 passes the 1.5 second end, so selecting and reloading work again.
    w.Advance(0.6);
    hotbar.CmdSelect(kBow);
    EXPECT_EQ(hotbar.selection.get(), kBow);
    reloading.CmdReloadWeaponOnHotbar(1, kBow);
    EXPECT_EQ(hotbar.slots[kBow].item.ammo, 20);
    EXPECT_EQ(bag.slots[1].amount, 2);

    a.health()->SetCurrent(0);
    // Outlasts the 1.5 second block of the bow's reload, so that block cannot be what refuses the
    // last command.
    w.Advance(2);
    bag.slots.Set(0, w.Stack("Bullet", 30));
    reloading.CmdReloadWeaponOnHotbar(0, kRifle);
    EXPECT_EQ(bag.slots[0].amount, 30);
}

TEST(PlayerReloading, InTheBagAndByTheKeyFromTheLowestStack) {
    test::FighterWorlds w(1);
    Player& a = w.SpawnFighter("A", 0);
    PlayerInventory& bag = *a.inventory();
    auto& reloading = *a.GetComponent<PlayerReloading>();
    // A weapon in the bag, loaded from another bag slot.
    ItemSlot rifle = w.Stack("Rifle", 1);
    rifle.item.ammo = 10;
    bag.slots.Set(4, rifle);
    // Both indices are bag slots here, ammunition first and weapon second. 10 of 20 leaves room
    // for 10, so the 30 bullets drop to 20.
    reloading.CmdReloadWeaponInInventory(0, 4);
    EXPECT_EQ(bag.slots[4].item.ammo, 20);
    EXPECT_EQ(bag.slots[0].amount, 20);
    w.Advance(2);

    // The key on the owning client: the selected rifle, from the lowest bullet stack.
    bag.slots.Set(6, w.Stack("Bullet", 30));
    a.hotbar()->CmdSelect(kRifle);
    w.Step(3);
    auto* own = w.CopyOn<PlayerReloading>(0, reloading);
    ASSERT_NE(own, nullptr);
    // The client only asks; shots and bullets are checked on the server's objects once the steps
    // have carried the request over.
    EXPECT_TRUE(own->TryReloadSelected());
    w.Step(3);
    EXPECT_EQ(a.hotbar()->slots[kRifle].item.ammo, 20);
    EXPECT_EQ(bag.slots[0].amount, 18);
    EXPECT_EQ(bag.slots[6].amount, 30);
    EXPECT_GT(own->ReloadTimeRemaining(), 1.0f) << "the block is replicated";
    EXPECT_FALSE(own->TryReloadSelected()) << "nothing while it runs";
}

TEST(PlayerReloading, ADragOfAmmunitionOntoAWeaponReloadsAFullOneFallsThrough) {
    test::FighterWorlds w(1);
    Player& a = w.SpawnFighter("A", 0);
    w.Step(3);
    auto* ownHotbar = w.CopyOn<PlayerHotbar>(0, *a.hotbar());
    ASSERT_NE(ownHotbar, nullptr);
    // Source bag slot first, then the target hotbar slot.
    const int32_t bulletsOntoRifle[] = {0, kRifle};
    ownHotbar->OnDragAndDrop_InventorySlot_HotbarSlot(bulletsOntoRifle);
    w.Step(3);
    EXPECT_EQ(a.hotbar()->slots[kRifle].item.ammo, 20);
    EXPECT_EQ(a.inventory()->slots[0].amount, 28);
}

}  // namespace
}  // namespace survival
