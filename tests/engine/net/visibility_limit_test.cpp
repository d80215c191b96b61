// The limit of objects a connection observes: the nearest win, the set never passes the limit,
// and a seen object gives way only to one clearly nearer.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/net/net_test_support.h"

namespace survival::test {
namespace {

/// What client 0 sees of `crates`, as a string of 1 (seen) and 0.
std::string Seen(const NetHarness& net, const std::vector<GameObject*>& crates) {
    std::string seen;
    for (const GameObject* crate : crates)
        seen += net.CopyOn<NetStats>(0, *crate) ? '1' : '0';
    return seen;
}

struct LimitedWorld {
    explicit LimitedWorld(float range, float rebuildInterval = 0.1f) {
        net.serverNet->visibilityRange = range;
        net.serverNet->visibilityHysteresis = 0.2f;
        net.serverNet->maxObserved = 3;
        net.serverNet->observerRebuildInterval = rebuildInterval;
        net.Step(3);
        for (float x : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
            crates.push_back(&net.SpawnOnServer("Crate", nullptr, {x, 0, 0}));
        player = net.server->Registry<SpawnableTemplates>().Instantiate(*net.server, "Player",
                                                                        {0, 0, 0}, quat::identity);
        EXPECT_TRUE(net.serverNet->SpawnPlayer(*player, *net.ConnectionOf(0)));
    }
    /// Runs frames and checks that the client never sees more than the limit of others.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            net.Step(1);
            const std::string seen = Seen(net, crates);
            ASSERT_LE(std::count(seen.begin(), seen.end(), '1'), 3) << "frame " << i;
        }
    }
    NetHarness net{1};
    std::vector<GameObject*> crates;
    GameObject* player = nullptr;
};

TEST(VisibilityLimit, TheNearestObjectsWinAndTheSetTradesOnlyForClearlyNearerOnes) {
    for (float range : {0.0f, 50.0f}) {
        SCOPED_TRACE(range);
        LimitedWorld world(range);
        world.Step(10);
        EXPECT_NE(world.net.CopyOn<NetStats>(0, *world.player), nullptr);  // its own is extra
        EXPECT_EQ(Seen(world.net, world.crates), "111000");
        struct Case {
            std::size_t crate;
            float x;
            const char* seen;
        };
        // Crate 4 comes nearer than the farthest seen (3 m), but not by the margin: nothing
        // changes; then clearly nearer: it takes that place. Crate 6 walks in next to the
        // player: the farthest seen, crate 4, goes. A seen crate walking far away makes room
        // for the next nearest.
        for (const Case c : {Case{3, 2.7f, "111000"}, Case{3, 2.4f, "110100"},
                             Case{5, 0.5f, "110001"}, Case{1, 40.0f, "100101"}}) {
            world.crates[c.crate]->transform().SetPosition({c.x, 0, 0});
            world.Step(15);
            EXPECT_EQ(Seen(world.net, world.crates), c.seen)
                << "crate " << c.crate << " at " << c.x;
        }
    }
}

TEST(VisibilityLimit, ANewPlayerSeesTheNearestAtOnceAndDestroyedOnesMakeRoom) {
    LimitedWorld world(10, 100);  // no scheduled rebuild within this test
    world.Step(2);
    EXPECT_EQ(Seen(world.net, world.crates), "111000");
    world.net.serverNet->Destroy(*world.crates[0]);
    world.crates.erase(world.crates.begin());
    world.net.serverNet->RebuildAllObservers();
    world.Step(2);
    EXPECT_EQ(Seen(world.net, world.crates), "11100");
}

}  // namespace
}  // namespace survival::test
