/*
 * These tests pin down how the energies (health, hydration, endurance, temperature) change with
 * each one-second recovery tick, and how they clamp, spill into one another and react to movement
 * or heat. A test spawns an object, sets its values, advances whole seconds and compares the
 * results with hand-computed sums. Health has a double role: it is an energy that others can spill
 * into, and while it is at 0 recovery stops for the whole object. Setup order matters where a
 * listener counts events, since it must be attached after the starting values are set.
 */
#include <gtest/gtest.h>

#include "tests/game/survival/survival_fixture.h"

namespace survival {
namespace {

// spawnFull is off for both energies because the tests choose the starting values themselves.
const char* kSpiller = R"({"components": [
    {"type": "NetworkIdentity"},
    {"type": "Health", "spawnFull": false},
    {"type": "Hydration", "spawnFull": false}]})";

// Health has no recovery of its own here, so a change in it comes from the spill. For "deficit
// passes on", 3 - 5 = -2: hydration stops at 0, health pays 2 and goes from 50 to 48, and onEmpty
// fires once. For "excess passes on", 99 + 5 = 104: hydration stops at 100 and health gains 4,
// from 10 to 14. The first row starts at 0, so there is no transition and no event.
TEST(Energy, RecoveryTicksSpillIntoTheTargetAndFireOnEmptyOncePerTransition) {
    struct Case {
        const char* name;
        int value, perTick, max;
        const char* underflow;
        const char* overflow;
        int health;
        int expectedValue, expectedHealth, emptyEvents;
    };
    const Case cases[] = {
        {"empty stays empty, health pays", 0, -1, 100, "Health", "", 50, 0, 49, 0},
        {"deficit passes on", 3, -5, 100, "Health", "", 50, 0, 48, 1},
        {"excess passes on", 99, 5, 100, "", "Health", 10, 100, 14, 0},
        {"no target: excess lost", 99, 5, 100, "", "", 10, 100, 10, 0},
        {"no target: deficit lost", 3, -5, 100, "", "", 50, 0, 50, 1},
        {"plain tick", 50, -1, 100, "Health", "Health", 50, 49, 50, 0},
        {"dead: nothing recovers", 50, -1, 100, "Health", "", 0, 50, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ServerWorld s(test::ContentWith({{"Spiller", kSpiller}}));
        GameObject& object = s.Spawn("Spiller");
        auto* health = object.GetComponent<Health>();
        auto* hydration = object.GetComponent<Hydration>();
        hydration->baseRecoveryPerTick = c.perTick;
        // The maximum is set before the current value, because SetCurrent clamps to it.
        hydration->baseHydration = c.max;
        hydration->underflowInto = c.underflow;
        hydration->overflowInto = c.overflow;
        health->SetCurrent(c.health);
        hydration->SetCurrent(c.value);
        int empties = 0;
        // Attached after SetCurrent so that starting a row at 0 cannot be counted as an emptying
        // during the tick.
        hydration->onEmpty.AddListener([&] { ++empties; });
        s.world.Advance(1.0);  // one recovery tick
        EXPECT_EQ(hydration->current(), c.expectedValue);
        EXPECT_EQ(health->current(), c.expectedHealth);
        EXPECT_EQ(empties, c.emptyEvents);
    }
}

// Hydration is already at 0 and loses 1 per tick, so health goes 3, 2, 1, 0 in three seconds and
// dies once. The following five seconds give health a recovery of 2, yet neither the value nor the
// death count moves. Only a direct SetCurrent ends that state, after which 5 + 2 - 1 = 6.
TEST(Energy, ThirstDrainsHealthUntilDeathThenNothingRecoversUntilHealed) {
    test::ServerWorld s(test::ContentWith({{"Spiller", kSpiller}}));
    GameObject& object = s.Spawn("Spiller");
    auto* health = object.GetComponent<Health>();
    auto* hydration = object.GetComponent<Hydration>();
    hydration->underflowInto = "Health";
    health->SetCurrent(3);
    hydration->SetCurrent(0);
    int deaths = 0;
    health->onEmpty.AddListener([&] { ++deaths; });
    s.world.Advance(3.0);
    EXPECT_EQ(health->current(), 0);
    EXPECT_EQ(deaths, 1);
    health->baseRecoveryPerTick = 2;
    s.world.Advance(5.0);
    EXPECT_EQ(health->current(), 0) << "the dead do not recover, health included";
    EXPECT_EQ(deaths, 1);
    health->SetCurrent(5);  // respawned: recovery resumes (+2 own, -1 thirst)
    s.world.Advance(1.0);
    EXPECT_EQ(health->current(), 6);
}

// Lowering the maximum must show in the next read even though nobody calls SetCurrent again: 120
// was stored, 100 is read. A maximum of 0 must give a percentage of 0 rather than a division by
// zero. SetCurrent itself clamps at both ends, so -20 becomes 0 and 500 becomes 100.
TEST(Energy, CurrentReadsAtMostTheMaximumAndPercentIsSafe) {
    test::ServerWorld s(test::ContentWith({{"Spiller", kSpiller}}));
    GameObject& object = s.Spawn("Spiller");
    auto* hydration = object.GetComponent<Hydration>();
    hydration->baseHydration = 120;
    hydration->SetCurrent(120);
    hydration->baseHydration = 100;  // a bonus went away
    EXPECT_EQ(hydration->current(), 100);
    EXPECT_FLOAT_EQ(hydration->Percent(), 1.0f);
    hydration->baseHydration = 0;
    EXPECT_FLOAT_EQ(hydration->Percent(), 0.0f);
    hydration->baseHydration = 100;
    hydration->SetCurrent(-20);
    EXPECT_EQ(hydration->current(), 0);
    hydration->SetCurrent(500);
    EXPECT_EQ(hydration->current(), 100);
}

// Lets a test dictate the move state that Endurance reacts to, without any real movement. It has
// to be registered under its name before a template can list it.
struct Mover : Component, IMoveStateSource {
    MoveState state = MoveState::IDLE;
    MoveState moveState() const override { return state; }
};

// One point moves per second: 10 - 4 = 6 while running, then ten airborne seconds exceed what is
// left and stop at 0. Rest gives 3 after three seconds, and twenty more stop at the maximum of 10.
TEST(Energy, EnduranceFallsWhileRunningAndRisesAtRest) {
    ComponentRegistry registry = test::SurvivalRegistry();
    registry.Register<Mover>("Mover");
    test::ServerWorld s(test::ContentWith(
        {{"Runner",
          R"({"components": [{"type": "NetworkIdentity"}, {"type": "Health"}, {"type": "Endurance"}, {"type": "Mover"}]})"}},
        registry));
    GameObject& runner = s.Spawn("Runner");
    auto* endurance = runner.GetComponent<Endurance>();
    auto* mover = runner.GetComponent<Mover>();
    EXPECT_EQ(endurance->current(), 10) << "starts full";
    mover->state = MoveState::RUNNING;
    s.world.Advance(4.0);
    EXPECT_EQ(endurance->current(), 6);
    mover->state = MoveState::AIRBORNE;
    s.world.Advance(10.0);
    EXPECT_EQ(endurance->current(), 0);
    mover->state = MoveState::IDLE;
    s.world.Advance(3.0);
    EXPECT_EQ(endurance->current(), 3);
    s.world.Advance(20.0);
    EXPECT_EQ(endurance->current(), 10);
}

// Starting from 10, three crouching ticks leave 10 - 3 * 2 = 4, and two seconds of running raise
// it to 6. A configured list therefore replaces the default drains instead of adding to them,
// since running costs endurance without one.
TEST(Energy, TheDesignersSetWhichMoveStatesDrainEndurance) {
    ComponentRegistry registry = test::SurvivalRegistry();
    registry.Register<Mover>("Mover");
    // Crouching (3) costs 2 a tick; running is not listed, so it rests.
    test::ServerWorld s(test::ContentWith(
        {{"Sneaker", R"({"components": [{"type": "NetworkIdentity"}, {"type": "Health"},
            {"type": "Endurance", "drainStates": [{"state": 3, "drain": -2}]}, {"type": "Mover"}]})"}},
        registry));
    GameObject& sneaker = s.Spawn("Sneaker");
    auto* endurance = sneaker.GetComponent<Endurance>();
    auto* mover = sneaker.GetComponent<Mover>();
    mover->state = MoveState::CROUCHING;
    s.world.Advance(3.0);
    EXPECT_EQ(endurance->current(), 4);
    mover->state = MoveState::RUNNING;
    s.world.Advance(2.0);
    EXPECT_EQ(endurance->current(), 6);
}

// The fires are 6 wide, so the one at x = 2 covers -1 to 5 and the one at x = -1 covers -4 to 2.
// The body at 0 is inside both, at distances 2 and 1, and must keep the second. Its own recovery
// of -1 plus the bonus of 100 gives 99.
TEST(Energy, TemperatureKeepsTheCloserHeatSourceAndForgetsOneItLeaves) {
    test::ServerWorld s(test::ContentWith({
        {"Body", R"({"components": [{"type": "NetworkIdentity"}, {"type": "Health"},
                    {"type": "Temperature", "spawnFull": false}, {"type": "SphereCollider", "radius": 0.3}]})"},
        {"Fire",
         R"({"components": [{"type": "NetworkIdentity"}, {"type": "HeatSource", "recoveryBonus": 100},
                    {"type": "BoxCollider", "size": [6, 4, 6], "isTrigger": true}]})"},
    }));
    GameObject& body = s.Spawn("Body", {0, 0, 0});
    auto* temperature = body.GetComponent<Temperature>();
    temperature->SetCurrent(1000);
    GameObject& far = s.Spawn("Fire", {2, 0, 0});
    GameObject& near = s.Spawn("Fire", {-1, 0, 0});
    s.world.Step(2);
    ASSERT_NE(temperature->currentHeatSource(), nullptr);
    EXPECT_EQ(&temperature->currentHeatSource()->gameObject(), &near);
    EXPECT_EQ(temperature->recoveryPerTick(), 99);

    body.transform().SetPosition({3, 0, 0});  // out of `near` (x up to 2), still inside `far`
    s.world.Step(2);
    EXPECT_EQ(temperature->currentHeatSource(), nullptr)
        << "the other source counts only once entered again";
    EXPECT_EQ(temperature->recoveryPerTick(), -1);

    // Position 9 is outside both boxes, so the move to 4 counts as a fresh entry into `far`. Going
    // there straight from 3 would stay inside it and bring no new entry.
    body.transform().SetPosition({9, 0, 0});
    s.world.Step(2);
    body.transform().SetPosition({4, 0, 0});  // enters `far` again
    s.world.Step(2);
    ASSERT_NE(temperature->currentHeatSource(), nullptr);
    // The body has not moved, so the source must be dropped because of the destruction and not
    // because of an exit.
    s.server.Destroy(far);
    s.world.Step(1);
    EXPECT_EQ(temperature->currentHeatSource(), nullptr)
        << "a destroyed heat source stops counting";
    EXPECT_EQ(temperature->recoveryPerTick(), -1);
}

}  // namespace
}  // namespace survival
