#include "apps/survival/bot/bot_pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/net/start_positions.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/player.h"
#include "game/player/player_movement.h"
#include "game/player/player_respawning.h"
#include "game/survival/battle_royale_sphere.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

// Lanes fan out from the spawn within this angle of the way out from the zone's centre, so
// lanes from spawns in different quarters of the world never cross.
constexpr int kLaneAngles = 17;
constexpr float kLaneAngleStep = 5;
constexpr float kLaneNear = 12;
constexpr float kLaneFar = 32;
// Leaving the zone: how far to look for the edge of the ground, and how far past it to walk.
constexpr float kLongestWayOut = 100;
constexpr float kPastTheEdge = 4;
// Another player this many degrees off a lane, seen from its start, does not crowd it.
constexpr float kEnoughSeparation = 25;
constexpr float kOtherStartCost = 8;
constexpr float kCrowded = 10;
// How close the walk over to another start's lane may pass a start position, where the next
// bot may appear.
constexpr float kStartClearance = 2.5f;
constexpr float kLaneEntry = 6;
constexpr float kCheatInterval = 5;
constexpr float kSpeedCheatSeconds = 0.25f;
constexpr float kSpeedCheatFactor = 3;
constexpr float kTeleportDistance = 4;
constexpr float kDeadMoveDistance = 0.5f;
// A jump rises at 7 m/s and crosses the ground at 8 at most.
constexpr float kFlySeconds = 0.3f;
constexpr float kFlyRise = 25;
constexpr float kFlyAhead = 30;
// A reset this soon after a cheat answers it: well inside the cheats' interval, with room
// for a loaded server to fall behind.
constexpr double kRefusalWindow = 2.5;
// Degrees off the target's bearing beyond which the bot stops to turn: on its lane it keeps
// to the line; leaving its spawn it turns as it goes, to clear the spot for the next player.
constexpr float kTurnOnTheSpot = 12;
constexpr float kTurnWhileLeaving = 90;

Vec3 Flat(Vec3 v) {
    v.y = 0;
    return v;
}

float Yaw(const Vec3& direction) {
    return std::atan2(direction.x, direction.z) * math::kRad2Deg;
}

float WrapDegrees(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

}  // namespace

std::optional<BotCheat> ParseBotCheat(const std::string& text) {
    if (text == "speed") return BotCheat::Speed;
    if (text == "teleport") return BotCheat::Teleport;
    if (text == "dead-move") return BotCheat::DeadMove;
    if (text == "fly") return BotCheat::Fly;
    return std::nullopt;
}

BotPilot::BotPilot(World& world, ScriptedInput& input, BotCheat cheat, int number,
                   std::shared_ptr<BotLanes> lanes)
    : world_(world),
      input_(input),
      cheat_(cheat),
      number_(number),
      lanes_(std::move(lanes)),
      random_(static_cast<uint32_t>(number) * 2654435761u + 1) {}

BotPilot::~BotPilot() {
    if (PlayerMovement* movement = movement_.Get()) movement->onLocalMove = nullptr;
}

void BotPilot::Update() {
    const double frame = world_.time().time() - now_;
    now_ = world_.time().time();
    Player* player = Player::localPlayer(world_);
    if (!player) {
        player_ = nullptr;
        phase_ = Phase::Waiting;
        Stand();
        return;
    }
    if (player != player_.Get()) {
        auto* movement = player->gameObject().GetComponent<PlayerMovement>();
        if (!movement) return;
        Begin(*player, *movement);
    }
    PlayerMovement* movement = movement_.Get();
    if (!movement) return;
    NoteResets();
    stats_.position = player->transform().position();

    const Health* health = player->health();
    const bool dead = health && health->current() <= 0;
    if (dead && phase_ != Phase::Dead) {
        phase_ = Phase::Dead;
        diedAt_ = now_;
        EndCheat();
    } else if (!dead && phase_ == Phase::Dead) {
        phase_ = Phase::Waiting;
        aliveSince_ = now_ + 0.5;
    }

    const bool walkingSomewhere =
        phase_ == Phase::Transit || phase_ == Phase::Patrol || phase_ == Phase::GoingOut;
    if (walkingSomewhere && cheatUntil_ < 0 && Stuck()) {
        blocked_.emplace_back(lane_.start, lane_.direction);
        blocked_.emplace_back(stats_.position, Flat(player->transform().forward()));
        phase_ = Phase::Waiting;
    }

    switch (phase_) {
        case Phase::Waiting: {
            Stand();
            // After a respawn its reset may still be on its way.
            if (now_ < aliveSince_) break;
            const bool leave = cheat_ == BotCheat::DeadMove;
            // Cheaters keep to their own spawn's lanes, where their resets stay clear of the
            // others, unless that spawn has none.
            auto lane = ChooseLane(stats_.position, leave, cheat_ == BotCheat::None);
            if (!lane && cheat_ != BotCheat::None) lane = ChooseLane(stats_.position, leave, true);
            if (lane) {
                lane_ = *lane;
                if (lanes_) {
                    std::lock_guard lock(lanes_->mutex);
                    lanes_->byBot[number_] = {lane_.start, lane_.direction};
                }
                phase_ = leave ? Phase::GoingOut : Phase::Transit;
                progressFrom_ = stats_.position;
                progressAt_ = now_;
            } else {
                phase_ = Phase::Idle;
            }
            break;
        }
        case Phase::Transit:
            if (lane_.joining) {
                if (Steer(lane_.entry, false, kTurnWhileLeaving)) lane_.joining = false;
            } else if (Steer(LanePoint(lane_.near), false, kTurnWhileLeaving)) {
                phase_ = Phase::Patrol;
                outward_ = true;
                if (print) print("patrolling");
            }
            break;
        case Phase::Patrol:
            Patrol();
            Cheat();
            if (flying_) Fly(static_cast<float>(frame));
            break;
        case Phase::GoingOut:
            if (lane_.joining) {
                if (Steer(lane_.entry, false, kTurnWhileLeaving)) lane_.joining = false;
                break;
            }
            // Falling past the zone's reach, the bot dies at its next damage tick.
            if (Steer(LanePoint(lane_.far), true, kTurnWhileLeaving)) Stand();
            break;
        case Phase::Dead:
            Stand();
            MoveWhileDead();
            break;
        case Phase::Idle:
            Stand();
            break;
    }
}

void BotPilot::Begin(Player& player, PlayerMovement& movement) {
    if (PlayerMovement* old = movement_.Get()) old->onLocalMove = nullptr;
    player_ = &player;
    movement_ = &movement;
    movement.onLocalMove = [this](const PlayerMovement::Move&) { ++stats_.moves; };
    route_ = movement.route;
    normalWalkSpeed_ = movement.walkSpeed;
    normalRunSpeed_ = movement.runSpeed;
    phase_ = Phase::Waiting;
    aliveSince_ = now_;
    std::uniform_real_distribution<double> soon(1, 4);
    nextJump_ = now_ + soon(random_);
    nextRunToggle_ = now_ + soon(random_);
    nextCheat_ = now_ + soon(random_);
}

bool BotPilot::Blocked(const Vec3& start, const Vec3& direction) const {
    constexpr float kSameStart = 3;
    const float sameWay = std::cos(20 * math::kDeg2Rad);
    for (const auto& [from, way] : blocked_)
        if (glm::length(Flat(from - start)) < kSameStart && glm::length(way) > 1e-3f &&
            glm::dot(glm::normalize(way), direction) > sameWay)
            return true;
    return false;
}

bool BotPilot::Stuck() {
    constexpr float kProgress = 0.5f;
    constexpr double kStuckSeconds = 3;
    if (glm::length(Flat(stats_.position - progressFrom_)) > kProgress) {
        progressFrom_ = stats_.position;
        progressAt_ = now_;
    }
    return now_ - progressAt_ > kStuckSeconds;
}

void BotPilot::NoteResets() {
    const PlayerMovement& movement = *movement_.Get();
    if (movement.route == route_) return;
    route_ = movement.route;
    ++stats_.resets;
    if (!cheatAnswered_ && now_ - lastCheat_ <= kRefusalWindow) {
        ++stats_.refused;
        cheatAnswered_ = true;
        // Answered: the server has the body back on the ground.
        if (flying_) EndCheat();
    }
}

Vec3 BotPilot::LanePoint(float distance) const {
    return lane_.start + lane_.direction * distance;
}

std::optional<BotPilot::Lane> BotPilot::ChooseLane(const Vec3& from, bool leaveZone,
                                                   bool otherStarts) {
    Vec3 centre{0, 0, 0};
    if (const auto* zone = world_.FindObjectOfType<BattleRoyaleSphere>())
        centre = zone->transform().position();
    // A crowded spawn sends the bot on to a lane of another start position.
    std::vector<Vec3> starts{from};
    if (otherStarts)
        for (const NetworkStartPosition* start : world_.FindObjectsOfType<NetworkStartPosition>())
            if (glm::length(Flat(start->transform().position() - from)) > 0.5f)
                starts.push_back(start->transform().position());
    const int preferred = (number_ * 7) % kLaneAngles;

    std::optional<Lane> best;
    float bestScore = -1e9f;
    int bestRank = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const Vec3& start = starts[k];
        Vec3 out = Flat(start - centre);
        out = glm::length(out) < 0.5f ? Vec3{0, 0, 1} : glm::normalize(out);
        for (int i = 0; i < kLaneAngles; ++i) {
            const float offset =
                (static_cast<float>(i) - (kLaneAngles - 1) / 2.0f) * kLaneAngleStep;
            const Vec3 direction = math::Rotate(math::Euler(0, offset, 0), out);
            const auto open =
                OpenLength(start, direction, leaveZone ? kLongestWayOut : kLaneFar, leaveZone);
            if (!open || Blocked(start, direction)) continue;
            // Another start's lane is joined well inside its patrol, where lanes are far enough
            // apart to walk across and only bots leaving their spawns pass.
            const Vec3 entry = start + direction * (k == 0 ? 0.0f : kLaneEntry);
            if (k > 0 && !CanWalkOver(from, entry, starts)) continue;
            // Lanes closer than kCrowded touch near their start; walking over to another start
            // must buy a clearly emptier lane.
            float score = std::min(Separation(start, direction), kEnoughSeparation);
            if (score < kCrowded) score -= 100;
            if (k > 0) score -= kOtherStartCost;
            // Leaving the zone goes the shortest way out; patrols spread by the bot's number.
            const int rank = leaveZone ? std::abs(i - kLaneAngles / 2) : std::abs(i - preferred);
            if (score > bestScore || (score == bestScore && rank < bestRank)) {
                const float far = leaveZone ? *open + kPastTheEdge : kLaneFar;
                best = Lane{start, direction, leaveZone ? 0 : kLaneNear, far, k > 0, entry};
                bestScore = score;
                bestRank = rank;
            }
        }
    }
    if (best)
        log::Debug("lane from " + std::to_string(best->start.x) + "," +
                   std::to_string(best->start.z) + " towards " +
                   std::to_string(Yaw(best->direction)) + " degrees, score " +
                   std::to_string(bestScore));
    return best;
}

std::optional<float> BotPilot::OpenLength(const Vec3& from, const Vec3& direction, float length,
                                          bool toEdge) const {
    PhysicsWorld& physics = PhysicsWorld::Of(world_);
    const LayerMask everything = LayerMask::Everything();
    std::vector<RaycastHit> hits;
    // Players move on; only the scenery closes a lane.
    auto firstScenery = [&hits]() -> const RaycastHit* {
        for (const RaycastHit& hit : hits)
            if (hit.collider && !hit.collider->gameObject().CompareTag("Player")) return &hit;
        return nullptr;
    };
    auto groundAt = [&](const Vec3& point) -> std::optional<float> {
        physics.RaycastAll(point + Vec3{0, 2, 0}, Vec3{0, -1, 0}, hits, 4, everything,
                           QueryTriggerInteraction::Ignore);
        const RaycastHit* ground = firstScenery();
        if (!ground) return std::nullopt;
        return ground->point.y;
    };
    const auto ground = groundAt(from);
    if (!ground) return std::nullopt;
    // Flat, dry ground all the way (water shows as a lower floor); past the edge of the
    // world there is none.
    float open = length;
    for (float t = 1.5f; t <= length + 1; t += 1.5f) {
        const auto y = groundAt(from + direction * t);
        if (!y && toEdge) {
            open = t;
            break;
        }
        if (!y || std::fabs(*y - *ground) > 0.1f) return std::nullopt;
    }
    if (toEdge && open == length) return std::nullopt;
    // Body height and knee height: walls, posts, steps and slopes all close a lane; triggers
    // such as item drops are walked through.
    const float reach = open + (toEdge ? kPastTheEdge : 1.0f);
    const auto solid = QueryTriggerInteraction::Ignore;
    // Up to the top of the capsule: a platform a little over head height blocks it too.
    physics.SphereCastAll(from + Vec3{0, 1.5f, 0}, 0.6f, direction, hits, reach, everything, solid);
    if (firstScenery()) return std::nullopt;
    // As wide as the capsule with its skin, and clear of ground within the height tolerance.
    physics.SphereCastAll(from + Vec3{0, 0.65f, 0}, 0.55f, direction, hits, reach, everything,
                          solid);
    if (firstScenery()) return std::nullopt;
    return open;
}

bool BotPilot::CanWalkOver(const Vec3& from, const Vec3& to,
                           const std::vector<Vec3>& starts) const {
    const Vec3 path = Flat(to - from);
    const float length = glm::length(path);
    if (length < 1) return true;
    const Vec3 direction = path / length;
    for (std::size_t k = 1; k < starts.size(); ++k) {
        const Vec3 offset = Flat(starts[k] - from);
        const float along = std::clamp(glm::dot(offset, direction), 0.0f, length);
        if (glm::length(offset - direction * along) < kStartClearance) return false;
    }
    return OpenLength(from, direction, length, false).has_value();
}

float BotPilot::Separation(const Vec3& from, const Vec3& direction) const {
    // Lanes are rays from the spawn, so the angle to a player further out on another lane is
    // what keeps two lanes apart.
    float separation = 180;
    for (const Player* other : world_.FindObjectsOfType<Player>()) {
        if (other == player_.Get()) continue;
        const Transform& body = other->transform();
        Vec3 to = Flat(body.position() - from);
        if (glm::length(to) > kLaneFar + 5) continue;
        // One still on its way to a lane shows the lane by where it is heading.
        if (glm::length(to) < kLaneNear)
            to = Flat(body.position() + body.forward() * kLaneNear - from);
        if (glm::length(to) < 1e-3f) continue;
        const float cosine = std::clamp(glm::dot(glm::normalize(to), direction), -1.0f, 1.0f);
        separation = std::min(separation, std::acos(cosine) * math::kRad2Deg);
    }
    if (lanes_) {
        std::lock_guard lock(lanes_->mutex);
        for (const auto& [number, taken] : lanes_->byBot) {
            if (number == number_ || glm::length(Flat(taken.start - from)) > 0.5f) continue;
            const float cosine = std::clamp(glm::dot(taken.direction, direction), -1.0f, 1.0f);
            separation = std::min(separation, std::acos(cosine) * math::kRad2Deg);
        }
    }
    return separation;
}

bool SteerTowards(ScriptedInput& input, const Transform& body, const Vec3& target,
                  float turnOnTheSpot, bool& arrived) {
    const Vec3 to = Flat(target - body.position());
    arrived = glm::length(to) < 0.5f;
    if (arrived) {
        StandStill(input);
        return false;
    }
    const float error = WrapDegrees(Yaw(to) - Yaw(body.forward()));
    const bool walk = std::fabs(error) <= turnOnTheSpot;
    input.HoldAxis("Horizontal2", std::clamp(error / 30.0f, -1.0f, 1.0f));
    input.HoldAxis("Vertical", walk ? 1.0f : 0.0f);
    return walk;
}

void StandStill(ScriptedInput& input) {
    input.HoldAxis("Horizontal2", 0);
    input.HoldAxis("Vertical", 0);
}

bool BotPilot::Steer(const Vec3& target, bool run, float turnOnTheSpot) {
    bool arrived = false;
    walking_ = SteerTowards(input_, player_->transform(), target, turnOnTheSpot, arrived);
    SetRunning(run && walking_);
    return arrived;
}

void BotPilot::Stand() {
    walking_ = false;
    StandStill(input_);
    SetRunning(false);
}

void BotPilot::SetRunning(bool run) {
    if (run == shiftHeld_) return;
    shiftHeld_ = run;
    if (run)
        input_.Press(KeyCode::LeftShift);
    else
        input_.Release(KeyCode::LeftShift);
}

void BotPilot::Patrol() {
    std::uniform_real_distribution<double> pause(1, 3);
    if (now_ >= nextRunToggle_) {
        running_ = !running_;
        nextRunToggle_ = now_ + pause(random_);
    }
    if (Steer(LanePoint(outward_ ? lane_.far : lane_.near), running_, kTurnOnTheSpot))
        outward_ = !outward_;
    const MoveState state = movement_->state;
    if (now_ >= nextJump_ && cheatUntil_ < 0 &&
        (state == MoveState::WALKING || state == MoveState::RUNNING)) {
        input_.Tap(KeyCode::Space);
        lastJump_ = now_;
        nextJump_ = now_ + 1 + pause(random_);
    }
}

void BotPilot::Cheat() {
    PlayerMovement& movement = *movement_.Get();
    if (cheatUntil_ >= 0 && now_ >= cheatUntil_) EndCheat();
    if (cheat_ != BotCheat::Speed && cheat_ != BotCheat::Teleport && cheat_ != BotCheat::Fly)
        return;
    if (now_ < nextCheat_ || cheatUntil_ >= 0 || TooLateToCheat()) return;
    // On the ground and walking straight, with room ahead on the lane: airborne moves have
    // no speed limit, so a cheat there would prove nothing.
    const CharacterControllerVelt* controller = movement.controller();
    if (!walking_ || now_ < lastJump_ + 1.5 || !controller || !controller->isGrounded() ||
        (movement.state != MoveState::WALKING && movement.state != MoveState::RUNNING))
        return;
    const Vec3 position = player_->transform().position();
    const float room = glm::length(Flat(LanePoint(outward_ ? lane_.far : lane_.near) - position));
    // Running three times too fast covers 6 m before the cheat ends (the first move already
    // shows it); a teleport only needs its own distance.
    const float needed = cheat_ == BotCheat::Teleport ? kTeleportDistance + 2 : 8;
    if (room < needed) return;
    if (cheat_ == BotCheat::Speed) {
        movement.walkSpeed = normalWalkSpeed_ * kSpeedCheatFactor;
        movement.runSpeed = normalRunSpeed_ * kSpeedCheatFactor;
        cheatUntil_ = now_ + kSpeedCheatSeconds;
    } else if (cheat_ == BotCheat::Fly) {
        flying_ = true;
        cheatUntil_ = now_ + kFlySeconds;
    } else {
        movement.Warp(position + Flat(player_->transform().forward()) * kTeleportDistance);
    }
    NoteCheat(kCheatInterval);
}

void BotPilot::Fly(float frame) {
    PlayerMovement& movement = *movement_.Get();
    const Transform& body = player_->transform();
    // Placed, not moved: the capsule would stop at nothing in the open anyway, and the state
    // machine keeps the body in the air while it is not grounded.
    movement.state = MoveState::AIRBORNE;
    movement.Warp(body.position() + Vec3{0, kFlyRise * frame, 0} +
                  Flat(body.forward()) * (kFlyAhead * frame));
}

void BotPilot::EndCheat() {
    flying_ = false;
    if (cheatUntil_ < 0) return;
    cheatUntil_ = -1;
    if (PlayerMovement* movement = movement_.Get()) {
        movement->walkSpeed = normalWalkSpeed_;
        movement->runSpeed = normalRunSpeed_;
    }
}

void BotPilot::MoveWhileDead() {
    if (cheat_ != BotCheat::DeadMove) return;
    const PlayerRespawning* respawning = player_->respawning();
    const double respawnAt = diedAt_ + (respawning ? respawning->respawnTime : 10);
    // Keep clear of the respawn's own reset so each reset answers one cheat; the client learns
    // of the death late on a loaded server, so the respawn may come seconds before it expects.
    if (now_ < diedAt_ + 1 || now_ > respawnAt - 4 || now_ < nextCheat_ || TooLateToCheat()) return;
    const Transform& body = player_->transform();
    movement_->Warp(body.position() + Flat(body.forward()) * kDeadMoveDistance);
    NoteCheat(1);
}

bool BotPilot::TooLateToCheat() const {
    // A reset takes a round trip and a loaded server's queue to come back.
    return leavesAt >= 0 && now_ > leavesAt - 2 * kRefusalWindow;
}

void BotPilot::NoteCheat(double nextAfter) {
    ++stats_.cheats;
    lastCheat_ = now_;
    cheatAnswered_ = false;
    nextCheat_ = now_ + nextAfter;
}

}  // namespace survival
