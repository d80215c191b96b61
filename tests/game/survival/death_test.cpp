#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "tests/game/survival/survival_fixture.h"

namespace survival {
namespace {

const char* kCreature = R"({"components": [
    {"type": "NetworkIdentity"}, {"type": "Entity"},
    {"type": "Health", "onEmpty": ["OnDeathRespawn.OnDeath", "UseRigidbodyDuringDeath.OnDeath"]},
    {"type": "Hydration"}, {"type": "Combat"}, {"type": "BoxCollider", "size": [1, 1, 1]},
    {"type": "Rigidbody", "isKinematic": true},
    {"type": "OnDeathRespawn", "onDeathTimeElapsed": ["UseRigidbodyDuringDeath.OnDeathTimeElapsed"],
                               "onRespawn": ["UseRigidbodyDuringDeath.OnRespawn"]},
    {"type": "UseRigidbodyDuringDeath", "applyForce": 500}]})";

TEST(DeathBehaviours, RespawnCycleHidesAfterTheDeathTimeAndRestoresAfterTheRespawnTime) {
    test::ServerWorld s(test::ContentWith({{"Creature", kCreature}}));
    GameObject& creature = s.Spawn("Creature", {0, 5, 0});
    auto* identity = creature.GetComponent<NetworkIdentity>();
    auto* collider = creature.GetComponent<Collider>();
    s.world.Step(5);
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
    Ref<GameObject> crate = s.Spawn("Crate");
    s.world.Step(2);
    crate->GetComponent<Health>()->SetCurrent(0);
    EXPECT_TRUE(crate) << "deferred: still there during the dispatch";
    s.world.Step(1);
    EXPECT_FALSE(crate);
}

}  // namespace
}  // namespace survival
