// Moves between a server and two clients over the in-memory transport: the owner's reports,
// the server's queue and checks, the resets, and the relay to the other client.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/content.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/register_net_components.h"
#include "engine/net/spawnable_templates.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_components.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/move_codec.h"
#include "game/player/player_movement.h"
#include "game/player/register_movement_components.h"
#include "game/survival/combat.h"
#include "game/survival/death_behaviours.h"
#include "game/survival/energies.h"
#include "tests/game/movement/networked_worlds.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using Move = PlayerMovement::Move;
constexpr float kStep = 0.02f;

TEST(MoveRecord, RoundTripsInEighteenBytes) {
    const Move sent{254, MoveState::CRAWLING, {1.5f, -2.25f, 1e6f}, 359.5f};
    NetworkWriter writer;
    NetworkCodec<Move>::Write(writer, sent);
    ASSERT_EQ(writer.data().size(), 18u);
    EXPECT_EQ(writer.data()[0], 254);
    EXPECT_EQ(writer.data()[1], static_cast<uint8_t>(MoveState::CRAWLING));
    NetworkReader reader(writer.data());
    Move read;
    NetworkCodec<Move>::Read(reader, read);
    EXPECT_EQ(read.route, sent.route);
    EXPECT_EQ(read.state, sent.state);
    EXPECT_EQ(read.position, sent.position);
    EXPECT_EQ(read.yRotation, sent.yRotation);
}

class MovementReplication : public ::testing::Test, protected test::NetworkedWorlds {
  protected:
    MovementReplication() : NetworkedWorlds(test::MoverContent()) {}
    /// Spawns the player of client 0 (or of `connection`) and stops every copy's own
    /// stepping, so the tests decide when moves are sent and replayed.
    void SpawnPlayer(NetworkConnection* connection = nullptr) {
        GameObject* object = SpawnPlayerObject("Mover", connection);
        ASSERT_NE(object, nullptr);
        onServer = object->GetComponent<PlayerMovement>();
        onServer->GetComponent<Health>()->SetCurrent(100);
        Step(5);
        owner = CopyOn(0);
        other = CopyOn(1);
        ASSERT_NE(other, nullptr);
        for (PlayerMovement* m : {onServer, owner, other})
            if (m) m->SetEnabled(false);
        // Forget what the owner's own steps sent while spawning.
        Step(2);
        for (PlayerMovement* m : {onServer, other})
            m->pendingMoves.clear();
        claimed = ServerPosition();
    }
    PlayerMovement* CopyOn(std::size_t index) {
        return PlayerWorlds::CopyOn<PlayerMovement>(index, *onServer);
    }
    /// The owner reports `count` moves of `stepLength` metres along x in `state`.
    void Send(int count, float stepLength, MoveState state = MoveState::WALKING) {
        for (int i = 0; i < count; ++i) {
            claimed.x += stepLength;
            owner->CallCommand<&PlayerMovement::CmdFixedMove>(
                Move{owner->route, state, claimed, 90});
        }
        Step(2);
    }
    Vec3 ServerPosition() const { return onServer->transform().position(); }
    /// A floor for the server's own replays.
    void AddGround() {
        GameObject& ground = server->CreateUnconstructedObject("Ground", nullptr);
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {100, 1, 100};
        server->FinishConstruction(ground);
    }

    PlayerMovement* onServer = nullptr;
    PlayerMovement* owner = nullptr;
    PlayerMovement* other = nullptr;
    Vec3 claimed{0, 0, 0};
};

TEST_F(MovementReplication, BufferRulesReplayOneOrTwoAndAFullQueueResets) {
    SpawnPlayer();
    ASSERT_NE(owner, nullptr);
    Send(1, 0.05f);
    ASSERT_EQ(onServer->pendingMoves.size(), 1u);
    EXPECT_EQ(other->pendingMoves.size(), 1u) << "relayed at once to the other client";
    onServer->ReplayStep();
    EXPECT_EQ(onServer->pendingMoves.size(), 1u) << "one queued move waits";
    EXPECT_EQ(ServerPosition().x, 0);

    Send(3, 0.05f);  // four queued
    for (std::size_t queued : {4u, 3u, 2u}) {
        ASSERT_EQ(onServer->pendingMoves.size(), queued);
        onServer->ReplayStep();
        EXPECT_EQ(onServer->pendingMoves.size(), queued - 1) << "one move per step";
    }
    EXPECT_NEAR(ServerPosition().x, 0.15f, 1e-4f);

    Send(5, 0.05f);  // six queued
    onServer->ReplayStep();
    EXPECT_EQ(onServer->pendingMoves.size(), 4u) << "two moves per step from five";
    EXPECT_EQ(onServer->combinedMoves, 1);
    EXPECT_NEAR(ServerPosition().x, 0.25f, 1e-4f);
    EXPECT_EQ(onServer->route, 0);

    Send(6, 0.05f);  // ten queued
    ASSERT_EQ(onServer->pendingMoves.size(), 10u);
    Send(1, 0.05f);
    EXPECT_EQ(onServer->pendingMoves.size(), 10u) << "a full queue takes no more";
    const Vec3 at = ServerPosition();
    onServer->ReplayStep();
    EXPECT_EQ(onServer->route, 1);
    EXPECT_TRUE(onServer->pendingMoves.empty());
    EXPECT_EQ(ServerPosition(), at);
    Step(2);
    EXPECT_EQ(owner->route, 1) << "the force reset reaches the owner";
    EXPECT_NEAR(glm::distance(owner->transform().position(), at), 0, 1e-4f);
    EXPECT_EQ(other->route, 1);
    EXPECT_TRUE(other->pendingMoves.empty());
}

TEST_F(MovementReplication, ALateBatchOfHonestMovesIsCaughtUpWithoutAReset) {
    AddGround();
    SpawnPlayer();
    onServer->SetEnabled(true);  // replays on the server's own steps
    auto walk = [&](int moves) {
        for (int i = 0; i < moves; ++i) {
            claimed.x += 0.1f;  // 5 m/s
            owner->CallCommand<&PlayerMovement::CmdFixedMove>(
                Move{owner->route, MoveState::WALKING, claimed, 90});
        }
    };
    for (int i = 0; i < 30; ++i) {
        walk(1);
        Step(1);
    }
    // The owner stalls for 0.3 s, then its moves of that time come all at once.
    Step(15);
    walk(15);
    for (int i = 0; i < 30; ++i) {
        Step(1);
        walk(1);
    }
    Step(5);
    EXPECT_EQ(onServer->route, 0) << "never reset";
    EXPECT_NEAR(ServerPosition().x, claimed.x, 0.25f) << "the server caught up";

    // Moves coming faster than the clock, one a step ahead each step, fill every buffer.
    for (int i = 0; i < 60 && onServer->route == 0; ++i) {
        walk(2);
        Step(1);
    }
    EXPECT_EQ(onServer->route, 1) << "reset";
}

TEST_F(MovementReplication, AServerFrameThatLosesTimeDoesNotResetAPlayerKeepingToTheClock) {
    AddGround();
    SpawnPlayer();
    onServer->SetEnabled(true);
    auto walk = [&] {
        claimed.x += 0.1f;
        owner->CallCommand<&PlayerMovement::CmdFixedMove>(
            Move{owner->route, MoveState::WALKING, claimed, 90});
    };
    // The network delivers its moves in pairs, one early, one on time.
    for (int i = 0; i < 30; ++i) {
        if (i % 2 == 0) {
            walk();
            walk();
        }
        Step(1);
    }
    // The server's frame takes a second, of which its game clock keeps only a third: more
    // moves queue up than its steps can replay, while the client kept to real time.
    for (int i = 0; i < 50; ++i) {
        clock->Advance(0.02f);
        walk();
        for (auto& client : clients)
            client->Tick(0.02f);
    }
    server->Tick(1.0f);
    for (int i = 0; i < 60; ++i) {
        walk();
        Step(1);
    }
    EXPECT_EQ(onServer->route, 0) << "never reset";
    EXPECT_NEAR(ServerPosition().x, claimed.x, 0.25f) << "the server caught up";
}

TEST_F(MovementReplication, AServerFrameOfSecondsHoldsBackHonestMovesWithoutAResetButNotCheats) {
    AddGround();
    SpawnPlayer();
    onServer->SetEnabled(true);
    auto walk = [&](int moves) {
        for (int i = 0; i < moves; ++i) {
            claimed.x += 0.1f;
            owner->CallCommand<&PlayerMovement::CmdFixedMove>(
                Move{owner->route, MoveState::WALKING, claimed, 90});
        }
    };
    for (int i = 0; i < 30; ++i) {
        walk(1);
        Step(1);
    }
    // An overloaded server's frame runs for four seconds while the client keeps to real time:
    // more moves than the clock banks for an idle owner arrive in its next frame.
    for (int i = 0; i < 200; ++i) {
        clock->Advance(0.02f);
        walk(1);
        for (auto& client : clients)
            client->Tick(0.02f);
    }
    server->Tick(1.0f);
    for (int i = 0; i < 60; ++i) {
        walk(1);
        Step(1);
    }
    EXPECT_EQ(onServer->route, 0) << "never reset";
    EXPECT_NEAR(ServerPosition().x, claimed.x, 0.25f) << "the server caught up";

    // An owner idle for four seconds of normal frames banks only the usual seconds.
    const uint8_t before = onServer->route;
    Step(200);
    walk(200);
    Step(2);
    EXPECT_EQ(onServer->route, before + 1) << "reset";
}

TEST_F(MovementReplication, TheClockRunsFromTheResetSoAClientSlowToResumeIsNotResetAgain) {
    AddGround();
    SpawnPlayer();
    onServer->SetEnabled(true);
    onServer->Warp(ServerPosition());
    Step(2);
    ASSERT_EQ(owner->route, 1);
    // A respawn or a slow frame holds the client back for 0.6 s; then it sends the moves of
    // that time at once, as a client catching up on its steps does.
    Step(28);
    claimed = ServerPosition();
    for (int i = 0; i < 30; ++i) {
        claimed.x += 0.1f;
        owner->CallCommand<&PlayerMovement::CmdFixedMove>(
            Move{owner->route, MoveState::WALKING, claimed, 90});
    }
    Step(30);
    EXPECT_EQ(onServer->route, 1) << "not reset again";
    EXPECT_NEAR(ServerPosition().x, claimed.x, 0.25f);
}

TEST_F(MovementReplication, MovesOfAnOldRouteAreDroppedAndNotRelayed) {
    SpawnPlayer();
    onServer->Warp(ServerPosition());
    EXPECT_EQ(onServer->route, 1);
    owner->CallCommand<&PlayerMovement::CmdFixedMove>(
        Move{0, MoveState::WALKING, {0.05f, 0, 0}, 0});
    Step(2);
    EXPECT_TRUE(onServer->pendingMoves.empty());
    EXPECT_TRUE(other->pendingMoves.empty());
    EXPECT_EQ(owner->route, 1);
    Send(1, 0.05f);
    EXPECT_EQ(onServer->pendingMoves.size(), 1u) << "the new route is accepted";
    EXPECT_EQ(other->pendingMoves.size(), 1u);
}

TEST_F(MovementReplication, RouteWrapsFrom255To0) {
    SpawnPlayer();
    onServer->route = 255;
    onServer->Warp(ServerPosition());
    EXPECT_EQ(onServer->route, 0);
    // A respawn places the player with a rotation and voids older moves the same way.
    onServer->Warp({3, 0, 4}, math::Euler(0, 90, 0));
    EXPECT_EQ(onServer->route, 1);
    Step(2);
    EXPECT_EQ(owner->route, 1);
    EXPECT_NEAR(glm::distance(owner->transform().position(), Vec3{3, 0, 4}), 0, 1e-4f);
}

TEST_F(MovementReplication, WalkingSpeedLimit) {
    // runSpeed 8 x (1 + 0.2) = 9.6 m/s for a single move.
    struct Case {
        float speed;
        bool reset;
    };
    SpawnPlayer();
    for (const Case c : {Case{9.5f, false}, Case{9.7f, true}}) {
        const uint8_t route = onServer->route;
        const Vec3 start = ServerPosition();
        claimed = start;
        Send(2, c.speed * kStep);
        onServer->ReplayStep();
        EXPECT_EQ(onServer->route != route, c.reset) << c.speed << " m/s";
        if (c.reset) {
            EXPECT_NEAR(glm::distance(ServerPosition(), start), 0, 1e-4f) << "the step is undone";
        }
        onServer->pendingMoves.clear();
        Step(2);
    }
    EXPECT_TRUE(onServer->WasValidSpeed({19, 0, 0}, MoveState::WALKING, MoveState::WALKING, true))
        << "a combined step may show twice the limit";
    EXPECT_FALSE(
        onServer->WasValidSpeed({2, 0, 0}, MoveState::CROUCHING, MoveState::CROUCHING, false));
    EXPECT_TRUE(onServer->WasValidSpeed({1e6f, 0, 0}, MoveState::IDLE, MoveState::AIRBORNE, false))
        << "a move into the air is never too fast";
}

TEST_F(MovementReplication, AClaimThroughAWallResetsFromAGapOfOneMetre) {
    GameObject& wall = server->CreateUnconstructedObject("Wall", nullptr);
    wall.transform().SetPosition({2, 1, 0});
    wall.AddComponent<BoxCollider>().size = {1, 4, 4};
    server->FinishConstruction(wall);
    SpawnPlayer();
    // The capsule stops about 1 m in front of the wall's face at x = 1.5.
    struct Case {
        float claimX;
        bool reset;
    };
    for (const Case c : {Case{1.2f, false}, Case{3.0f, true}}) {
        onServer->Warp(Vec3{0, 0, 0});
        Step(2);
        const uint8_t route = onServer->route;
        const int rubbered = onServer->rubbered;
        // Running at 7.5 m/s: only the position check can refuse these claims.
        claimed = {0, 0, 0};
        Send(2, 0.15f);
        while (claimed.x < c.claimX && onServer->route == route) {
            Send(1, 0.15f);
            onServer->ReplayStep();
        }
        for (int i = 0; i < 2 && onServer->route == route; ++i)
            onServer->ReplayStep();
        EXPECT_LT(ServerPosition().x, 1.01f) << "the server's capsule stays out of the wall";
        EXPECT_EQ(onServer->rubbered - rubbered, c.reset ? 1 : 0) << c.claimX;
        EXPECT_EQ(onServer->route != route, c.reset) << c.claimX;
        onServer->pendingMoves.clear();
    }
}

TEST_F(MovementReplication, ADeadPlayerMayOnlyMoveByEpsilon) {
    SpawnPlayer();
    // Dead by the server's own health, whatever the client claims.
    onServer->GetComponent<Health>()->SetCurrent(0);
    struct Case {
        float length;
        bool reset;
    };
    for (const Case c : {Case{0.09f, false}, Case{0.5f, true}}) {
        const uint8_t route = onServer->route;
        const Vec3 start = ServerPosition();
        claimed = start;
        Send(2, c.length, MoveState::IDLE);
        onServer->ReplayStep();
        EXPECT_EQ(onServer->route != route, c.reset) << c.length;
        EXPECT_NEAR(ServerPosition().x, start.x + (c.reset ? 0 : c.length), 1e-4f);
        onServer->pendingMoves.clear();
        Step(2);
    }
    // Alive by the server's health, a dead state claimed before does not hold it to epsilon.
    onServer->GetComponent<Health>()->SetCurrent(100);
    onServer->state = MoveState::DEAD;
    const uint8_t route = onServer->route;
    const Vec3 start = ServerPosition();
    claimed = start;
    Send(2, 0.15f, MoveState::WALKING);
    onServer->ReplayStep();
    EXPECT_EQ(onServer->route, route);
    EXPECT_NEAR(ServerPosition().x, start.x + 0.15f, 1e-3f);
}

TEST_F(MovementReplication, FallDamageByLandingSpeed) {
    SpawnPlayer();
    Health* health = onServer->GetComponent<Health>();
    struct Case {
        float speed;
        int32_t damage;
    };
    for (const Case c : {Case{12.9f, 0}, Case{13, 26}, Case{13.25f, 26}, Case{13.75f, 28}}) {
        health->SetCurrent(100);
        onServer->lastFallVelocity = {0, -c.speed, 0};
        onServer->ApplyFallDamage();
        EXPECT_EQ(100 - health->current(), c.damage) << c.speed << " m/s";
    }
    // A claimed fall of 10^9 m within one step is far beyond 32 bits of damage: it kills, and
    // every client is shown the largest hit rather than a wrapped-around one.
    int32_t shown = 0;
    other->GetComponent<Combat>()->onClientReceivedDamage.AddListener(
        [&shown](int32_t amount) { shown = amount; });
    health->SetCurrent(100);
    onServer->lastFallVelocity = {0, -1e9f / kStep, 0};
    onServer->ApplyFallDamage();
    Step(2);
    EXPECT_EQ(health->current(), 0);
    EXPECT_EQ(shown, std::numeric_limits<int32_t>::max());
    // Landing through replay: a 15 m/s fall (0.3 m per step) then an idle move costs 30.
    health->SetCurrent(100);
    const Vec3 top = ServerPosition();
    for (const auto& [drop, moveState] :
         {std::pair{0.3f, MoveState::AIRBORNE}, std::pair{0.6f, MoveState::AIRBORNE},
          std::pair{0.6f, MoveState::IDLE}, std::pair{0.6f, MoveState::IDLE}})
        owner->CallCommand<&PlayerMovement::CmdFixedMove>(
            Move{0, moveState, top - Vec3{0, drop, 0}, 0});
    Step(2);
    onServer->ReplayStep();
    onServer->ReplayStep();
    EXPECT_EQ(health->current(), 100) << "no damage while in the air";
    onServer->ReplayStep();
    EXPECT_EQ(health->current(), 70);
}

TEST_F(MovementReplication, MalformedMovesAreNeitherQueuedNorRelayed) {
    SpawnPlayer();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Move m : {Move{0, static_cast<MoveState>(200), {0.05f, 0, 0}, 0},
                         Move{0, MoveState::WALKING, {nan, 0, 0}, 0},
                         Move{0, MoveState::WALKING, {0.05f, 0, 0}, nan}}) {
        owner->CallCommand<&PlayerMovement::CmdFixedMove>(m);
        Step(2);
        EXPECT_TRUE(onServer->pendingMoves.empty());
        EXPECT_TRUE(other->pendingMoves.empty());
    }
}

TEST_F(MovementReplication, OtherClientsReplayRelayedMovesAndTheOwnerIgnoresThem) {
    SpawnPlayer();
    other->SetEnabled(true);
    onServer->SetEnabled(true);
    for (int i = 0; i < 10; ++i)
        Send(1, 0.05f);
    Step(10);
    // The last move waits in the queue for the next one.
    EXPECT_NEAR(other->transform().position().x, 0.45f, 1e-3f);
    EXPECT_NEAR(ServerPosition().x, 0.45f, 1e-3f);
    EXPECT_EQ(other->transform().eulerAngles().y, 90) << "turned to the reported yaw";
    EXPECT_TRUE(owner->pendingMoves.empty()) << "the owner ignores its own relayed moves";
    EXPECT_EQ(onServer->route, 0) << "an honest walk is never reset";
}

TEST_F(MovementReplication, TheHostsPlayerIsNotValidatedButRelayed) {
    auto& hostClient = server->AddSystem<NetworkClient>(*server);
    hostClient.onConnected.AddListener([&] { hostClient.Ready(); });
    ASSERT_TRUE(hostClient.ConnectHost(*serverNet));
    Step(3);
    ASSERT_NE(serverNet->localConnection(), nullptr);
    SpawnPlayer(serverNet->localConnection());
    ASSERT_TRUE(onServer->isLocalPlayer());
    // Far too fast for walking: a remote player would be reset.
    for (int i = 0; i < 3; ++i)
        onServer->CallCommand<&PlayerMovement::CmdFixedMove>(
            Move{0, MoveState::WALKING, {5.0f * (i + 1), 0, 0}, 0});
    Step(2);
    EXPECT_TRUE(onServer->pendingMoves.empty()) << "never queued";
    EXPECT_EQ(onServer->route, 0);
    ASSERT_EQ(other->pendingMoves.size(), 3u) << "relayed to the other clients";
    EXPECT_EQ(other->pendingMoves.back().position.x, 15.0f);
}

}  // namespace
}  // namespace survival
