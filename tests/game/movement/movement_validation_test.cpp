// The server's checks against the real prediction of an owning client: honest jumps, falls,
// ladder exits and crouched walks are never refused; moves no client could make always are.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/scalar.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/move_codec.h"
#include "game/player/player_movement.h"
#include "game/survival/energies.h"
#include "tests/game/movement/networked_worlds.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

using Move = PlayerMovement::Move;
constexpr float kStep = 0.02f;

// Flat ground; a platform 3 m high from x = 10 with a ladder up its face at z = 0; a beam
// 1.2 m above the ground from x = -12 to -8, low enough that only a crouched player passes;
// a ladder standing free at x = -20, z = 10.
void BuildCourse(World& world) {
    auto box = [&world](const char* name, Vec3 at, Vec3 size, float yaw = 0, bool trigger = false) {
        GameObject& object = world.CreateUnconstructedObject(name, nullptr);
        object.transform().SetPosition(at);
        object.transform().SetEulerAngles({0, yaw, 0});
        auto& collider = object.AddComponent<BoxCollider>();
        collider.size = size;
        collider.isTrigger = trigger;
        if (trigger) object.SetTag("Ladder");
        world.FinishConstruction(object);
    };
    box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    box("Platform", {14, 1.5f, 0}, {8, 3, 10});
    // Turned so that climbing it faces the platform (+x).
    box("Ladder", {9.6f, 1.75f, 0}, {1.2f, 3.5f, 0.8f}, 90, true);
    box("Beam", {-10, 1.3f, 0}, {4, 0.2f, 6});
    box("FreeLadder", {-20, 1.75f, 10}, {1.2f, 3.5f, 0.8f}, 90, true);
}

class MovementValidation : public ::testing::Test, protected test::NetworkedWorlds {
  protected:
    MovementValidation() : NetworkedWorlds(test::MoverContent()) {
        BuildCourse(*server);
        for (auto& client : clients) {
            BuildCourse(*client);
            auto input = std::make_shared<ScriptedInput>();
            Input::Of(*client).SetBackend(input);
            Input::Of(*client).SetCursorLockState(CursorLockMode::Locked);
            inputs.push_back(input);
        }
    }

    /// The player of client `index`, standing at `feet` facing `yaw` degrees, on every side.
    PlayerMovement* SpawnAt(const Vec3& feet, float yaw, std::size_t index = 0) {
        GameObject* object = SpawnPlayerObject(
            "Mover", serverNet->FindConnection(static_cast<ConnectionId>(index + 1)));
        if (!object) return nullptr;
        auto* movement = object->GetComponent<PlayerMovement>();
        object->GetComponent<Health>()->SetCurrent(100);
        auto* endurance = object->GetComponent<Endurance>();
        endurance->SetCurrent(endurance->max());
        Step(5);
        movement->Warp(feet, math::Euler(0, yaw, 0));
        Step(3);
        if (PlayerMovement* own = CopyOn(*movement, index))
            own->transform().SetRotation(math::Euler(0, yaw, 0));
        Step(25);
        return movement;
    }
    PlayerMovement* CopyOn(const PlayerMovement& onServer, std::size_t index) {
        return PlayerWorlds::CopyOn<PlayerMovement>(index, onServer);
    }
    /// The owner's copy of `onServer`, no longer predicting: the test speaks for it.
    PlayerMovement* SilentOwner(PlayerMovement& onServer) {
        PlayerMovement* owner = CopyOn(onServer, 0);
        if (!owner) return nullptr;
        owner->SetEnabled(false);
        Step(5);
        onServer.pendingMoves.clear();
        return owner;
    }

    std::vector<std::shared_ptr<ScriptedInput>> inputs;
};

struct HonestCase {
    std::string name;
    Vec3 feet;
    float yaw;
    std::function<void(ScriptedInput&, int frame)> play;
    int frames;
    /// Where the owner ends and the highest it got, roughly: proof that it did what the case
    /// says.
    std::function<bool(const Vec3& end, float highest)> ended;
};

class HonestMoves : public MovementValidation, public ::testing::WithParamInterface<HonestCase> {};

TEST_P(HonestMoves, AreNeverRefused) {
    const HonestCase& c = GetParam();
    PlayerMovement* onServer = SpawnAt(c.feet, c.yaw);
    ASSERT_NE(onServer, nullptr);
    PlayerMovement* owner = CopyOn(*onServer, 0);
    ASSERT_NE(owner, nullptr);
    const uint8_t route = onServer->route;
    const test::LogCapture log;
    float highest = owner->transform().position().y;
    for (int frame = 0; frame < c.frames; ++frame) {
        c.play(*inputs[0], frame);
        Step(1);
        highest = std::max(highest, owner->transform().position().y);
    }
    inputs[0]->ClearAxis("Vertical");
    inputs[0]->Release(KeyCode::LeftShift);
    Step(40);
    EXPECT_EQ(onServer->route, route) << "reset";
    EXPECT_FALSE(log.Contains("rejected"));
    const Vec3 at = owner->transform().position();
    EXPECT_TRUE(c.ended(at, highest))
        << at.x << ", " << at.y << ", " << at.z << " up to " << highest;
    EXPECT_LT(glm::distance(onServer->transform().position(), at), onServer->rubberDistance);
}

void Forward(ScriptedInput& in, bool run) {
    in.HoldAxis("Vertical", 1);
    if (run) in.Press(KeyCode::LeftShift);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HonestMoves,
    ::testing::Values(
        HonestCase{"StandingJump",
                   {0, 0, -20},
                   0,
                   [](ScriptedInput& in, int f) {
                       if (f == 5) in.Tap(KeyCode::Space);
                   },
                   80,
                   [](const Vec3& p, float) { return std::fabs(p.y) < 0.05f; }},
        HonestCase{"RunningJumps",
                   {0, 0, -30},
                   0,
                   [](ScriptedInput& in, int f) {
                       Forward(in, true);
                       if (f % 45 == 10) in.Tap(KeyCode::Space);
                   },
                   160,
                   [](const Vec3& p, float) { return p.z > -10 && std::fabs(p.y) < 0.05f; }},
        HonestCase{"WalkOffTheLedge",
                   {12, 3, 3},
                   -90,
                   [](ScriptedInput& in, int) { Forward(in, false); },
                   100,
                   [](const Vec3& p, float) { return p.x < 8 && std::fabs(p.y) < 0.05f; }},
        HonestCase{"RunAndJumpOffTheLedge",
                   {16, 3, 3},
                   -90,
                   [](ScriptedInput& in, int f) {
                       Forward(in, true);
                       if (f == 38) in.Tap(KeyCode::Space);
                   },
                   110,
                   [](const Vec3& p, float) { return p.x < 5 && std::fabs(p.y) < 0.05f; }},
        HonestCase{"UpTheLadderOntoThePlatform",
                   {6, 0, 0},
                   90,
                   [](ScriptedInput& in, int) { Forward(in, false); },
                   130,
                   [](const Vec3& p, float) { return p.x > 10.2f && std::fabs(p.y - 3) < 0.05f; }},
        // Off its top the ladder lets go and the player falls; walking on, it climbs again.
        HonestCase{"OffTheTopOfAFreeLadder",
                   {-24, 0, 10},
                   90,
                   [](ScriptedInput& in, int) { Forward(in, false); },
                   250,
                   [](const Vec3& p, float highest) { return highest > 3 && p.y < 3; }},
        HonestCase{"JumpsIntoTheLedgesFace",
                   {6, 0, 3},
                   90,
                   [](ScriptedInput& in, int f) {
                       Forward(in, true);
                       if (f % 40 == 20) in.Tap(KeyCode::Space);
                   },
                   120,
                   [](const Vec3& p, float) { return p.x > 8.5f && p.x < 10; }}),
    [](const auto& info) { return info.param.name; });

TEST_F(MovementValidation, ACrouchedPlayerWalksUnderTheBeamOnTheServerAndTheOtherClient) {
    PlayerMovement* onServer = SpawnAt({-6, 0, 0}, -90);
    ASSERT_NE(onServer, nullptr);
    PlayerMovement* owner = CopyOn(*onServer, 0);
    PlayerMovement* other = CopyOn(*onServer, 1);
    ASSERT_TRUE(owner && other);
    const uint8_t route = onServer->route;
    inputs[0]->Tap(KeyCode::C);
    Step(5);
    ASSERT_EQ(owner->state, MoveState::CROUCHING);
    inputs[0]->HoldAxis("Vertical", 1);
    float lowest = 2;
    for (int i = 0; i < 320; ++i) {
        Step(1);
        if (std::fabs(onServer->transform().position().x + 10) < 1)
            lowest =
                std::min({lowest, onServer->controller()->height, other->controller()->height});
    }
    inputs[0]->ClearAxis("Vertical");
    Step(20);
    EXPECT_EQ(onServer->route, route) << "never reset";
    EXPECT_FLOAT_EQ(lowest, 1) << "crouched under the beam on the server and the other client";
    for (const PlayerMovement* copy : {onServer, other}) {
        EXPECT_LT(copy->transform().position().x, -12.5f) << "through to the far side";
        EXPECT_LT(glm::distance(copy->transform().position(), owner->transform().position()), 0.1f);
    }
}

TEST_F(MovementValidation, TwoPlayersOnOneSpotBothWalkAwayWithoutAReset) {
    PlayerMovement* first = SpawnAt({0, 0, 20}, 90, 0);
    PlayerMovement* second = SpawnAt({0, 0, 20}, -90, 1);
    ASSERT_TRUE(first && second);
    const test::LogCapture log;
    const uint8_t firstRoute = first->route;
    const uint8_t secondRoute = second->route;
    for (auto& input : inputs)
        input->HoldAxis("Vertical", 1);
    Step(100);
    EXPECT_EQ(first->route, firstRoute);
    EXPECT_EQ(second->route, secondRoute);
    EXPECT_FALSE(log.Contains("rejected"));
    EXPECT_GT(first->transform().position().x, 5);
    EXPECT_LT(second->transform().position().x, -5);
}

// A monster's body (a capsule its agent moves) on the server and on the owner's client.
std::vector<GameObject*> MonsterBodies(test::NetworkedWorlds& worlds, const Vec3& at) {
    std::vector<GameObject*> monsters;
    for (World* world : {worlds.server.get(), worlds.clients[0].get()}) {
        GameObject& monster = world->CreateUnconstructedObject("Monster", nullptr);
        monster.transform().SetPosition(at);
        auto& capsule = monster.AddComponent<CapsuleCollider>();
        capsule.center = {0, 0.9f, 0};
        capsule.radius = 0.45f;
        capsule.height = 1.8f;
        auto& body = monster.AddComponent<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        world->FinishConstruction(monster);
        monsters.push_back(&monster);
    }
    return monsters;
}

// A monster's body (moved by its agent, the same on the server and where the owner sees it)
// comes down on an honest player in one step, as after a warp, and walks on through: the
// shove is no cheat, whatever the player does.
class MonsterShoves : public MovementValidation, public ::testing::WithParamInterface<float> {};

TEST_P(MonsterShoves, AMonsterLandingOnAPlayerResetsNobody) {
    PlayerMovement* player = SpawnAt({0, 0, 20}, 90, 0);
    ASSERT_NE(player, nullptr);
    const std::vector<GameObject*> monsters = MonsterBodies(*this, {-3, 0, 23});
    const test::LogCapture log;
    const uint8_t route = player->route;
    inputs[0]->HoldAxis("Vertical", GetParam());
    Step(5);
    const Vec3 landing = player->transform().position() + Vec3(0, 0, 0.5f);
    for (int i = 0; i < 40; ++i) {
        for (GameObject* monster : monsters)
            monster->transform().SetPosition(landing + Vec3(5 * kStep * i, 0, 0));
        Step(1);
    }
    inputs[0]->ClearAxis("Vertical");
    Step(10);
    EXPECT_EQ(player->route, route) << "never reset";
    EXPECT_EQ(log.Count("rejected"), 0);
    EXPECT_GT(std::fabs(player->transform().position().z - 20), 0.3f) << "it was shoved";
}

INSTANTIATE_TEST_SUITE_P(StandingOrWalkingIntoIt, MonsterShoves, ::testing::Values(0.0f, -1.0f));

// The owner's copy of a walking monster is not where the server's is (it walks the destinations
// it is sent); a runner it bumps aside is shoved where the server has no monster at all.
TEST_F(MovementValidation, AMonsterOnlyTheOwnerSeesShovesNobodyIntoAReset) {
    PlayerMovement* player = SpawnAt({0, 0, 20}, 90, 0);
    ASSERT_NE(player, nullptr);
    const std::vector<GameObject*> monsters = MonsterBodies(*this, {-3, 0, 23});
    const test::LogCapture log;
    const uint8_t route = player->route;
    inputs[0]->HoldAxis("Vertical", 1);
    inputs[0]->Press(KeyCode::LeftShift);
    Step(25);
    // Across the runner's way ahead of it, slanting along it, at a monster's speed.
    const Vec3 way = glm::normalize(Vec3(1, 0, 1));
    const Vec3 start = player->transform().position() + Vec3(3.5f, 0, -1.5f);
    const Vec3 before = player->transform().position();
    for (int i = 0; i < 100; ++i) {
        const Vec3 at = start + way * (3.5f * kStep * i);
        monsters[0]->transform().SetPosition(at + Vec3(-2, 0, 2));
        monsters[1]->transform().SetPosition(at);
        Step(1);
    }
    inputs[0]->ClearAxis("Vertical");
    Step(10);
    EXPECT_EQ(player->route, route) << "never reset";
    EXPECT_EQ(log.Count("rejected"), 0);
    EXPECT_GT(player->transform().position().z - before.z, 0.5f) << "it was shoved aside";
}

// Two capsules that overlap push apart: a step far faster than running is the owner's controller
// pushing it out of the other player, no cheat; the same step with nobody there is one.
class PlayerShoves : public MovementValidation, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayerShoves, AStepOutOfAnotherPlayerIsAllowedTheSameStepInTheOpenIsNot) {
    const bool crowded = GetParam();
    PlayerMovement* onServer = SpawnAt({0, 0, 20}, 90, 0);
    ASSERT_NE(onServer, nullptr);
    ASSERT_NE(SpawnAt(crowded ? Vec3{0, 0, 20} : Vec3{0, 0, -20}, 90, 1), nullptr);
    PlayerMovement* owner = SilentOwner(*onServer);
    ASSERT_NE(owner, nullptr);
    const uint8_t route = onServer->route;
    const Vec3 origin = onServer->transform().position();
    // 0.25 m in one step is 12.5 m/s, faster than a run.
    for (const float x : {0.1f, 0.35f, 0.35f, 0.35f, 0.35f}) {
        owner->CallCommand<&PlayerMovement::CmdFixedMove>(
            Move{route, MoveState::WALKING, origin + Vec3{x, 0, 0}, 90});
        Step(1);
    }
    Step(5);
    if (crowded) {
        EXPECT_EQ(onServer->route, route) << "pushed out, not reset";
        EXPECT_NEAR(onServer->transform().position().x, origin.x + 0.35f, 0.05f);
    } else {
        EXPECT_NE(onServer->route, route) << "reset";
    }
}

INSTANTIATE_TEST_SUITE_P(BesideAnotherOrAlone, PlayerShoves, ::testing::Bool());

// Claims no client could make, each after an honest start on the ground.
struct CheatCase {
    std::string name;
    /// The owner's claims, from its feet at the origin; the last is the cheat.
    std::vector<Move> (*claims)();
};

std::vector<Move> JumpThen(float cheatSpeed, int stepsInTheAir) {
    std::vector<Move> moves;
    Vec3 at{0, 0, 0};
    float vy = 7;
    for (int i = 0; i < stepsInTheAir; ++i) {
        at += Vec3{5, vy, 0} * kStep;
        vy -= 19.62f * kStep;
        moves.push_back({0, MoveState::AIRBORNE, at, 90});
    }
    at += Vec3{cheatSpeed, vy, 0} * kStep;
    moves.push_back({0, MoveState::AIRBORNE, at, 90});
    return moves;
}

class AirborneCheats : public MovementValidation,
                       public ::testing::WithParamInterface<CheatCase> {};

TEST_P(AirborneCheats, AreAnsweredByAReset) {
    PlayerMovement* onServer = SpawnAt({0, 0, -40}, 90);
    ASSERT_NE(onServer, nullptr);
    PlayerMovement* owner = SilentOwner(*onServer);
    ASSERT_NE(owner, nullptr);
    const uint8_t route = onServer->route;
    const Vec3 origin = onServer->transform().position();
    auto claims = GetParam().claims();
    // The owner goes on reporting where it claims to be; the last move waits for the next.
    for (int i = 0; i < 3; ++i)
        claims.push_back(claims.back());
    for (Move move : claims) {
        move.route = route;
        move.position += origin;
        owner->CallCommand<&PlayerMovement::CmdFixedMove>(move);
        Step(1);
        if (onServer->route != route) break;
    }
    Step(5);
    EXPECT_NE(onServer->route, route) << "reset";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AirborneCheats,
    ::testing::Values(
        CheatCase{"FiftyMetresInOneAirborneMove",
                  [] {
                      return std::vector<Move>{{0, MoveState::IDLE, {0, 0, 0}, 90},
                                               {0, MoveState::AIRBORNE, {50, 0.1f, 0}, 90}};
                  }},
        CheatCase{"RisingAt45MetresASecondWhileWalking",
                  [] {
                      std::vector<Move> moves;
                      for (int i = 1; i <= 8; ++i)
                          moves.push_back({0, MoveState::WALKING, {0.1f * i, 0.9f * i, 0}, 90});
                      return moves;
                  }},
        CheatCase{"RisingFarFasterThanAJump",
                  [] {
                      std::vector<Move> moves;
                      for (int i = 1; i <= 8; ++i)
                          moves.push_back({0, MoveState::AIRBORNE, {0.1f * i, 0.5f * i, 0}, 90});
                      return moves;
                  }},
        CheatCase{"HoveringAfterAJump",
                  [] {
                      auto moves = JumpThen(5, 10);
                      Vec3 at = moves.back().position;
                      for (int i = 0; i < 80; ++i) {
                          at.x += 0.1f;
                          moves.push_back({0, MoveState::AIRBORNE, at, 90});
                      }
                      return moves;
                  }},
        CheatCase{"TurningInMidAirToThreeTimesRunSpeed", [] { return JumpThen(24, 8); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace survival
