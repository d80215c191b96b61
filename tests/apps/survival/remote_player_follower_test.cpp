/*
 * Builds players by hand in a test world and calls the follower's Update directly, so each
 * takeover is checked at a known point. MakePlayer hands back the movement component, and the test
 * reaches the object, its controller and its transform through it. Moves are queued for `other`
 * only after its takeover has been checked.
 */
#include <gtest/gtest.h>

#include "apps/survival/bot/remote_player_follower.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/capsule_collider.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/player.h"
#include "game/player/player_movement.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

PlayerMovement& MakePlayer(World& world, const std::string& name) {
    GameObject& object = world.CreateObject(name);
    object.AddComponent<CapsuleCollider>();
    object.AddComponent<CharacterControllerVelt>();
    object.AddComponent<Player>();
    return object.AddComponent<PlayerMovement>();
}

// A bot predicts only its own player: the others it sees are taken off their controllers and
// put where their latest move says, the ones that come later too.
TEST(RemotePlayerFollower, TakesOverEveryOtherPlayerButTheLocalOneAndMovesThemToTheirLastMove) {
    test::TestWorld world;
    PlayerMovement& own = MakePlayer(world, "own");
    // Both players are built alike, so this entry is what tells them apart. It has to be set
    // before the first Update.
    world.Registry<LocalPlayer>().player = own.GetComponent<Player>();
    PlayerMovement& other = MakePlayer(world, "other");
    RemotePlayerFollower follower(world);
    world.Tick(0.02f);
    follower.Update();
    EXPECT_TRUE(own.enabled()) << "the bot's own player keeps predicting";
    EXPECT_FALSE(other.enabled());
    EXPECT_FALSE(other.GetComponent<CharacterControllerVelt>()->enabled());

    PlayerMovement& late = MakePlayer(world, "late");
    // Switched off before any Update has seen it. enabled() reads the component's own flag, which
    // stays true while the object is inactive.
    late.gameObject().SetActive(false);
    world.Tick(0.3f);
    follower.Update();
    EXPECT_TRUE(late.enabled()) << "a player switched off is left alone";
    late.gameObject().SetActive(true);
    world.Tick(0.3f);
    follower.Update();
    EXPECT_FALSE(late.enabled()) << "and taken over once it is on";

    // The two positions differ, so ending at (3, 0, 4) and not (1, 0, 2) shows that the newest
    // queued move wins.
    PlayerMovement::Move first, last;
    first.position = {1, 0, 2};
    last.position = {3, 0, 4};
    last.yRotation = 90;
    last.state = MoveState::CROUCHING;
    other.pendingMoves = {first, last};
    follower.Update();
    EXPECT_TRUE(other.pendingMoves.empty());
    EXPECT_EQ(other.transform().position(), last.position);
    EXPECT_EQ(other.state, MoveState::CROUCHING);
}

}  // namespace
}  // namespace survival
