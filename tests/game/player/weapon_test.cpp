/*
 * Fires weapons between fighters in a server world and checks what each shot costs its user and
 * whom it hurts. A test spawns fighters, uses a hotbar slot through the fixture or a hotbar
 * command, and reads health, ammunition and durability afterwards. Melee and hitscan results can
 * be read right after the command, but a projectile deals its damage on landing, so those tests
 * must step the world first. Time also has to be advanced between shots of the same fighter.
 */
#include <gtest/gtest.h>

#include "game/items/weapon_details.h"
#include "game/survival/combat.h"
#include "tests/game/player/weapon_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

// Hotbar slot indices, used both for commands and to index the slot list, so they must match the
// way the fixture fills the hotbar.
constexpr int32_t kSword = 0, kRifle = 1, kBow = 2, kWand = 3, kHands = 9;

Vec3 Chest(const Player& p) {
    return p.transform().position() + Vec3(0, 1, 0);
}

// Searches the server world anew on each call, so a result taken before a step can name
// projectiles that have landed since.
std::vector<Projectile*> Shots(test::FighterWorlds& w) {
    return w.server->FindObjectsOfType<Projectile>();
}

/// Steps until no projectile is left in the server world (or `seconds` have passed).
void FlyOut(test::FighterWorlds& w, double seconds = 1) {
    // The default of 1 second gives at most 50 steps. Running out of time is not reported, so a
    // test that needs the shot gone checks Shots itself.
    for (int i = 0; i < static_cast<int>(seconds / 0.02) && !Shots(w).empty(); ++i)
        w.Step(1);
}

TEST(Weapons, DamagePerKindAddsDefenseAndTheMinimumOfOne) {
    // The attacker's combat damage is its base 3 plus the selected weapon's damage.
    struct Case {
        const char* what;
        int32_t slot;
        int32_t selectedAtHit;  // projectile: the owner's selection when it lands
        int32_t defense;
        int32_t expected;
    };
    // The fourth case tells the two readings of damage apart: the arrow brings the bow's 20, but
    // the owner's 3 + 25 is read at the hit, with the sword selected. That makes 48 - 2 = 46,
    // where a bow still selected would give 41.
    const Case cases[] = {
        {"melee: 25 + (3 + 25)", kSword, kSword, 2, 53 - 2},
        {"hitscan: the weapon's 30 alone", kRifle, kRifle, 2, 30 - 2},
        {"projectile: 20 + (3 + 20)", kBow, kBow, 2, 43 - 2},
        {"projectile: the owner's damage at the hit", kBow, kSword, 2, 20 + 3 + 25 - 2},
        {"hitscan against a defense above the damage", kWand, kWand, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh worlds, so health, ammunition and cooldowns do not carry over from
        // the case before.
        test::FighterWorlds w(0);
        Player& a = w.SpawnFighter("A", -2);
        Player& b = w.SpawnFighter("B", -2, {0, 0, 4});
        b.combat()->baseDefense = c.defense;
        const int32_t before = b.health()->current();
        w.Fire(a, c.slot, Chest(b));
        // The switch has to fall between the shot and FlyOut, while the arrow is still in the air.
        if (c.selectedAtHit != c.slot) a.hotbar()->CmdSelect(c.selectedAtHit);
        // Melee and hitscan leave no projectile, so for them this returns without stepping.
        FlyOut(w);
        EXPECT_EQ(before - b.health()->current(), c.expected);
    }
}

TEST(Weapons, AmmunitionAndDurabilityPerShotAndHit) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    Player& b = w.SpawnFighter("B", -2, {0, 0, 4});
    PlayerHotbar& hotbar = *a.hotbar();
    // Returns a copy of the item as it is now. Changing the copy would not reach the hotbar, which
    // is why the edits below go through Set.
    auto slot = [&](int32_t i) { return hotbar.slots[static_cast<std::size_t>(i)].item; };

    w.Fire(a, kRifle, Chest(b));
    EXPECT_EQ(slot(kRifle).ammo, 17);
    EXPECT_EQ(slot(kRifle).durability, 49);
    w.Advance(0.2);
    hotbar.CmdUseItem(kRifle, {0, 1.5f, -10});  // a miss spends the shot too
    EXPECT_EQ(slot(kRifle).ammo, 16);
    EXPECT_EQ(slot(kRifle).durability, 48);

    // No required ammunition: never Empty, still wears.
    w.Advance(0.2);
    w.Fire(a, kWand, Chest(b));
    EXPECT_EQ(slot(kWand).ammo, 0);
    EXPECT_EQ(slot(kWand).durability, 49);
    w.Advance(0.2);
    EXPECT_EQ(ItemDefinitionsOf(*w.server).FindAs<UsableItem>("Wand")->CanUseHotbar(a, kWand, {}),
              Usability::Usable);

    // The last shot, then Empty.
    ItemSlot gun = hotbar.slots[kRifle];
    // One round left: the next shot takes it to 0, and the use after that must be refused.
    gun.item.ammo = 1;
    hotbar.slots.Set(kRifle, gun);
    w.Advance(0.2);
    w.Fire(a, kRifle, Chest(b));
    EXPECT_EQ(slot(kRifle).ammo, 0);
    w.Advance(0.2);
    const auto* rifle = ItemDefinitionsOf(*w.server).FindAs<UsableItem>("Rifle");
    EXPECT_EQ(rifle->CanUseHotbar(a, kRifle, Chest(b)), Usability::Empty);
    const int32_t health = b.health()->current();
    hotbar.CmdUseItem(kRifle, Chest(b));
    EXPECT_EQ(b.health()->current(), health);
    // Three shots were fired since 50, the last taking 48 to 47. The refused use at Empty wears
    // nothing.
    EXPECT_EQ(slot(kRifle).durability, 47);

    // Melee: a miss keeps durability; a hit at durability 1 leaves 0 and the sword is done.
    w.Fire(a, kSword, {0, 1, -10});
    EXPECT_EQ(slot(kSword).durability, 100);
    ItemSlot sword = hotbar.slots[kSword];
    sword.item.durability = 1;
    hotbar.slots.Set(kSword, sword);
    hotbar.CmdUseItem(kSword, Chest(b));
    EXPECT_EQ(slot(kSword).durability, 0);
    const int32_t afterHit = b.health()->current();
    hotbar.CmdUseItem(kSword, Chest(b));
    EXPECT_EQ(b.health()->current(), afterHit) << "a broken weapon is not used";
}

TEST(Weapons, BareHandsHitLogsTheSlotAndChangesNothing) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    Player& b = w.SpawnFighter("B", -2, {0, 0, 2});
    const auto before = test::Amounts(*a.hotbar());
    test::LogCapture log;
    w.Fire(a, kHands, Chest(b));
    // The hands do hurt the target, but there is no item in a slot to wear down: the use is logged
    // and the amounts stay as they were.
    EXPECT_TRUE(log.Contains("ignore slot: 9"));
    EXPECT_LT(b.health()->current(), 200);
    EXPECT_EQ(test::Amounts(*a.hotbar()), before);
}

TEST(Weapons, HitscanOutOfRangeOrOnANonEntityChildDealsNothingAProjectileFindsTheParent) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    // The dummy's collider sits on a child object without an entity of its own. Hitscan looks at
    // the object it hit, while a projectile goes up to the parent that has the Health.
    GameObject* dummy = w.server->Registry<SpawnableTemplates>().Instantiate(
        *w.server, "Dummy", {0, 0, 5}, quat::identity);
    ASSERT_TRUE(w.serverNet->Spawn(*dummy));
    Health& dummyHealth = *dummy->GetComponent<Health>();
    w.Step(2);
    w.Fire(a, kRifle, {0, 1, 5});
    EXPECT_EQ(dummyHealth.current(), 100) << "the ray's hit object is the child, no entity";
    // The round is spent although nothing was hurt.
    EXPECT_EQ(a.hotbar()->slots[kRifle].item.ammo, 17);

    w.Fire(a, kBow, {0, 1, 5});
    FlyOut(w);
    // The same 43 as against a fighter without defense, leaving 57.
    EXPECT_EQ(dummyHealth.current(), 100 - (20 + 3 + 20));

    Player& far = w.SpawnFighter("Far", -2, {0, 0, 40});  // beyond the rifle's 30 m
    w.Advance(0.2);
    w.Fire(a, kRifle, Chest(far));
    EXPECT_EQ(far.health()->current(), 200);
    EXPECT_EQ(a.hotbar()->slots[kRifle].item.ammo, 16);
}

TEST(Weapons, ReloadMakesEveryWeaponCoolDown) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    a.GetComponent<PlayerReloading>()->CmdReloadWeaponOnHotbar(0, kRifle);
    const ItemDefinitions& items = ItemDefinitionsOf(*w.server);
    // All three are asked about the rifle's slot, so the cooldown comes from the player's reload
    // and not from the item asked.
    for (const char* name : {"Sword", "Rifle", "Hands"})
        EXPECT_EQ(items.FindAs<UsableItem>(name)->CanUseHotbar(a, kRifle, {}), Usability::Cooldown)
            << name;
}

TEST(Projectile, HitsAMovingTargetStopsAtAWallAndNeverItsShooter) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    // A target crossing the line of flight: it is beside the line when the arrow leaves.
    Player& b = w.SpawnFighter("B", -2, {1.2f, 0, 6});
    w.Fire(a, kBow, {0, 1.2f, 6});
    ASSERT_EQ(Shots(w).size(), 1u);
    for (int i = 0; i < 50 && !Shots(w).empty(); ++i) {
        // The target moves 0.06 per step, 3 units a second, and needs 20 steps to cover the 1.2 to
        // the line of flight.
        b.transform().SetPosition(b.transform().position() + Vec3(-3 * 0.02f, 0, 0));
        w.Step(1);
    }
    EXPECT_TRUE(Shots(w).empty());
    // Proves the hit came after the target had moved: x falls below 1.0 on the fourth step, at
    // 0.96.
    EXPECT_LT(b.transform().position().x, 1.0f);
    EXPECT_EQ(b.health()->current(), 200 - 43);

    // A wall between: the arrow ends there and the target behind it is unhurt.
    b.transform().SetPosition({0, 0, 6});
    w.Place("Wall", {0, 1, 3});
    w.Advance(0.2);
    const int32_t health = b.health()->current();
    w.Fire(a, kBow, Chest(b));
    FlyOut(w);
    EXPECT_TRUE(Shots(w).empty());
    EXPECT_EQ(b.health()->current(), health);
    EXPECT_EQ(a.health()->current(), 200) << "its own shooter is never hit";
}

TEST(Projectile, AimAtTheMuzzleFliesAlongTheLookAndAGoneOwnerDealsNothing) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    Player& b = w.SpawnFighter("B", -2, {0.3f, 0, 5});
    a.hotbar()->CmdSelect(kBow);
    // The selected bow reaches the hand in a step. Without it there would be no muzzle to read.
    w.Step(1);
    auto* details = RangedWeaponItem::GetWeaponDetails(*a.equipment());
    ASSERT_NE(details, nullptr) << "the server holds the bow in the hand";
    const Vec3 muzzle = details->muzzleLocation()->position();
    // Aiming at the muzzle itself leaves a direction of zero length, so the shot must fall back on
    // the look direction, here +z.
    a.hotbar()->CmdUseItem(kBow, muzzle);
    ASSERT_EQ(Shots(w).size(), 1u);
    Projectile& shot = *Shots(w).front();
    EXPECT_EQ(shot.direction.get(), Vec3(0, 0, 1));
    w.Step(5);
    // Also guards the next line, since `shot` refers to an object that is gone once the arrow
    // lands.
    ASSERT_EQ(Shots(w).size(), 1u);
    EXPECT_GT(shot.transform().position().z, muzzle.z + 1);

    // The shooter leaves before the arrow lands: no damage, and the arrow is still gone.
    w.server->Destroy(a.gameObject());
    FlyOut(w);
    EXPECT_TRUE(Shots(w).empty());
    EXPECT_EQ(b.health()->current(), 200);
}

TEST(Projectile, OwnerAndDirectionReachTheClients) {
    test::FighterWorlds w(1);
    Player& a = w.SpawnFighter("A", 0);
    w.Fire(a, kBow, {0, 1.2f, 20});
    w.Step(2);
    ASSERT_EQ(Shots(w).size(), 1u);
    auto* copy = w.CopyOn<Projectile>(0, *Shots(w).front());
    ASSERT_NE(copy, nullptr);
    // The owner reference must resolve to the client's own copy of the player, not to the server's
    // object.
    EXPECT_EQ(copy->owner.get().Get(), &w.CopyOn<Player>(0, a)->gameObject());
    EXPECT_EQ(copy->direction.get(), Shots(w).front()->direction.get());
    EXPECT_GT(copy->transform().position().z, 0.8f);
}

}  // namespace
}  // namespace survival
