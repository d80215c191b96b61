// What the server allocates in steady state does not grow with the messages it relays or the
// objects whose observers it rebuilds: the same frames with ten times the calls or the objects
// allocate as often. Every allocation of this test program is counted.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/net/net_test_support.h"

// The replacements below pair malloc with free; GCC cannot see that they are one pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace survival::test {
namespace {

/// Allocations of the server's frames (the calls made in them included) once warm: four
/// players in range of each other, each making `calls` observer calls a frame, and `crates`
/// more objects, every observer rebuilt ten times a second.
long ServerAllocations(int calls, int crates) {
    NetHarness net(4);
    net.serverNet->visibilityRange = 50;
    net.serverNet->observerRebuildInterval = 0.1f;
    net.Step(3);
    std::vector<NetStats*> players;
    for (std::size_t i = 0; i < 4; ++i) {
        GameObject* player = net.server->Registry<SpawnableTemplates>().Instantiate(
            *net.server, "Player", {static_cast<float>(i), 0, 0}, quat::identity);
        EXPECT_TRUE(net.serverNet->SpawnPlayer(*player, *net.ConnectionOf(i)));
        players.push_back(player->GetComponent<NetStats>());
    }
    for (int i = 0; i < crates; ++i)
        net.SpawnOnServer("Crate", nullptr, {static_cast<float>(i % 40), 0, 5});
    long counted = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const long before = gAllocations.load();
        for (NetStats* player : players)
            for (int c = 0; c < calls; ++c)
                player->CallObservers<&NetStats::RpcHit>(c, Vec3(0, 0, 0), std::vector<int32_t>{},
                                                         nullptr);
        net.clock->Advance(0.02);
        net.server->Tick(0.02f);
        if (frame >= 100) counted += gAllocations.load() - before;
        for (auto& client : net.clients)
            client->Tick(0.02f);
    }
    // The calls did travel: another client ran them on its copy.
    const NetStats* copy = net.CopyOn<NetStats>(1, players[0]->gameObject());
    EXPECT_TRUE(copy && copy->received.size() == static_cast<std::size_t>(200 * calls));
    return counted;
}

TEST(NetworkAllocations, SteadyFramesAllocateAlikeForTenTimesTheCallsOrTheObjects) {
    const long base = ServerAllocations(2, 5);
    EXPECT_EQ(ServerAllocations(20, 5), base) << "relayed calls";
    EXPECT_EQ(ServerAllocations(2, 50), base) << "observer rebuilds";
}

}  // namespace
}  // namespace survival::test
