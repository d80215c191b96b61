#include "game/player/player_movement.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/net/network_identity.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "game/common/utils.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/move_codec.h"
#include "game/player/player_look.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"

namespace survival {

namespace {
constexpr float kStanding = 1;
constexpr float kCrouched = 0.5f;
constexpr float kProne = 0.25f;
}  // namespace

const char* MoveStateName(MoveState state) {
    switch (state) {
        case MoveState::IDLE:
            return "IDLE";
        case MoveState::WALKING:
            return "WALKING";
        case MoveState::RUNNING:
            return "RUNNING";
        case MoveState::CROUCHING:
            return "CROUCHING";
        case MoveState::CRAWLING:
            return "CRAWLING";
        case MoveState::AIRBORNE:
            return "AIRBORNE";
        case MoveState::CLIMBING:
            return "CLIMBING";
        case MoveState::SWIMMING:
            return "SWIMMING";
        case MoveState::DEAD:
            return "DEAD";
    }
    return "";
}

PlayerMovement::PlayerMovement() {
    RegisterCommand<&PlayerMovement::CmdFixedMove>("CmdFixedMove");
    RegisterObserverCall<&PlayerMovement::RpcFixedMove>("RpcFixedMove");
    RegisterObserverCall<&PlayerMovement::RpcForceReset>("RpcForceReset");
}

void PlayerMovement::Awake() {
    ClampBufferSettings();
    world().Registry<MovingPlayers>().Add(*this);
    combat_ = GetComponent<Combat>();
    controller_ = GetComponent<CharacterControllerVelt>();
    controllerCollider_ = GetComponent<CapsuleCollider>();
    health_ = GetComponent<Health>();
    endurance_ = GetComponent<Endurance>();
    look_ = GetComponent<PlayerLook>();
    animator_ = GetComponentInChildren<Animator>(true);
    if (!feetAudioPath.empty()) {
        if (Transform* child = transform().Find(feetAudioPath))
            feetAudio_ = child->gameObject().GetComponent<AudioSource>();
        else
            log::Warning(name() + ": no feet audio at '" + feetAudioPath + "'");
    } else {
        feetAudio_ = GetComponent<AudioSource>();
    }
    if (!controller_) log::Warning(name() + ": PlayerMovement needs a CharacterControllerVelt");
}

void PlayerMovement::OnStartServer() {
    StartMoveClock();
}

void PlayerMovement::StartMoveClock() {
    // From the moment the owner may move: a client that loaded slowly sends what it made
    // meanwhile in one batch, which the clock has to allow for.
    moveAllowance_ = 0;
    lastAdmitTime_ = world().RealtimeNow();
}

void PlayerMovement::OnDestroy() {
    world().Registry<MovingPlayers>().Remove(*this);
}

CharacterControllerVelt* PlayerMovement::controller() const {
    return controller_.Get();
}

Collider* PlayerMovement::ladderCollider() const {
    return ladder_.Get();
}

Collider* PlayerMovement::waterCollider() const {
    return water_.Get();
}

bool PlayerMovement::inWater() const {
    return waterCollider() != nullptr;
}

bool PlayerMovement::EventLadderEnter() const {
    return ladderCollider() != nullptr;
}

bool PlayerMovement::isLocal() const {
    return identity() == nullptr || isLocalPlayer();
}

Input& PlayerMovement::input() const {
    return Input::Of(world());
}

bool PlayerMovement::AnyInputActive() const {
    return input().textFieldFocused();
}

// --- queries ---

bool PlayerMovement::isGroundedWithinTolerance() const {
    const CharacterControllerVelt* c = controller();
    if (!c) return false;
    return c->isGrounded() || c->velocity().y > -fallMinimumMagnitude;
}

Vec2 PlayerMovement::GetInputDirection() const {
    if (AnyInputActive()) return {0, 0};
    Vec2 dir{input().GetAxis("Horizontal"), input().GetAxis("Vertical")};
    if (glm::length(dir) > 1) dir = math::Normalized(dir);
    return dir;
}

Vec3 PlayerMovement::GetDesiredDirection(Vec2 inputDir) const {
    return transform().forward() * inputDir.y + transform().right() * inputDir.x;
}

float PlayerMovement::GetWalkOrRunSpeed() const {
    const Endurance* e = endurance_.Get();
    const bool canRun =
        !AnyInputActive() && input().GetKey(runKey) && e != nullptr && e->current() > 0;
    return canRun ? runSpeed : walkSpeed;
}

float PlayerMovement::ApplyGravity(float moveDirY) const {
    const CharacterControllerVelt* c = controller();
    if (c && c->isGrounded()) return 0;
    const float g = PhysicsWorld::Of(world()).gravity().y;
    return moveDirY + g * gravityMultiplier * time().fixedDeltaTime();
}

bool PlayerMovement::EventDied() const {
    const Health* h = health_.Get();
    return h != nullptr && h->current() == 0;
}

bool PlayerMovement::EventJumpRequested() const {
    const CharacterControllerVelt* c = controller();
    return isGroundedWithinTolerance() && c && c->slidingState() == SlidingState::NONE &&
           jumpKeyPressed;
}

bool PlayerMovement::EventLanded() const {
    const CharacterControllerVelt* c = controller();
    return c && c->isGrounded();
}

bool PlayerMovement::EventUnderWater() const {
    const Collider* water = waterCollider();
    const CharacterControllerVelt* c = controller();
    if (!water || !c) return false;
    const Vec3 position = transform().position();
    const Vec3 origin{position.x, water->bounds().max().y, position.z};
    const float height = controllerCollider_ ? controllerCollider_->height *
                                                   controllerCollider_->transform().lossyScale().y
                                             : c->scaledHeight();
    // The water volume itself is no ground to stand on.
    const LayerMask mask = canStandInWaterCheckLayers & ~LayerMask::Of(water->gameObject().layer());
    const auto hit =
        Utils::RaycastWithout(origin, vec3::down, height * underwaterThreshold, gameObject(), mask);
    return !hit.has_value();
}

bool PlayerMovement::EventLadderExit() const {
    const Collider* ladder = ladderCollider();
    if (!ladder) return false;
    const Bounds own = controllerCollider_ ? controllerCollider_->bounds() : controller()->bounds();
    return !ladder->bounds().Intersects(own);
}

// --- helpers of the state functions ---

bool PlayerMovement::Resize(float factor) {
    CharacterControllerVelt* c = controller();
    if (!c) return false;
    return c->TrySetHeight(factor * c->defaultHeight(), true, true, false);
}

void PlayerMovement::RotateWithKeys() {
    if (AnyInputActive()) return;
    const float degrees = input().GetAxis("Horizontal2") * rotationSpeed * time().fixedDeltaTime();
    if (degrees != 0) transform().Rotate(vec3::up, degrees, Space::Self);
}

void PlayerMovement::SetUprightMotion(float speed, const Vec3& desiredDir) {
    RotateWithKeys();
    moveDir.x = speed * desiredDir.x;
    moveDir.y = ApplyGravity(moveDir.y);
    moveDir.z = speed * desiredDir.z;
}

float PlayerMovement::StepLength() const {
    return state == MoveState::WALKING ? 1.0f : runStepLength;
}

void PlayerMovement::ProgressStepCycle(Vec2 inputDir, float speed) {
    const CharacterControllerVelt* c = controller();
    if (c && math::SqrMagnitude(c->velocity()) > 0 && (inputDir.x != 0 || inputDir.y != 0))
        stepCycle +=
            (math::Magnitude(c->velocity()) + speed * StepLength()) * time().fixedDeltaTime();
    if (stepCycle > nextStep) {
        nextStep = stepCycle + runStepInterval;
        PlayFootStepAudio();
    }
}

void PlayerMovement::PlayFootStepAudio() {
    const CharacterControllerVelt* c = controller();
    if (!c || !c->isGrounded()) return;
    AudioSource* audio = feetAudio_.Get();
    if (!audio || footstepSounds.empty()) return;
    // With one clip there is nothing to alternate with.
    if (footstepSounds.size() == 1) {
        audio->PlayOneShot(footstepSounds[0]);
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(1, footstepSounds.size() - 1);
    const std::size_t n = pick(random_);
    audio->PlayOneShot(footstepSounds[n]);
    std::swap(footstepSounds[n], footstepSounds[0]);
}

void PlayerMovement::PlayClip(const std::string& clip) {
    AudioSource* audio = feetAudio_.Get();
    if (!audio || clip.empty()) return;
    audio->clip = clip;
    audio->Play();
}

void PlayerMovement::EnterLadder() {
    if (!isLocal()) return;
    if (PlayerLook* look = look_.Get()) look->InitializeFreeLook();
    if (const Collider* ladder = ladderCollider()) {
        Vec3 forward = ladder->transform().forward();
        forward.y = 0;
        if (math::SqrMagnitude(forward) > 0) transform().SetForward(forward);
    }
}

void PlayerMovement::Straighten() {
    transform().SetRotation(math::Euler(0, transform().eulerAngles().y, 0));
}

// --- the state functions ---

MoveState PlayerMovement::UpdateIDLE(Vec2 inputDir, const Vec3& desiredDir) {
    SetUprightMotion(walkSpeed, desiredDir);
    if (EventDied()) {
        Resize(kProne);
        return MoveState::DEAD;
    }
    if (!isGroundedWithinTolerance()) {
        sprintingBeforeAirborne = false;
        return MoveState::AIRBORNE;
    }
    if (EventJumpRequested()) {
        sprintingBeforeAirborne = false;
        moveDir.y = jumpSpeed;
        PlayClip(jumpSound);
        return MoveState::AIRBORNE;
    }
    if (EventCrouchToggle()) return Resize(kCrouched) ? MoveState::CROUCHING : MoveState::IDLE;
    if (EventCrawlToggle()) return Resize(kProne) ? MoveState::CRAWLING : MoveState::IDLE;
    if (EventLadderEnter()) {
        EnterLadder();
        return MoveState::CLIMBING;
    }
    if (EventUnderWater()) return Resize(kProne) ? MoveState::SWIMMING : MoveState::IDLE;
    return inputDir.x != 0 || inputDir.y != 0 ? MoveState::WALKING : MoveState::IDLE;
}

MoveState PlayerMovement::UpdateWALKINGandRUNNING(Vec2 inputDir, const Vec3& desiredDir) {
    const float speed = GetWalkOrRunSpeed();
    SetUprightMotion(speed, desiredDir);
    const auto stay = [&] {
        ProgressStepCycle(inputDir, speed);
        return speed == walkSpeed ? MoveState::WALKING : MoveState::RUNNING;
    };
    if (EventDied()) {
        Resize(kProne);
        return MoveState::DEAD;
    }
    if (!isGroundedWithinTolerance()) {
        sprintingBeforeAirborne = speed == runSpeed;
        return MoveState::AIRBORNE;
    }
    if (EventJumpRequested()) {
        moveDir.y = jumpSpeed;
        sprintingBeforeAirborne = speed == runSpeed;
        PlayClip(jumpSound);
        return MoveState::AIRBORNE;
    }
    if (EventCrouchToggle()) return Resize(kCrouched) ? MoveState::CROUCHING : stay();
    if (EventCrawlToggle()) return Resize(kProne) ? MoveState::CRAWLING : stay();
    if (EventLadderEnter()) {
        EnterLadder();
        return MoveState::CLIMBING;
    }
    if (EventUnderWater()) return Resize(kProne) ? MoveState::SWIMMING : stay();
    if (moveDir.x == 0 && moveDir.z == 0) return MoveState::IDLE;
    return stay();
}

MoveState PlayerMovement::UpdateCROUCHING(Vec2 inputDir, const Vec3& desiredDir) {
    SetUprightMotion(crouchSpeed, desiredDir);
    const auto stay = [&] {
        ProgressStepCycle(inputDir, crouchSpeed);
        return MoveState::CROUCHING;
    };
    if (EventDied()) {
        Resize(kProne);
        return MoveState::DEAD;
    }
    if (!isGroundedWithinTolerance()) {
        if (!Resize(kStanding)) return stay();
        sprintingBeforeAirborne = false;
        return MoveState::AIRBORNE;
    }
    // A jump from a crouch only stands up.
    if (EventJumpRequested() || EventCrouchToggle())
        return Resize(kStanding) ? MoveState::IDLE : stay();
    if (EventCrawlToggle()) return Resize(kProne) ? MoveState::CRAWLING : stay();
    if (EventLadderEnter()) {
        if (!Resize(kStanding)) return stay();
        EnterLadder();
        return MoveState::CLIMBING;
    }
    if (EventUnderWater()) return Resize(kProne) ? MoveState::SWIMMING : stay();
    return stay();
}

MoveState PlayerMovement::UpdateCRAWLING(Vec2 inputDir, const Vec3& desiredDir) {
    SetUprightMotion(crawlSpeed, desiredDir);
    const auto stay = [&] {
        ProgressStepCycle(inputDir, crawlSpeed);
        return MoveState::CRAWLING;
    };
    if (EventDied()) {
        Resize(kProne);
        return MoveState::DEAD;
    }
    if (!isGroundedWithinTolerance()) {
        if (!Resize(kStanding)) return stay();
        sprintingBeforeAirborne = false;
        return MoveState::AIRBORNE;
    }
    if (EventJumpRequested()) return Resize(kStanding) ? MoveState::IDLE : stay();
    if (EventCrouchToggle()) return Resize(kCrouched) ? MoveState::CROUCHING : stay();
    if (EventCrawlToggle()) return Resize(kStanding) ? MoveState::IDLE : stay();
    if (EventLadderEnter()) {
        if (!Resize(kStanding)) return stay();
        EnterLadder();
        return MoveState::CLIMBING;
    }
    if (EventUnderWater()) return Resize(kProne) ? MoveState::SWIMMING : stay();
    return stay();
}

MoveState PlayerMovement::UpdateAIRBORNE(Vec2 /*inputDir*/, const Vec3& desiredDir) {
    SetUprightMotion(sprintingBeforeAirborne ? runSpeed : walkSpeed, desiredDir);
    if (EventDied()) {
        Resize(kProne);
        return MoveState::DEAD;
    }
    if (EventLanded()) {
        PlayClip(landSound);
        nextStep = stepCycle + 0.5f;
        return MoveState::IDLE;
    }
    if (EventLadderEnter()) {
        EnterLadder();
        return MoveState::CLIMBING;
    }
    if (EventUnderWater()) return Resize(kProne) ? MoveState::SWIMMING : MoveState::AIRBORNE;
    return MoveState::AIRBORNE;
}

MoveState PlayerMovement::UpdateCLIMBING(Vec2 inputDir, const Vec3& /*desiredDir*/) {
    if (EventDied()) {
        Straighten();
        ladder_ = nullptr;
        Resize(kProne);
        return MoveState::DEAD;
    }
    // A ladder that is gone (or whose trigger was left) ends the climb like leaving its bounds.
    if (!ladderCollider() || EventLadderExit()) {
        Straighten();
        ladder_ = nullptr;
        moveDir = vec3::zero;
        return MoveState::IDLE;
    }
    moveDir = ladderCollider()->transform().rotation() *
              Vec3{inputDir.x * climbSpeed, inputDir.y * climbSpeed, 0};
    return MoveState::CLIMBING;
}

MoveState PlayerMovement::UpdateSWIMMING(Vec2 /*inputDir*/, const Vec3& desiredDir) {
    if (EventDied()) {
        Resize(kProne);
        return MoveState::DEAD;
    }
    // A resize that does not fit skips straight to swimming on.
    if (EventLadderEnter()) {
        if (Resize(kStanding)) {
            EnterLadder();
            return MoveState::CLIMBING;
        }
    } else if (!EventUnderWater() && Resize(kStanding)) {
        return MoveState::IDLE;
    }
    RotateWithKeys();
    moveDir.x = swimSpeed * desiredDir.x;
    moveDir.z = swimSpeed * desiredDir.z;
    const Collider* water = waterCollider();
    const CharacterControllerVelt* c = controller();
    moveDir.y =
        water && c ? (water->bounds().max().y - c->bounds().min().y - swimSurfaceOffset) * swimSpeed
                   : 0;
    return MoveState::SWIMMING;
}

MoveState PlayerMovement::UpdateDEAD(Vec2 /*inputDir*/, const Vec3& /*desiredDir*/) {
    moveDir.x = 0;
    moveDir.z = 0;
    moveDir.y = ApplyGravity(moveDir.y);
    const Health* h = health_.Get();
    if (h == nullptr || h->current() <= 0) return MoveState::DEAD;
    Resize(kStanding);
    return MoveState::IDLE;
}

// --- one physics step ---

void PlayerMovement::UpdateState(Vec2 inputDir, const Vec3& desiredDir) {
    switch (state) {
        case MoveState::IDLE:
            state = UpdateIDLE(inputDir, desiredDir);
            break;
        case MoveState::WALKING:
        case MoveState::RUNNING:
            state = UpdateWALKINGandRUNNING(inputDir, desiredDir);
            break;
        case MoveState::CROUCHING:
            state = UpdateCROUCHING(inputDir, desiredDir);
            break;
        case MoveState::CRAWLING:
            state = UpdateCRAWLING(inputDir, desiredDir);
            break;
        case MoveState::AIRBORNE:
            state = UpdateAIRBORNE(inputDir, desiredDir);
            break;
        case MoveState::CLIMBING:
            state = UpdateCLIMBING(inputDir, desiredDir);
            break;
        case MoveState::SWIMMING:
            state = UpdateSWIMMING(inputDir, desiredDir);
            break;
        case MoveState::DEAD:
            state = UpdateDEAD(inputDir, desiredDir);
            break;
        default:
            log::Error("Unhandled Movement State: " + std::to_string(static_cast<int>(state)));
            break;
    }
}

void PlayerMovement::MoveController(float dt) {
    CharacterControllerVelt* c = controller();
    if (!c) return;
    if (!c->isGrounded()) lastFallVelocity = c->velocity();
    c->Move(moveDir * dt);
    bodyVelocity = c->velocity();
}

PlayerMovement::Move PlayerMovement::CurrentMove() const {
    Move move;
    move.route = route;
    move.state = state;
    move.position = transform().position();
    move.yRotation = transform().eulerAngles().y;
    return move;
}

void PlayerMovement::UpdateJumpLeg() {
    const Animator* animator = animator_.Get();
    if (!animator) return;
    const float phase = math::Repeat(animator->normalizedTime() + runCycleLegOffset, 1);
    jumpLegValue = phase < 0.5f ? 1.0f : -1.0f;
}

void PlayerMovement::FixedUpdate() {
    if (!controller()) return;
    if (!isLocal()) {
        ReplayStep();
        return;
    }
    const Vec2 inputDir = GetInputDirection();
    const Vec3 desiredDir = GetDesiredDirection(inputDir);
    UpdateState(inputDir, desiredDir);
    MoveController(time().fixedDeltaTime());
    const Move move = CurrentMove();
    if (onLocalMove) onLocalMove(move);
    if (identity() && isLocalPlayer()) CallCommand<&PlayerMovement::CmdFixedMove>(move);
    UpdateJumpLeg();
    jumpKeyPressed = false;
    crawlKeyPressed = false;
    crouchKeyPressed = false;
    if (identity() && isServer() && lastState == MoveState::AIRBORNE &&
        state != MoveState::AIRBORNE)
        ApplyFallDamage();
    lastState = state;
}

void PlayerMovement::Update() {
    if (!isLocal()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    if (AnyInputActive()) return;
    const Input& in = input();
    // Latched until the next physics step, so a press between two steps is used exactly once.
    if (in.GetButtonDown("Jump")) jumpKeyPressed = true;
    if (in.GetKeyDown(crawlKey)) crawlKeyPressed = true;
    if (in.GetKeyDown(crouchKey)) crouchKeyPressed = true;
}

void PlayerMovement::Warp(const Vec3& position, const Quat& rotation) {
    Place(position, rotation);
    if (identity() && isServer()) {
        // Moves the clients made before this point are void from now on.
        route = static_cast<uint8_t>(route + 1);
        pendingMoves.clear();
        lastClaim_ = position;
        bounds_.Restart();
        overrun_ = false;
        StartMoveClock();
        CallObservers<&PlayerMovement::RpcForceReset>(position, route);
    }
}

void PlayerMovement::Place(const Vec3& position, const Quat& rotation) {
    world().Registry<MovingPlayers>().Invalidate();
    transform().SetRotation(rotation);
    if (CharacterControllerVelt* c = controller())
        c->SetPosition(position, true);
    else
        transform().SetPosition(position);
    moveDir = vec3::zero;
}

// --- the networked half ---

namespace {

std::string Text(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

/// Whether a received move can be replayed at all: a known state, finite numbers.
bool IsWellFormed(const PlayerMovement::Move& move) {
    return MoveStateName(move.state)[0] != '\0' && std::isfinite(move.position.x) &&
           std::isfinite(move.position.y) && std::isfinite(move.position.z) &&
           std::isfinite(move.yRotation);
}

float FactorOf(MoveState state) {
    switch (state) {
        case MoveState::CROUCHING:
            return kCrouched;
        case MoveState::CRAWLING:
        case MoveState::SWIMMING:
        case MoveState::DEAD:
            return kProne;
        default:
            return kStanding;
    }
}

}  // namespace

void PlayerMovement::ClampBufferSettings() {
    minMoveBuffer = std::clamp(minMoveBuffer, 1, std::max(1, maxMoveBuffer));
    combineMovesAfter = std::clamp(combineMovesAfter, minMoveBuffer + 1,
                                   std::max(minMoveBuffer + 1, maxMoveBuffer));
    maxMoveBuffer =
        std::clamp(maxMoveBuffer, combineMovesAfter + 1, std::max(combineMovesAfter + 1, 50));
}

void PlayerMovement::CmdFixedMove(Move move) {
    if (!IsWellFormed(move)) {
        log::Warning(name() + ": malformed move dropped");
        return;
    }
    if (move.route != route) return;  // made before the last reset
    if (!isLocalPlayer()) Admit(move);
    CallObservers<&PlayerMovement::RpcFixedMove>(move);
}

void PlayerMovement::Admit(const Move& move) {
    // The owner makes one move per step of its clock, so the real time since the last move
    // says how many may have come by now (the game clock may lag it on a slow server): moves
    // that come late come in a batch, and a batch of late moves is taken, while moves ahead
    // of the clock by more than that are not.
    // A stall of the server or of the network holds back every player's moves at once, so
    // the clock banks a few seconds of moves, not just a buffer's worth; a server frame that
    // itself ran for seconds held them back for that long too.
    const double now = world().RealtimeNow();
    const double banked =
        std::max(static_cast<double>(k_LateMoves),
                 (k_LateSeconds + time().realtimeDelta()) / time().fixedDeltaTime());
    moveAllowance_ =
        std::min(moveAllowance_ + (now - lastAdmitTime_) / time().fixedDeltaTime(), banked);
    lastAdmitTime_ = now;
    const auto queued = static_cast<int32_t>(pendingMoves.size());
    // Beyond the buffer only moves the clock allows are taken; arrivals jitter by a move or
    // two either way, and a server that fell behind must not blame that on the owner.
    constexpr double kJitter = 2;
    const bool room =
        queued < maxMoveBuffer || (moveAllowance_ > -kJitter && queued < maxMoveBuffer + banked);
    if (!room || moveAllowance_ < -k_LateMoves) {
        overrun_ = true;
        return;
    }
    pendingMoves.push_back(move);
    world().Registry<MovingPlayers>().Invalidate();
    moveAllowance_ -= 1;
}

void PlayerMovement::RpcFixedMove(Move move) {
    if (isServer() || isLocalPlayer()) return;
    if (!IsWellFormed(move)) return;
    if (pendingMoves.size() >= static_cast<std::size_t>(maxMoveBuffer)) return;
    pendingMoves.push_back(move);
}

void PlayerMovement::RpcForceReset(Vec3 position, uint8_t newRoute) {
    if (isServer()) return;  // the server already placed it
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    Place(position, transform().rotation());
    route = newRoute;
    pendingMoves.clear();
}

void PlayerMovement::Warp(const Vec3& position) {
    Warp(position, transform().rotation());
}

void PlayerMovement::RubberbandCheck(const Vec3& expectedPosition) {
    const Vec3 at = transform().position();
    if (glm::distance(at, expectedPosition) >= rubberDistance) {
        Warp(at);
        ++rubbered;
    }
}

float PlayerMovement::GetMaximumSpeedForState(MoveState moveState) const {
    switch (moveState) {
        case MoveState::IDLE:
        case MoveState::WALKING:
        case MoveState::RUNNING:
            return runSpeed;
        case MoveState::CROUCHING:
            return crouchSpeed;
        case MoveState::CRAWLING:
            return crawlSpeed;
        case MoveState::AIRBORNE:
            return std::numeric_limits<float>::max();
        case MoveState::CLIMBING:
            return climbSpeed;
        case MoveState::SWIMMING:
            return swimSpeed;
        case MoveState::DEAD:
            return 0;
    }
    log::Warning("Don't know how to calculate max speed for state: " +
                 std::to_string(static_cast<int>(moveState)));
    return 0;
}

bool PlayerMovement::DeadOnServer() const {
    // The server's own health decides, whatever state the client claims; only an object
    // without health goes by the state.
    if (const Health* h = health_.Get()) return h->current() <= 0;
    return state == MoveState::DEAD;
}

bool PlayerMovement::IsValidMove(const Vec3& move) const {
    // A dead body still falls; how fast is the bounds' business.
    const Vec3 moving{move.x, std::max(move.y, 0.0f), move.z};
    return glm::length(moving) <= epsilon || !DeadOnServer();
}

double PlayerMovement::SpeedLimit(MoveState previousState, MoveState nextState, bool combining,
                                  float extraSpeed) const {
    // In double: AIRBORNE's limit times the tolerance would overflow a float.
    double limit =
        std::max(GetMaximumSpeedForState(previousState), GetMaximumSpeedForState(nextState)) *
        (1.0 + validSpeedTolerance);
    // A dead body may still slide or be pushed by as much as a dead player may move.
    if (previousState == MoveState::DEAD || nextState == MoveState::DEAD)
        limit = std::max(limit, static_cast<double>(epsilon / time().fixedDeltaTime()));
    if (combining) limit *= 2;
    return limit + extraSpeed;
}

bool PlayerMovement::WasValidSpeed(const Vec3& moveVelocity, MoveState previousState,
                                   MoveState nextState, bool combining, float extraSpeed) const {
    const float speed = glm::length(Vec2{moveVelocity.x, moveVelocity.z});
    const double limit = SpeedLimit(previousState, nextState, combining, extraSpeed);
    if (speed <= limit) return true;
    log::Info(name() +
              " move rejected because too fast: combining=" + (combining ? "True" : "False") +
              " xz speed=" + std::to_string(speed) + " / " + std::to_string(limit) +
              " state=" + MoveStateName(previousState) + "=>" + MoveStateName(nextState));
    return false;
}

void PlayerMovement::ApplyFallDamage() {
    const float fall = std::fabs(lastFallVelocity.y);
    if (!(fall >= fallDamageMinimumMagnitude)) return;
    // Clamped before the conversion: a claimed fall can be far beyond what 32 bits hold.
    const double raw = std::nearbyint(static_cast<double>(fall) * fallDamageMultiplier);
    const auto damage = static_cast<int32_t>(
        std::clamp(raw, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
    if (Health* h = health_.Get()) h->SetCurrent(h->current() - damage);
    if (Combat* c = combat_.Get())
        c->CallObservers<&Combat::RpcOnReceivedDamage>(damage, transform().position(),
                                                       -lastFallVelocity);
}

void PlayerMovement::ReplayMoves(const Move& target, const Move* first, bool combining) {
    CharacterControllerVelt* c = controller();
    const bool server = identity() && isServer();
    const Vec3 start = transform().position();
    const MoveState previousState = state;
    const Vec3 delta = target.position - start;
    if (server && !IsValidMove(delta)) {
        Warp(start);
        log::Warning(name() + (combining ? " combined move: " : " single move: ") + Text(delta) +
                     " rejected and force reset to: " + Text(transform().position()) + "@" +
                     UtcNow());
        return;
    }
    // The allowance for pushes is measured, when a claim needs it, with the capsule as the
    // step found it.
    const CapsuleSize before = server ? SizeOfCapsule() : CapsuleSize{};
    state = target.state;
    // The owner's capsule took this posture before it made the move.
    FitCapsuleTo(state);
    c->Move(delta);
    // Turned after the move, which an upright capsule's turn does not change: the physics
    // then takes the new place and heading of the capsule at once, not one after the other.
    transform().SetRotation(math::Euler(0, target.yRotation, 0));
    if (combining) {
        bodyVelocity = (target.position - first->position) / time().fixedDeltaTime();
        ++combinedMoves;
    } else {
        bodyVelocity = c->velocity();
    }
    if (!server) return;
    if (!ClaimsAreValid(target, first, previousState, start, combining, before)) {
        // The reset sends the owner back to where this step began; no position check is due.
        Warp(start);
        return;
    }
    RubberbandCheck(target.position);
}

bool PlayerMovement::ClaimsAreValid(const Move& target, const Move* first, MoveState previousState,
                                    const Vec3& start, bool combining, const CapsuleSize& size) {
    // Measured between the owner's own claims: a gap to the server's capsule (it was blocked,
    // or pushed) is the position check's business, not speed.
    const Vec3 from = lastClaim_.value_or(start);
    // The push allowance costs a physics query, and a larger one only ever widens the limits:
    // claims within them without it need none. Only this capsule moved since the step began.
    const Claims claims{
        target, first, previousState, from, combining, BoundsLimits(), IsSupported(target.state)};
    MoveBounds trial = bounds_;
    if (ClaimsKeepTo(trial, claims, 0, false))
        bounds_ = trial;
    else if (!ClaimsKeepTo(bounds_, claims, PushAllowance(from, size), true))
        return false;
    lastClaim_ = target.position;
    return true;
}

bool PlayerMovement::ClaimsKeepTo(MoveBounds& bounds, const Claims& claims, float extraSpeed,
                                  bool logRefusal) const {
    const float dt = time().fixedDeltaTime();
    const MoveBounds::Limits& limits = claims.limits;
    const bool combining = claims.combining;
    Vec3 from = claims.from;
    MoveState fromState = claims.previousState;
    for (const Move* move : {claims.first, &claims.target}) {
        if (!move) continue;
        const Vec3 velocity = (move->position - from) / dt;
        const bool withinSpeed =
            logRefusal ? WasValidSpeed(velocity, fromState, move->state, combining, extraSpeed)
                       : glm::length(Vec2{velocity.x, velocity.z}) <=
                             SpeedLimit(fromState, move->state, combining, extraSpeed);
        if (!withinSpeed) return false;
        const float stateSpeed = std::min(
            std::max(GetMaximumSpeedForState(fromState), GetMaximumSpeedForState(move->state)),
            limits.groundSpeed);
        if (const auto refusal = bounds.Check(limits, velocity, fromState, move->state, stateSpeed,
                                              extraSpeed, claims.supported)) {
            if (logRefusal)
                log::Info(name() + " move rejected because " + *refusal +
                          " state=" + MoveStateName(fromState) + "=>" + MoveStateName(move->state));
            return false;
        }
        from = move->position;
        fromState = move->state;
    }
    return true;
}

PlayerMovement::CapsuleSize PlayerMovement::SizeOfCapsule() const {
    const CharacterControllerVelt* c = controller();
    return {c->scaledRadius() + c->skinWidth, c->scaledHeight(), c->transformedCenter(),
            c->skinWidth};
}

float PlayerMovement::PushAllowance(const Vec3& from, const CapsuleSize& size) const {
    // Two capsules that overlap push apart on both sides; that much speed is no cheat. The
    // server has the others where it replayed them, the owner saw them somewhere between
    // their last replayed and last received claims: an overlap in any of these pushes.
    const float reach = size.reach;
    float deepest = 0;
    auto overlap = [&](const Vec3& at, float contact) {
        const Vec3 apart = at - from;
        if (std::fabs(apart.y) < size.height)
            deepest = std::max(deepest, std::min(contact - std::hypot(apart.x, apart.z), contact));
    };
    for (const PlayerMovement* other :
         world().Registry<MovingPlayers>().Near(world(), *this, from)) {
        // Each controller keeps its skin clear of the other's capsule.
        const float contact = 2 * reach;
        overlap(other->transform().position(), contact);
        if (other->lastClaim_) overlap(*other->lastClaim_, contact);
        if (!other->pendingMoves.empty()) {
            overlap(other->pendingMoves.front().position, contact);
            overlap(other->pendingMoves.back().position, contact);
        }
    }
    // Any other character body (a monster's capsule) pushes from where the server has it. The
    // broadphase's boxes are enough to find them: a body clear of the box around the reach
    // gives no push.
    constexpr float kWidestBody = 1;  // radius of the widest body looked for
    const Vec3 centre = from + size.center;
    const float halfHeight = size.height * 0.5f;
    const Vec3 extent(reach + kWidestBody, halfHeight + size.skin, reach + kWidestBody);
    std::array<Collider*, 64> near{};
    const int count = PhysicsWorld::Of(world()).OverlapBounds(
        centre - extent, centre + extent, near, LayerMask::Everything(),
        QueryTriggerInteraction::Ignore, PhysicsWorld::BodiesOf::RigidbodiesOnly);
    for (int i = 0; i < count; ++i) {
        const auto* body = dynamic_cast<const CapsuleCollider*>(near[static_cast<std::size_t>(i)]);
        if (!body || &body->gameObject() == &gameObject() || !body->attachedRigidbody() ||
            body->GetComponentInParent<PlayerMovement>())
            continue;
        Vec3 top, bottom;
        float radius;
        body->Endpoints(top, bottom, radius);
        const Vec3 apart = (top + bottom) * 0.5f - centre;
        const float bodyHalfHeight = std::fabs(top.y - bottom.y) * 0.5f + radius;
        const float outsideX = std::max(std::fabs(apart.x) - extent.x, 0.0f);
        const float outsideZ = std::max(std::fabs(apart.z) - extent.z, 0.0f);
        if (std::fabs(apart.y) < halfHeight + bodyHalfHeight &&
            outsideX * outsideX + outsideZ * outsideZ <= radius * radius)
            deepest = std::max(
                deepest, std::min(reach + radius - std::hypot(apart.x, apart.z), reach + radius));
    }
    return deepest / time().fixedDeltaTime();
}

MoveBounds::Limits PlayerMovement::BoundsLimits() const {
    MoveBounds::Limits limits;
    limits.groundSpeed = std::max(walkSpeed, runSpeed);
    limits.takeOffSpeed = std::max(jumpSpeed, climbSpeed);
    limits.gravity = std::fabs(PhysicsWorld::Of(world()).gravity().y) * gravityMultiplier;
    if (const CharacterControllerVelt* c = controller()) limits.stepHeight = c->stepOffset;
    limits.tolerance = validSpeedTolerance;
    limits.step = time().fixedDeltaTime();
    return limits;
}

bool PlayerMovement::IsSupported(MoveState moveState) const {
    if (moveState == MoveState::CLIMBING || moveState == MoveState::SWIMMING) return true;
    CharacterControllerVelt* c = controller_.Get();
    if (c && c->isGrounded()) return true;
    // A little more than the grounded test's reach: the replay's capsule may hover a hair
    // above a step it came up.
    constexpr float kSupportDistance = 0.05f;
    return c &&
           c->CheckCollisionBelow(kSupportDistance, transform().position(), vec3::zero, true, true);
}

void PlayerMovement::FitCapsuleTo(MoveState moveState) {
    const CharacterControllerVelt* c = controller();
    if (!c) return;
    const float wanted = c->ValidateHeight(FactorOf(moveState) * c->defaultHeight());
    if (std::fabs(c->height - wanted) > 1e-4f) Resize(FactorOf(moveState));
}

void PlayerMovement::ReplayStep() {
    CharacterControllerVelt* c = controller();
    const bool server = identity() && isServer();
    // A posture the capsule could not take before (something above) is tried again.
    FitCapsuleTo(state);
    if (!c->isGrounded()) lastFallVelocity = bodyVelocity;
    auto queued = static_cast<int32_t>(pendingMoves.size());
    if (server && overrun_) {
        // More moves than the clock allows: faster than any honest owner.
        overrun_ = false;
        const std::string held = " (" + std::to_string(queued) + " queued, " +
                                 std::to_string(moveAllowance_) + " allowed)";
        Warp(transform().position());
        log::Info(name() + " moves came faster than the clock allows: force reset to: " +
                  Text(transform().position()) + held);
    } else if (queued > 0 && queued >= minMoveBuffer) {
        // A batch of late moves beyond the buffer is caught up with in this step, two at a time.
        const uint8_t routeBefore = route;
        int rounds = server && queued >= maxMoveBuffer ? (queued - combineMovesAfter) / 2 + 1 : 1;
        for (; rounds > 0 && route == routeBefore; --rounds) {
            queued = static_cast<int32_t>(pendingMoves.size());
            if (queued < 2 || queued < combineMovesAfter) {
                const Move move = pendingMoves.front();
                pendingMoves.pop_front();
                ReplayMoves(move, nullptr, false);
            } else {
                const Move first = pendingMoves.front();
                pendingMoves.pop_front();
                const Move second = pendingMoves.front();
                pendingMoves.pop_front();
                ReplayMoves(second, &first, true);
            }
        }
    }
    if (server && lastState == MoveState::AIRBORNE && state != MoveState::AIRBORNE)
        ApplyFallDamage();
    lastState = state;
}

// --- ladder and water volumes ---

void PlayerMovement::OnTriggerEnter(Collider& other) {
    if (identity() && !isClient()) return;
    if (other.gameObject().CompareTag("Ladder"))
        ladder_ = &other;
    else if (other.gameObject().CompareTag("Water"))
        water_ = &other;
}

void PlayerMovement::OnTriggerExit(Collider& other) {
    if (identity() && !isClient()) return;
    if (other.gameObject().CompareTag("Water") && waterCollider() == &other) water_ = nullptr;
    // Leaving the ladder's volume lets go of it in every state, not only while climbing.
    if (other.gameObject().CompareTag("Ladder") && ladderCollider() == &other) ladder_ = nullptr;
}

}  // namespace survival
