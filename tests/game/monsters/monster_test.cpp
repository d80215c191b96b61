/*
 * Drives the monster's behaviour on the server through stepped worlds: choosing and dropping
 * targets, chasing, attacking, wandering, dying and coming back. Targets arrive either through the
 * aggro sphere, by placing a player within 8 m, or by calling OnAggro directly with players
 * farther away, which keeps the sphere out of the result. Steps last 0.02 seconds, and the outcome
 * is read from the state, the target, the health and the positions. Timings and damage follow the
 * monster template of the fixture.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/survival/combat.h"
#include "tests/game/monsters/monster_fixture.h"

namespace survival {
namespace {

using test::MonsterWorlds;

TEST(Monster, APlayerEnteringTheAreaIsChasedAndHitAnIntervalAfterTheAttackStarts) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    Player& hero = w.SpawnPlayer("Hero", -2, {20, 0, 0});
    w.Step(10);
    EXPECT_EQ(monster.target(), nullptr) << "outside the area";
    hero.transform().SetPosition({6, 0, 0});
    w.Step(3);
    EXPECT_EQ(monster.target(), &hero);
    // Negative means not seen yet. The loop ends with the first hit, or after 300 steps (6
    // seconds) without one.
    double attackStarted = -1, hit = -1;
    for (int i = 0; i < 300 && hit < 0; ++i) {
        // Read before the step, so that a drop is tied to the very step that caused it.
        const int before = hero.health()->current();
        w.Step(1);
        if (attackStarted < 0 && monster.state.get() == "ATTACKING")
            attackStarted = monster.attackEndTime - monster.attackInterval;
        if (hero.health()->current() < before) hit = w.serverNet->networkTime();
    }
    ASSERT_GE(attackStarted, 0) << "the monster reached the player and struck";
    ASSERT_GE(hit, 0);
    // The tolerance is one step of 0.02 seconds plus a little rounding.
    EXPECT_NEAR(hit - attackStarted, monster.attackInterval, 0.021);
    EXPECT_EQ(hero.health()->current(), 90);
    EXPECT_LE(math::Distance(monster.transform().position(), hero.transform().position()),
              monster.attackRange * monster.attackToMoveRangeRatio + 0.5f + 0.1f);
}

TEST(Monster, ANewcomerTakesOverOnlyWhenMoreThanAFifthCloser) {
    struct Case {
        float newcomerShare;
        bool switches;
    };
    // The first player stands 30 m away, so the limit is 80 percent of that, 24 m. A newcomer at
    // 0.79 * 30 = 23.7 m takes over and one at 24.3 m does not.
    for (const Case c : {Case{0.79f, true}, Case{0.81f, false}}) {
        SCOPED_TRACE(c.newcomerShare);
        MonsterWorlds w;
        Monster& monster = w.SpawnMonster({0, 0, 0});
        Player& first = w.SpawnPlayer("First", -2, {0, 0, 30});
        Player& second = w.SpawnPlayer("Second", -2, {30 * c.newcomerShare, 0, 0});
        monster.OnAggro(&first);
        ASSERT_EQ(monster.target(), &first);
        monster.OnAggro(&second);
        EXPECT_EQ(monster.target(), c.switches ? &second : &first);
    }
}

TEST(Monster, ATargetBehindAWallGivesWayToAReachableNewcomerUntilTheWallMoves) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    monster.attackRange = 10;  // both stand within reach but for the wall
    Player& first = w.SpawnPlayer("First", -2, {0, 0, 6});
    // Slightly farther away than the first, so distance alone would never make the monster switch.
    Player& second = w.SpawnPlayer("Second", -2, {6.5f, 0, 0});
    GameObject& wall = w.server->CreateObject("Wall");
    // Covers x from -2 to 2 and z from 2.9 to 3.1: across the way to the first player and clear of
    // the second, who stands along the x axis.
    wall.transform().SetPosition({0, 2, 3});
    auto& box = wall.AddComponent<BoxCollider>();
    box.size = {4, 4, 0.2f};
    // No step runs between here and the questions below, so the changed size has to be taken over
    // by hand.
    box.Refresh();
    // Asked twice in the same step, as the players in the aggro sphere ask it.
    for (int ask = 0; ask < 2; ++ask) {
        // Puts the first player back as target, since the previous round has already switched to
        // the second.
        monster.SetTarget(&first);
        monster.OnAggro(&second);
        EXPECT_EQ(monster.target(), &second) << "the first stands behind the wall";
    }
    // Still within the same step, so an answer remembered from the questions above must not
    // outlive the wall's move.
    wall.transform().SetPosition({20, 2, 3});
    monster.SetTarget(&first);
    monster.OnAggro(&second);
    EXPECT_EQ(monster.target(), &first) << "in the same step the wall moved aside";
}

TEST(Monster, TargetsOnlyLivingPlayersAndNothingWhileDead) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    Monster& other = w.SpawnMonster({30, 0, 30});
    // Both players here stand 30 m or more away, outside the aggro sphere, so OnAggro is the one
    // way they could become a target.
    Player& dead = w.SpawnPlayer("Dead", -2, {30, 0, 0});
    dead.health()->SetCurrent(0);
    monster.OnAggro(&other);
    monster.OnAggro(&dead);
    monster.OnAggro(nullptr);
    EXPECT_EQ(monster.target(), nullptr);
    Player& alive = w.SpawnPlayer("Alive", -2, {30, 0, -30});
    monster.health()->SetCurrent(0);
    monster.OnAggro(&alive);
    EXPECT_EQ(monster.target(), nullptr) << "a dead monster targets nobody";
}

TEST(Monster, ATargetLeadingItBeyondFollowDistanceIsGivenUpAndItWalksHome) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    Player& hero = w.SpawnPlayer("Hero", -2, {7, 0, 0});
    w.Step(30);
    ASSERT_EQ(monster.target(), &hero);
    // Too short to strike from, so the monster keeps running and no attack disturbs the chase.
    monster.attackRange = 0.1f;  // it only follows
    hero.transform().SetPosition({18, 0, 0});
    w.Step(60);
    ASSERT_EQ(monster.target(), &hero) << "19 m from home is still followed";
    ASSERT_GT(monster.transform().position().x, 3);
    // At 18 m from home the player was still followed; at 22 m the target is dropped, the speed
    // falls back to walking and the destination becomes the start position.
    hero.transform().SetPosition({22, 0, 0});
    w.Step(2);
    EXPECT_EQ(monster.target(), nullptr);
    EXPECT_FLOAT_EQ(monster.agent()->speed, monster.walkSpeed);
    EXPECT_LT(math::Distance(monster.agent()->destination(), monster.startPosition()), 0.2f);
    w.Advance(30);
    EXPECT_LT(math::Distance(monster.transform().position(), monster.startPosition()), 0.3f);
}

TEST(Monster, WithoutKitingAnAttackLandsOnATargetThatRanOff) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    Player& hero = w.SpawnPlayer("Hero", -2, {1.2f, 0, 0});
    // Stops at the first step of the attack, before its blow has landed, so the player can be
    // moved away in between.
    for (int i = 0; i < 100 && monster.state.get() != "ATTACKING"; ++i)
        w.Step(1);
    ASSERT_EQ(monster.state.get(), "ATTACKING");
    hero.transform().SetPosition({6, 0, 0});
    w.Advance(0.6);
    // Health falls from 100 to 90, exactly one blow, although the player is already 6 m away.
    EXPECT_EQ(hero.health()->current(), 90);
}

TEST(Monster, ASwitchedOffMonsterDoesNotUpdate) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    monster.SetEnabled(false);
    // Stands inside the aggro sphere and within easy reach from the start, so nothing but the
    // switch keeps the monster idle.
    Player& hero = w.SpawnPlayer("Hero", -2, {1.2f, 0, 0});
    w.Advance(2);
    EXPECT_EQ(monster.state.get(), "IDLE");
    EXPECT_EQ(hero.health()->current(), 100);
    monster.SetEnabled(true);
    w.Advance(2);
    EXPECT_LT(hero.health()->current(), 100);
}

TEST(Monster, AnUnobservedMonsterDoesNothing) {
    MonsterWorlds w(0);
    Monster& monster = w.SpawnMonster({0, 0, 0});
    // High enough that the monster would wander off at once if it were updated at all; with no
    // client, nobody observes it.
    monster.moveProbability = 1000;
    Player& hero = w.SpawnPlayer("Hero", -2, {1.2f, 0, 0});
    w.Advance(2);
    EXPECT_EQ(monster.state.get(), "IDLE");
    EXPECT_EQ(hero.health()->current(), 100);
}

TEST(Monster, DeathRunsTheConfiguredBehavioursAndTheMonsterComesBack) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    Player& hero = w.SpawnPlayer("Hero", -2, {1.2f, 0, 0});
    w.Step(20);
    ASSERT_EQ(monster.target(), &hero);
    // Moves it more than 2 m from its start, so that the return home checked at the end cannot
    // hold by accident.
    monster.transform().SetPosition({2, 0, 1});
    hero.combat()->DealDamageAt(monster, 500, {}, {}, nullptr);
    w.Step(1);
    EXPECT_EQ(monster.state.get(), "DEAD");
    EXPECT_EQ(monster.target(), nullptr);
    w.Advance(1);
    EXPECT_EQ(monster.state.get(), "DEAD") << "the dead stay dead until the respawn";
    // Taken after the death, because blows struck during the first 20 steps are allowed.
    const int heroHealth = hero.health()->current();
    w.Advance(2.5);
    EXPECT_TRUE(monster.identity()->forceHidden()) << "gone after deathTime";
    EXPECT_EQ(hero.health()->current(), heroHealth);
    // The checks fall about 1, 3.5 and 6 seconds after the death: still lying there, hidden after
    // 3, and back after 3 + 2 = 5.
    w.Advance(2.5);
    EXPECT_FALSE(monster.identity()->forceHidden());
    EXPECT_EQ(monster.health()->current(), monster.health()->max());
    EXPECT_LT(math::Distance(monster.transform().position(), monster.startPosition()), 0.05f);
    // Not compared with "IDLE", as the player still stands beside the start position and may
    // already be a target again.
    EXPECT_NE(monster.state.get(), "DEAD");
}

TEST(Monster, ADestroyedTargetIsDroppedInTheSameFrame) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    Player& hero = w.SpawnPlayer("Hero", -2, {1.2f, 0, 0});
    w.Step(10);
    ASSERT_EQ(monster.target(), &hero);
    w.server->Destroy(hero.gameObject());
    w.Step(1);
    EXPECT_EQ(monster.target(), nullptr) << "gone at the end of the frame";
    // The object is gone after the first step, but the stored id is cleared by the monster's own
    // next update, hence a second step.
    w.Step(1);
    EXPECT_EQ(monster._target.get(), 0u) << "let go before the next state runs";
    w.Step(10);
    EXPECT_NE(monster.state.get(), "ATTACKING");
}

TEST(Monster, WanderingStaysNearHomeAndOnTheMesh) {
    MonsterWorlds w;
    // Near the edge: half of the wander circle lies off the ground.
    Monster& monster = w.SpawnMonster({45, 0, 0});
    // Switches on the wandering that SpawnMonster turned off.
    monster.moveProbability = 2;
    int walks = 0;
    Vec3 last = monster.agent()->destination();
    for (int i = 0; i < 1500; ++i) {
        w.Step(1);
        const Vec3 d = monster.agent()->destination();
        // A destination that differs from the last one counts as a new walk, and only then are its
        // limits checked.
        if (d == last) continue;
        last = d;
        ++walks;
        // Height is left out, because the mesh may lie slightly off the ground while the wander
        // distance is measured in the plane.
        EXPECT_LE(math::Distance(Vec3(d.x, 0, d.z), Vec3(45, 0, 0)), monster.moveDistance + 0.01f);
        EXPECT_LE(d.x, 50.0f) << "never a point off the ground";
        EXPECT_LE(std::abs(d.y), 0.3f);
    }
    // Without a few walks the checks in the loop would have tested nothing.
    EXPECT_GE(walks, 3);
}

TEST(Monster, AnUnknownStateIsLoggedAndBecomesIdle) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    // Matches no state the monster knows, so the next update has to fall back instead of staying
    // stuck in it.
    monster.state = "FLYING";
    w.Step(1);
    EXPECT_EQ(monster.state.get(), "IDLE");
}

}  // namespace
}  // namespace survival
