/*
 * Covers two player behaviours: coming back from death, and finding and using an object in the
 * line of sight. For respawning, emptying health records an end time, and once network time passes
 * it the player is moved to a start position and refilled. For interaction, the local player picks
 * a target along its look on each step, and the key uses that target on the client while the
 * server repeats the search with its own view. The door template counts client and server uses
 * separately, which lets the tests tell the two sides apart.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/player/player_interaction.h"
#include "game/player/player_respawning.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

const std::vector<std::pair<std::string, std::string>> kWorldObjects = {
    {"Start", R"({"components": [{"type": "NetworkStartPosition"}]})"},
    // Collider 1 in front of the pivot.
    {"Door", R"({"components": [{"type": "TestDoor"},
        {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, -1]}]})"},
    // The collider sits on a child; the body (and the door) on the root.
    {"BodyDoor",
     R"({"components": [{"type": "TestDoor"}, {"type": "Rigidbody", "isKinematic": true}],
        "children": [{"name": "Panel", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]})"},
    // The same without a body: the child's object is what was hit, and it has no door.
    {"ParentDoor", R"({"components": [{"type": "TestDoor"}],
        "children": [{"name": "Panel", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}]})"},
};

TEST(PlayerRespawning, DeadUntilTheRespawnTimeThenAtAStartPositionWithFullEnergies) {
    test::PlayerWorlds w(0, false, test::PlayerTestContent(kWorldObjects));
    // The only start position placed here, so the place of return is certain.
    w.Place("Start", {20, 0, 5});
    Player& hero = w.SpawnPlayer("Hero1", -2);
    auto* hydration = hero.hydration();
    // Lowered so that the refill on respawn shows; a full value would look the same either way.
    hydration->SetCurrent(30);
    w.Step(1);
    // Read with no step before the death, so the stored end can be compared almost exactly.
    const double died = w.serverNet->networkTime();
    hero.health()->SetCurrent(0);  // dies at t
    EXPECT_NEAR(hero.respawning()->respawnTimeEnd.get(), died + 10, 1e-6);

    w.Advance(9.94);  // just before t + 10
    EXPECT_EQ(hero.health()->current(), 0);
    EXPECT_EQ(hero.transform().position(), Vec3(0, 0, 0));
    // 9.94 + 0.1 passes the 10 second wait.
    w.Advance(0.1);
    EXPECT_EQ(hero.health()->current(), hero.health()->max());
    EXPECT_EQ(hydration->current(), hydration->max());
    EXPECT_EQ(hero.endurance()->current(), hero.endurance()->max());
    EXPECT_EQ(hero.transform().position(), Vec3(20, 0, 5));

    // Alive a while, then a second death: the same wait, the same return.
    w.Advance(3);
    // The end time must be set anew: the first one has long passed, and reusing it would bring the
    // player back at once instead of after another 10 seconds.
    hero.health()->SetCurrent(0);
    w.Advance(9.9);
    EXPECT_EQ(hero.health()->current(), 0);
    w.Advance(0.2);
    EXPECT_EQ(hero.health()->current(), hero.health()->max());
}

TEST(PlayerRespawning, OutsideAServerTheOperationsWarnAndDoNothing) {
    auto content = test::PlayerTestContent();
    // A bare world with no network server, which is the condition both operations check before
    // they act.
    test::TestWorld world(content);
    GameObject& hero = Instantiate(world, *content->templates().Find("Hero"), &content->templates(),
                                   {0, 0, 0}, quat::identity);
    world.Step(1);
    auto* respawning = hero.GetComponent<PlayerRespawning>();
    // Capturing starts after the step, so the counts cover just the two calls below.
    test::LogCapture log;
    respawning->OnDeath();
    respawning->OnRespawn();
    EXPECT_DOUBLE_EQ(respawning->respawnTimeEnd.get(), 0);
    EXPECT_EQ(log.Count("PlayerRespawning.OnDeath called while no server is active"), 1);
    EXPECT_EQ(log.Count("PlayerRespawning.OnRespawn called while no server is active"), 1);
}

// Two limits apply: the ray reaches 3, and the object's pivot must be within range as well. A Door
// at 4 has its front face at 4 - 1.5 = 2.5, so the ray hits it, yet the pivot lies beyond 3 and
// nothing is returned.
TEST(PlayerInteraction, FindsTheInteractableByItsPivotWithinRange) {
    struct Case {
        std::string object;
        Vec3 position;  // the eye is at (0, 1.5, 0), looking along +z, range 3
        bool found;
        std::string why;
    } cases[] = {
        {"Door", {0, 1.5f, 2.5f}, true, "collider at 1, pivot at 2.5"},
        {"Door", {0, 1.5f, 4}, false, "collider hit at 2.5, but the pivot is 4 away"},
        {"Door", {0, 1.5f, 8}, false, "out of the ray's reach"},
        {"BodyDoor", {0, 1.5f, 2.5f}, true, "the hit body's object"},
        {"ParentDoor", {0, 1.5f, 2.5f}, false, "a parent's interactable is not found"},
        {"Door", {3, 1.5f, 2.5f}, false, "not in the look direction"},
    };
    for (const auto& c : cases) {
        // Fresh worlds for each case, so a door from an earlier one cannot be hit.
        test::PlayerWorlds w(0, false, test::PlayerTestContent(kWorldObjects));
        Player& hero = w.SpawnPlayer("Hero1", -2);
        GameObject& door = w.Place(c.object, c.position);
        w.Step(1);
        Interactable* found = hero.interaction()->RaycastFindInteractable({0, 0, 1});
        EXPECT_EQ(found, c.found ? door.GetComponent<Interactable>() : nullptr) << c.why;
    }
}

// The command takes a point to look at, not a direction: from the eye at height 1.5, {0, 1.5, 2}
// means straight ahead and {0, 1.5, -2} straight behind. The server casts its own ray toward that
// point, and the use counts add up through the whole test.
TEST(PlayerInteraction, CmdInteractNeedsALivingPlayerAndAFinitePoint) {
    test::PlayerWorlds w(0, false, test::PlayerTestContent(kWorldObjects));
    Player& hero = w.SpawnPlayer("Hero1", -2);
    auto* door = w.Place("Door", {0, 1.5f, 2.5f}).GetComponent<test::TestDoor>();
    w.Step(1);
    PlayerInteraction& interaction = *hero.interaction();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN or infinite coordinate gives no usable direction, so such points must be dropped
    // before the ray is cast.
    interaction.CmdInteract({nan, 1.5f, 2});
    interaction.CmdInteract({0, inf, 2});
    EXPECT_EQ(door->serverUses, 0) << "not-finite points are dropped";
    interaction.CmdInteract({0, 1.5f, 2});
    EXPECT_EQ(door->serverUses, 1);
    interaction.CmdInteract({0, 1.5f, -2});
    EXPECT_EQ(door->serverUses, 1) << "the server's ray misses the other way";
    hero.health()->SetCurrent(0);
    interaction.CmdInteract({0, 1.5f, 2});
    EXPECT_EQ(door->serverUses, 1) << "the dead do not interact";
    // Called on the server, the command runs the server half of the interaction and leaves the
    // client half alone.
    EXPECT_EQ(door->clientUses, 0);
}

TEST(PlayerInteraction, PromptTargetFollowsTheLookAndTheKeyInteractsOnBothSides) {
    test::PlayerWorlds w(1, false, test::PlayerTestContent(kWorldObjects));
    Player& hero = w.SpawnPlayer("Hero1", 0);
    auto* serverDoor = w.Place("Door", {0, 1.5f, 2.5f}).GetComponent<test::TestDoor>();
    test::TestWorld& client = *w.clients[0];
    // The Door template has no NetworkIdentity, so it is not replicated; each world gets its own
    // door at the same place.
    auto* clientDoor = Instantiate(client, *w.content_->templates().Find("Door"),
                                   &w.content_->templates(), {0, 1.5f, 2.5f}, quat::identity)
                           .GetComponent<test::TestDoor>();
    auto input = std::make_shared<ScriptedInput>();
    // Attached to the client's world alone, so key taps reach the local player and not the server.
    Input::Of(client).SetBackend(input);
    Player* local = w.CopyOn<Player>(0, hero);
    ASSERT_NE(local, nullptr);
    auto* look = local->GetComponent<test::TestLook>();
    PlayerInteraction& interaction = *local->interaction();

    // The target is refreshed while the world steps, so each change of look needs a step before
    // current() is read.
    w.Step(1);
    EXPECT_EQ(interaction.current(), clientDoor);
    EXPECT_EQ(interaction.current()->GetInteractionText(), "Open door");
    EXPECT_EQ(hero.interaction()->current(), nullptr) << "only the local player targets";
    look->direction = {0, 0, -1};
    w.Step(1);
    EXPECT_EQ(interaction.current(), nullptr);
    look->direction = {0, 0, 1};
    w.Step(1);
    EXPECT_EQ(interaction.current(), clientDoor);

    input->Tap(KeyCode::F);
    // The client's use happens on its own side; the further steps let the command reach the
    // server's door.
    w.Step(3);
    EXPECT_EQ(clientDoor->clientUses, 1);
    EXPECT_EQ(serverDoor->serverUses, 1);

    // The server checks from its own view: far away there, the client's view does not count.
    hero.transform().SetPosition({0, 0, -10});
    w.Step(1);
    input->Tap(KeyCode::F);
    w.Step(3);
    EXPECT_EQ(clientDoor->clientUses, 2);
    EXPECT_EQ(serverDoor->serverUses, 1);
}

}  // namespace
}  // namespace survival
