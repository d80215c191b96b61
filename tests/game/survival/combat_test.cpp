/*
 * Sends hits through Combat::DealDamageAt and checks health, events and combat times on the
 * server, then what a connected client gets to see. Attacker and victim come from the same
 * template, which has a head with a damage multiplier of its own. The first two tests need only a
 * server world. The last one joins a client over an in-memory network and ticks both worlds in
 * turn, so each change on the server needs some frames before the client's copy is checked.
 */
#include <gtest/gtest.h>

#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "tests/game/survival/survival_fixture.h"

namespace survival {
namespace {

// The head is a child object with its own collider and DamageArea, so whether a hit is scaled
// depends on the collider passed to DealDamageAt.
const char* kFighter = R"({"components": [
    {"type": "NetworkIdentity"}, {"type": "Entity"}, {"type": "Health"}, {"type": "Combat"},
    {"type": "CapsuleCollider"}],
  "children": [{"name": "Head", "components": [{"type": "SphereCollider"}, {"type": "DamageArea", "multiplier": 2.5}]}]})";

TEST(Combat, DamageTable) {
    struct Case {
        int amount;
        float multiplier;
        int defense, health;
        int dealt, healthAfter;
    };
    // The scaled amount loses the defense and is then raised to at least 1: 10 x 2.5 = 25, less 5,
    // gives 20, while 3 - 50 is negative and gives 1. Halves round to the even neighbour, which is
    // why 2.5 goes down and 7.5 goes up; rounding halves up would give 3 for the first.
    const Case cases[] = {
        {10, 2.5f, 5, 100, 20, 80},  // scaled 25
        {3, 1, 50, 100, 1, 99},      // never below 1
        {5, 0.5f, 0, 100, 2, 98},    // 2.5 rounds to 2
        {5, 1.5f, 0, 100, 8, 92},    // 7.5 rounds to 8
        {30, 1, 10, 4, 20, 0},       // overkill: stored 0, the event gets all 20
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " x" << c.multiplier << " - " << c.defense);
        // A new world for each row, so health, listeners and combat times start fresh.
        test::ServerWorld s(test::ContentWith({{"Fighter", kFighter}}));
        GameObject& attacker = s.Spawn("Fighter");
        GameObject& victim = s.Spawn("Fighter", {2, 0, 0});
        auto* victimCombat = victim.GetComponent<Combat>();
        victimCombat->baseDefense = c.defense;
        victim.GetComponent<Health>()->SetCurrent(c.health);
        Collider* head = victim.transform().Find("Head")->gameObject().GetComponent<Collider>();
        // Replaces the 2.5 from the template with the row's own factor.
        head->gameObject().GetComponent<DamageArea>()->multiplier = c.multiplier;
        std::vector<std::pair<Entity*, int>> events;
        victimCombat->onServerReceivedDamage.AddListener(
            [&](Entity* a, int d) { events.emplace_back(a, d); });
        // Counts how often health runs out, so a death reported twice would fail as well as one
        // not reported.
        int deaths = 0;
        victim.GetComponent<Health>()->onEmpty.AddListener([&] { ++deaths; });
        // Moves the network time away from 0; otherwise the time checks below could not tell a
        // written value from the initial one.
        s.world.Step(5);
        attacker.GetComponent<Combat>()->DealDamageAt(*victim.GetComponent<Entity>(), c.amount, {},
                                                      {}, head);
        EXPECT_EQ(victim.GetComponent<Health>()->current(), c.healthAfter);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, attacker.GetComponent<Entity>());
        // Damage is reported before it is cut to the health left: in the last row 30 - 10 = 20 is
        // reported although the victim had only 4.
        EXPECT_EQ(events[0].second, c.dealt);
        EXPECT_EQ(deaths, c.healthAfter == 0 ? 1 : 0);
        // No step lies between the hit and this line, so both combat times must equal the current
        // time exactly.
        const double now = s.server.networkTime();
        EXPECT_DOUBLE_EQ(attacker.GetComponent<Combat>()->lastCombatTime.get(), now);
        EXPECT_DOUBLE_EQ(victimCombat->lastCombatTime.get(), now);
    }
}

TEST(Combat, TheDeadTakeNoDamageAndNobodysCombatTimeMoves) {
    test::ServerWorld s(test::ContentWith({{"Fighter", kFighter}}));
    GameObject& attacker = s.Spawn("Fighter");
    GameObject& victim = s.Spawn("Fighter");
    // The victim is dead before the hit, so the damage has to be refused and not merely clamped at
    // 0.
    victim.GetComponent<Health>()->SetCurrent(0);
    int events = 0;
    victim.GetComponent<Combat>()->onServerReceivedDamage.AddListener(
        [&](Entity*, int) { ++events; });
    // With the clock past 0, a combat time that is still 0 proves that the hit did not write it.
    s.world.Step(10);
    attacker.GetComponent<Combat>()->DealDamageAt(*victim.GetComponent<Entity>(), 50, {}, {},
                                                  nullptr);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(victim.GetComponent<Health>()->current(), 0);
    EXPECT_DOUBLE_EQ(attacker.GetComponent<Combat>()->lastCombatTime.get(), 0);
    EXPECT_DOUBLE_EQ(victim.GetComponent<Combat>()->lastCombatTime.get(), 0);
}

TEST(Combat, DamageOnTheServerReachesTheClientAsHealthAndOneHitWithItsArguments) {
    auto content = test::ContentWith({{"Fighter", kFighter}, {"Spark", R"({"components": []})"}});
    auto network = std::make_shared<MemoryNetwork>();
    test::ServerWorld s(content, network->Listen("server"));
    test::TestWorld clientWorld(content);
    // The client needs the templates under the same names to build its own copies of what the
    // server spawns.
    for (const auto& name : content->templates().names())
        clientWorld.Registry<SpawnableTemplates>().Register(name, content->templates());
    auto& client = clientWorld.AddSystem<NetworkClient>(clientWorld);
    ASSERT_TRUE(client.Connect(network->Connect("server")));
    // Nothing ticks between Connect and this line, so the listener is in place before the first
    // step.
    client.onConnected.AddListener([&] { client.Ready(); });
    // The server ticks first, so what it sends in a frame can be read by the client in that same
    // frame.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            s.world.Tick(0.02f);
            clientWorld.Tick(0.02f);
        }
    };
    GameObject& attacker = s.Spawn("Fighter");
    GameObject& victim = s.Spawn("Fighter", {4, 0, 0});
    victim.GetComponent<Combat>()->onDamageEffect = "Spark";
    // 20 frames of 0.02 s give the connection and both spawns 0.4 s to complete.
    step(20);
    const uint32_t victimId = victim.GetComponent<NetworkIdentity>()->netId();
    // The net id is shared by both sides and so leads from the server's victim to the client's
    // copy.
    NetworkIdentity* copy = client.FindSpawned(victimId);
    ASSERT_NE(copy, nullptr);
    // The spark is looked for in the client's world, so the copy gets the effect name too.
    copy->GetComponent<Combat>()->onDamageEffect = "Spark";
    std::vector<int> hits;
    copy->GetComponent<Combat>()->onClientReceivedDamage.AddListener(
        [&](int amount) { hits.push_back(amount); });

    // Without a collider the amount is not scaled: 15 off 100 leaves the 85 seen on the client,
    // and the client's event carries the same 15.
    attacker.GetComponent<Combat>()->DealDamageAt(*victim.GetComponent<Entity>(), 15,
                                                  {4, 1.5f, 0.5f}, {0, 0, 1}, nullptr);
    step(5);
    EXPECT_EQ(copy->GetComponent<Health>()->current(), 85);
    EXPECT_EQ(hits, std::vector<int>{15});
    GameObject* spark = clientWorld.FindByName("Spark");
    ASSERT_NE(spark, nullptr) << "the hit effect appears at the hit point";
    EXPECT_NEAR(spark->transform().position().y, 1.5f, 1e-5f);
    EXPECT_NEAR(spark->transform().position().z, 0.5f, 1e-5f);
    EXPECT_NEAR(spark->transform().forward().z, -1.0f, 1e-5f)
        << "looking along the reversed normal";

    // The client first learns of the death, then the second hit is made. `hits` still holds the
    // earlier entry, so a size of 1 means that nothing was added.
    victim.GetComponent<Health>()->SetCurrent(0);
    step(5);
    attacker.GetComponent<Combat>()->DealDamageAt(*victim.GetComponent<Entity>(), 15, {}, {},
                                                  nullptr);
    step(5);
    EXPECT_EQ(hits.size(), 1u) << "no observer call for a dead victim";
}

}  // namespace
}  // namespace survival
