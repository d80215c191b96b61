/*
 * Checks that a client can follow a server monster from few messages, because both sides run an
 * agent towards the same destination. The tests move the monster on the server, compare it with
 * the client's copy, and measure traffic by resetting the network statistics at the start of a
 * window and reading them at its end. Copies are indexed from 0 while the statistics count the
 * same clients from 1.
 */
#include <gtest/gtest.h>

#include "tests/game/monsters/monster_fixture.h"

namespace survival {
namespace {

using test::MonsterWorlds;

// The second client's copy follows the server's chasing monster from destinations alone.
TEST(NetworkNavMeshAgent, AChasingMonsterStaysCloseOnASecondClientFromFewBytes) {
    MonsterWorlds w(2);
    Monster& monster = w.SpawnMonster({0, 0, 0});
    // The spots lie up to about 22 m from home, and the chase must not be given up on the way.
    monster.followDistance = 100;
    monster.attackRange = 0.1f;  // it only chases
    Player& hero = w.SpawnPlayer("Hero", -2, {7, 0, 0});
    w.Step(5);
    ASSERT_EQ(monster.target(), &hero);
    auto* copy = w.CopyOn<Monster>(1, monster);
    ASSERT_NE(copy, nullptr);
    // Drops the traffic of spawning and of the first steps, so that the chase alone is counted.
    w.network->ResetStats();
    float worst = 0;
    int frames = 0;
    // The player dodges to a new spot every second; the monster runs after it.
    const Vec3 spots[] = {{15, 0, 5}, {20, 0, -8}, {10, 0, -15}, {0, 0, -20}, {-10, 0, -10}};
    for (const Vec3& spot : spots) {
        hero.transform().SetPosition(spot);
        for (int i = 0; i < 50; ++i, ++frames) {
            w.Step(1);
            // Compared after every step, so a brief lag in the middle of a turn counts as much as
            // the final position.
            worst = std::max(worst, math::Distance(monster.transform().position(),
                                                   copy->transform().position()));
        }
    }
    const auto stats = w.network->Stats("server", 2);
    // Twelve bytes are three 4-byte floats. Five spots of 50 frames make 250 frames and 3000
    // bytes, so the chase has to stay below 750.
    const uint64_t positionPerFrame = uint64_t(frames) * 12;
    std::printf(
        "chase: %d frames, worst distance %.3f m, %llu bytes to the client (a position "
        "per frame: %llu)\n",
        frames, worst, static_cast<unsigned long long>(stats.bytesToClient),
        static_cast<unsigned long long>(positionPerFrame));
    // A monster that never moved would pass both limits below.
    EXPECT_GT(math::Distance(monster.startPosition(), monster.transform().position()), 10)
        << "it really ran";
    EXPECT_LT(worst, 0.5f);
    EXPECT_LT(stats.bytesToClient * 4, positionPerFrame);
}

TEST(NetworkNavMeshAgent, AWarpOnTheServerReachesTheClient) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    auto* copy = w.CopyOn<Monster>(0, monster);
    ASSERT_NE(copy, nullptr);
    w.Step(5);
    monster.agent()->Warp({20, 0, 20});
    // Two steps are far too short to walk the 28 m, so the copy can be there only if the jump
    // itself was sent.
    w.Step(2);
    EXPECT_GT(monster.transform().position().x, 19.9f);
    EXPECT_LT(math::Distance(copy->transform().position(), monster.transform().position()), 0.01f);
}

TEST(NetworkNavMeshAgent, OneStateForANewDestinationAndNoneWhileWalkingOrStanding) {
    MonsterWorlds w;
    Monster& monster = w.SpawnMonster({0, 0, 0});
    // Stops the monster's own decisions, so that the destination set below is the only one; its
    // agent still walks.
    monster.SetEnabled(false);
    w.Step(10);
    auto count = [&](int frames) { w.Step(frames); };
    w.network->ResetStats();
    count(50);
    const uint64_t standing = w.network->Stats("server", 1).bytesToClient;
    monster.agent()->SetDestination({10, 0, 0});
    w.network->ResetStats();
    w.Step(1);
    const uint64_t newDestination = w.network->Stats("server", 1).bytesToClient;
    w.network->ResetStats();
    count(50);
    const uint64_t walking = w.network->Stats("server", 1).bytesToClient;
    EXPECT_GT(newDestination, 30u) << "one state message";
    EXPECT_LT(walking, 30u) << "nothing while walking but the ping";
    EXPECT_LT(standing, 30u);
    auto* copy = w.CopyOn<Monster>(0, monster);
    // Time to finish the 10 m walk, so that the end points are compared rather than two positions
    // on the way.
    w.Advance(10);
    EXPECT_GT(monster.transform().position().x, 9.9f);
    EXPECT_LT(math::Distance(copy->transform().position(), monster.transform().position()), 0.1f)
        << "both agents end on their own projection of the same point";
}

}  // namespace
}  // namespace survival
