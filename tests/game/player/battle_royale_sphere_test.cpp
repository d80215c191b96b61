/*
 * Tests a circular zone that shrinks over time and hurts players outside it. Zones are built from
 * JSON templates, placed in server or client worlds and moved through simulated time; the tests
 * then read the zone's radius and the players' health. The last two tests take away the collider
 * or the server and expect a logged warning and no effect.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/survival/battle_royale_sphere.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

// Radius 1 at scale 10 gives a world radius of 10, which the tests below rely on. The collider is
// a disabled trigger, yet the zone still takes its radius from it.
std::shared_ptr<Content> ZoneContent(float shrinkSpeed) {
    return test::PlayerTestContent({{"Zone", R"({"scale": [10, 10, 10], "components": [
            {"type": "SphereCollider", "radius": 1, "isTrigger": true, "enabled": false},
            {"type": "BattleRoyaleSphere", "shrinkSpeed": )" +
                                                 std::to_string(shrinkSpeed) + "}]}"}});
}

TEST(BattleRoyaleSphere, WorldRadiusIsTheColliderRadiusTimesTheLargestScale) {
    // Only the largest axis counts: radius 2 with scale {2, 5, 3} gives 2 * 5 = 10.
    struct Case {
        float radius;
        Vec3 scale;
        float world;
    } cases[] = {
        {1, {10, 10, 10}, 10}, {1, {2, 5, 3}, 5}, {2, {2, 5, 3}, 10}, {0.5f, {1, 1, 4}, 2}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(BattleRoyaleSphere::CalculateWorldSpaceRadius(c.radius, c.scale), c.world);
}

TEST(BattleRoyaleSphere, ShrinksExponentiallyOnTheServerOnly) {
    test::PlayerWorlds w(1, false, ZoneContent(0.01f));
    // Both worlds get their zone from the same template, so a later difference in radius comes
    // from where the zone runs.
    auto place = [&](World& world) -> BattleRoyaleSphere& {
        return *Instantiate(world, *w.content_->templates().Find("Zone"), &w.content_->templates(),
                            {0, 0, 0}, quat::identity)
                    .GetComponent<BattleRoyaleSphere>();
    };
    BattleRoyaleSphere& zone = place(*w.server);
    BattleRoyaleSphere& clientZone = place(*w.clients[0]);
    EXPECT_FLOAT_EQ(zone.worldRadius(), 10);
    w.Advance(10);
    // Ten seconds at speed 0.01 leave a factor of exp(-0.1), about 0.905, so the radius is near
    // 9.05. The tolerance allows for shrinking in frame steps.
    EXPECT_NEAR(zone.worldRadius(), 10 * std::exp(-0.1f), 0.01f);
    EXPECT_FLOAT_EQ(clientZone.worldRadius(), 10) << "no server in the client's world";
}

TEST(BattleRoyaleSphere, TicksEverySecondAgainstPlayersOutsideTheBoundary) {
    // Shrink speed 0 holds the boundary at 10, so the distances 5, 10, 12 and 12 keep their
    // meaning for the whole test.
    test::PlayerWorlds w(0, false, ZoneContent(0));
    Player& inside = w.SpawnPlayer("Inside", -2, {5, 0, 0});
    Player& edge = w.SpawnPlayer("Edge", -2, {0, 0, 10});
    Player& outside = w.SpawnPlayer("Outside", -2, {12, 0, 0});
    Player& tank = w.SpawnPlayer("Tank", -2, {0, 0, -12}, "Tank");
    // More than one tick's damage of 100 is needed here: 150 falls to 50 and then to 0, which
    // makes the second tick visible.
    ASSERT_EQ(tank.health()->current(), 150);
    w.Place("Zone", {0, 0, 0});
    w.Step(1);  // the zone's first server frame

    // The waits of 0.96 and 0.06 seconds put one check on each side of the 1-second mark. The
    // further second then brings exactly one more tick.
    w.Advance(0.96);
    EXPECT_EQ(outside.health()->current(), 100) << "no tick before 1 s";
    w.Advance(0.06);
    EXPECT_EQ(outside.health()->current(), 0) << "100 health outside dies at the first tick";
    EXPECT_EQ(tank.health()->current(), 50);
    EXPECT_EQ(edge.health()->current(), 100) << "exactly on the boundary is safe";
    EXPECT_EQ(inside.health()->current(), 100);
    w.Advance(1);
    EXPECT_EQ(tank.health()->current(), 0);
    EXPECT_EQ(outside.health()->current(), 0) << "a dead player stays at 0";
}

TEST(BattleRoyaleSphere, AZoneWithoutASphereColliderWarnsOnceAndHurtsNobody) {
    test::PlayerWorlds w(0, false, test::PlayerTestContent({{"Zone", R"({"components": [
            {"type": "BattleRoyaleSphere", "shrinkSpeed": 0.01}]})"}}));
    Player& near = w.SpawnPlayer("Near", -2, {1, 0, 0});
    Player& far = w.SpawnPlayer("Far", -2, {50, 0, 0});
    test::LogCapture log;
    w.Place("Zone", {0, 0, 0});
    w.Step(1);
    // Long enough for three ticks, so a count of 1 shows that the warning is not repeated with
    // each of them.
    w.Advance(3.1);
    EXPECT_EQ(log.Count("has no SphereCollider: it deals no damage"), 1);
    EXPECT_EQ(near.health()->current(), 100);
    EXPECT_EQ(far.health()->current(), 100);
}

TEST(BattleRoyaleSphere, DamageTickWithoutAServerWarnsAndDoesNothing) {
    auto content = ZoneContent(0.01f);
    test::TestWorld world(content);
    auto& zone = *Instantiate(world, *content->templates().Find("Zone"), &content->templates(),
                              {0, 0, 0}, quat::identity)
                      .GetComponent<BattleRoyaleSphere>();
    test::LogCapture log;
    // Called directly, so the test does not depend on a timer. The 50 steps that follow use a
    // nonzero shrink speed, yet the radius must stay at 10 without a server.
    zone.DamageTick();
    world.Step(50);
    EXPECT_TRUE(log.Contains("DamageTick called while no server is active"));
    EXPECT_FLOAT_EQ(zone.worldRadius(), 10);
}

}  // namespace
}  // namespace survival
