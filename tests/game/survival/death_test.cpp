/*
 * These tests drive health to zero, or call a death listener directly, and check what follows: a
 * timed hide and respawn, a deferred destruction, and random loot. Templates are JSON text turned
 * into content, a server world spawns from them, and the listeners named under onEmpty react once
 * the test sets Health to 0. Time moves only through Step and Advance, so expected moments are
 * sums of the advanced seconds. Destruction takes effect in a later step, which is why tests step
 * before they expect an object to be gone.
 */
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "game/items/item_drop.h"
#include "game/items/register_item_components.h"
#include "game/survival/drop_random_items_on_death.h"
#include "tests/game/survival/survival_fixture.h"

namespace survival {
namespace {

// The three event lists wire the cycle: emptied health starts both death behaviours, and
// OnDeathRespawn later tells UseRigidbodyDuringDeath when the death time is over and when the
// respawn happens. The body starts kinematic, so a fall can come only from the death behaviour
// switching it.
const char* kCreature = R"({"components": [
    {"type": "NetworkIdentity"}, {"type": "Entity"},
    {"type": "Health", "onEmpty": ["OnDeathRespawn.OnDeath", "UseRigidbodyDuringDeath.OnDeath"]},
    {"type": "Hydration"}, {"type": "Combat"}, {"type": "BoxCollider", "size": [1, 1, 1]},
    {"type": "Rigidbody", "isKinematic": true},
    {"type": "OnDeathRespawn", "onDeathTimeElapsed": ["UseRigidbodyDuringDeath.OnDeathTimeElapsed"],
                               "onRespawn": ["UseRigidbodyDuringDeath.OnRespawn"]},
    {"type": "UseRigidbodyDuringDeath", "applyForce": 500}]})";

// The template sets neither delay, so the test runs on the defaults of 30 s until hiding and 10 s
// more until the respawn. Each edge is probed from both sides: 1.0 + 28.96 = 29.96 s is still
// visible and 30.02 s is hidden, then 39.92 s is still hidden and 40.04 s is back.
TEST(DeathBehaviours, RespawnCycleHidesAfterTheDeathTimeAndRestoresAfterTheRespawnTime) {
    test::ServerWorld s(test::ContentWith({{"Creature", kCreature}}));
    GameObject& creature = s.Spawn("Creature", {0, 5, 0});
    auto* identity = creature.GetComponent<NetworkIdentity>();
    auto* collider = creature.GetComponent<Collider>();
    s.world.Step(5);
    // A value below the maximum makes the later check for 100 prove that the respawn refills
    // hydration as well as health.
    creature.GetComponent<Hydration>()->SetCurrent(40);
    creature.GetComponent<Health>()->SetCurrent(0);  // dies at t

    s.world.Advance(1.0);
    EXPECT_LT(creature.transform().position().y, 5.0f) << "the body falls under physics";
    s.world.Advance(28.96);  // just before t + 30
    EXPECT_FALSE(identity->forceHidden());
    EXPECT_TRUE(collider->enabled());
    s.world.Advance(0.06);
    EXPECT_TRUE(identity->forceHidden());
    EXPECT_FALSE(collider->enabled());
    // Taken after hiding, because the body has been falling until then with nothing beneath it. If
    // it stayed dynamic, the next 9.9 s would move it far more than the 1e-4 tolerance.
    const Vec3 lying = creature.transform().position();
    s.world.Advance(9.9);
    EXPECT_TRUE(identity->forceHidden());
    EXPECT_EQ(creature.GetComponent<Health>()->current(), 0);
    EXPECT_NEAR(creature.transform().position().y, lying.y, 1e-4f)
        << "kinematic again: stays where it lay";
    s.world.Advance(0.12);
    EXPECT_FALSE(identity->forceHidden());
    EXPECT_TRUE(collider->enabled());
    EXPECT_EQ(creature.GetComponent<Health>()->current(), 100);
    EXPECT_EQ(creature.GetComponent<Hydration>()->current(), 100);
    EXPECT_NEAR(creature.transform().position().y, 5.0f, 1e-5f) << "back where it was created";
}

TEST(DeathBehaviours, DestroyOnDeathRemovesTheObjectAfterTheFrame) {
    test::ServerWorld s(test::ContentWith({{"Crate", R"({"components": [
        {"type": "NetworkIdentity"}, {"type": "Harvestable"},
        {"type": "Health", "onEmpty": ["OnDeathDestroy.OnDeath"]}, {"type": "OnDeathDestroy"}]})"}}));
    // Held as a Ref because it turns false once the object is destroyed, which a plain reference
    // could not report.
    Ref<GameObject> crate = s.Spawn("Crate");
    s.world.Step(2);
    crate->GetComponent<Health>()->SetCurrent(0);
    EXPECT_TRUE(crate) << "deferred: still there during the dispatch";
    s.world.Step(1);
    EXPECT_FALSE(crate);
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

// Builds the crate and its two possible drops. Both onEmpty and chances are pasted into the
// template unquoted, so they must be complete JSON arrays. A fixed seed makes the draws repeatable
// from run to run.
std::shared_ptr<Content> LootContent(const std::string& onEmpty, const std::string& chances,
                                     uint32_t seed) {
    ComponentRegistry registry = test::SurvivalRegistry();
    // Must come before ContentWith, which parses the templates against this registry; the Stone
    // and Gem templates use ItemDrop.
    RegisterItemComponents(registry);
    return test::ContentWith(
        {{"Crate", R"({"components": [{"type": "NetworkIdentity"}, {"type": "Harvestable"},
             {"type": "Health", "onEmpty": )" +
                       onEmpty + R"(}, {"type": "OnDeathDestroy"},
             {"type": "DropRandomItemsOnDeath", "seed": )" +
                       std::to_string(seed) + R"(, "dropChances": )" + chances + "}]}"},
         {"Stone",
          R"({"components": [{"type": "NetworkIdentity"}, {"type": "ItemDrop", "amount": 3}]})"},
         {"Gem", R"({"components": [{"type": "NetworkIdentity"}, {"type": "ItemDrop"}]})"}},
        std::move(registry));
}

// Skips objects already marked for destruction, since they can remain in the world until a later
// step. The conditional covers the whole && expression, so an object adds 1 only if both tests
// hold.
int CountDrops(World& world, const char* name) {
    int count = 0;
    world.ForEachObject(
        [&](GameObject& o) { count += o.name() == name && !o.isBeingDestroyed() ? 1 : 0; });
    return count;
}

// With OnDeathDestroy listed first, the crate is already marked for destruction when the loot
// listener runs. The drop must still appear, and it must survive the crate's removal in the
// following steps.
TEST(DeathBehaviours, DropsOutliveADestroyOnDeathInEitherListenerOrder) {
    for (const char* order : {R"(["DropRandomItemsOnDeath.OnDeath", "OnDeathDestroy.OnDeath"])",
                              R"(["OnDeathDestroy.OnDeath", "DropRandomItemsOnDeath.OnDeath"])"}) {
        SCOPED_TRACE(order);
        test::ServerWorld s(LootContent(
            order, R"([{"drop": "Stone", "probability": 1}, {"drop": "Gem", "probability": 0}])",
            7));
        Ref<GameObject> crate = s.Spawn("Crate", {3, 0, 3});
        s.world.Step(2);
        crate->GetComponent<Health>()->SetCurrent(0);
        s.world.Step(2);
        EXPECT_FALSE(crate);
        EXPECT_EQ(CountDrops(s.world, "Stone"), 1) << "probability 1 always drops";
        EXPECT_EQ(CountDrops(s.world, "Gem"), 0) << "probability 0 practically never";
        GameObject* stone = s.world.FindByName("Stone");
        ASSERT_NE(stone, nullptr);
        EXPECT_NE(stone->GetComponent<NetworkIdentity>()->netId(), 0u) << "spawned on the network";
        EXPECT_EQ(stone->GetComponent<ItemDrop>()->amount.get(), 3);
    }
}

// Two separate draws at 0.5 give both items in 0.5 * 0.5 = 0.25 of deaths and neither in another
// 0.25. One draw shared by both entries would push each share to about 0.5, and picking a single
// item per death would make "both" 0. With 400 deaths the tolerance of 0.07 accepts 72 to 128
// hits.
TEST(DeathBehaviours, LootEntriesAreDrawnIndependently) {
    int both = 0, none = 0, deaths = 400;
    test::ServerWorld s(LootContent(
        R"(["DropRandomItemsOnDeath.OnDeath"])",
        R"([{"drop": "Stone", "probability": 0.5}, {"drop": "Gem", "probability": 0.5}])", 99));
    GameObject& crate = s.Spawn("Crate");
    auto* loot = crate.GetComponent<DropRandomItemsOnDeath>();
    for (int i = 0; i < deaths; ++i) {
        // Drops pile up because nothing removes them, so a drop is recognised by its count growing
        // across the call.
        const int stones = CountDrops(s.world, "Stone"), gems = CountDrops(s.world, "Gem");
        // Called directly rather than through Health, so the same crate can "die" 400 times
        // without a respawn.
        loot->OnDeath();
        const bool stone = CountDrops(s.world, "Stone") > stones,
                   gem = CountDrops(s.world, "Gem") > gems;
        both += stone && gem;
        none += !stone && !gem;
    }
    EXPECT_NEAR(both / double(deaths), 0.25, 0.07);
    EXPECT_NEAR(none / double(deaths), 0.25, 0.07);
}

}  // namespace
}  // namespace survival
