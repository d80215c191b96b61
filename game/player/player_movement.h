#pragma once
// The local player's movement: a state machine with one state per way of moving, run once
// per physics step, that turns input into the wanted velocity and carries the capsule by it.
// Postures resize the capsule only where the new one fits. The networked half (sending moves,
// replaying them for other players, server checks) shares these fields.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/ref.h"
#include "engine/input/key_code.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "game/common/network_component_non_alloc.h"
#include "game/player/move_bounds.h"
#include "game/player/move_state.h"
#include "game/player/moving_players.h"

namespace survival {

class Animator;
class AudioSource;
class CapsuleCollider;
class CharacterControllerVelt;
class Collider;
class Combat;
class Endurance;
class Health;
class Input;
class PlayerLook;
class PlayerMovement;

/// Name of a movement state ("IDLE"), or "" for a value outside the enumeration.
const char* MoveStateName(MoveState state);

class PlayerMovement : public NetworkComponentNonAlloc,
                       public IMoveStateSource,
                       public IPlayerMotion {
  public:
    /// One step as the owning client reports it; also the wire layout, in this order (18 bytes).
    struct Move {
        uint8_t route = 0;
        MoveState state = MoveState::IDLE;
        Vec3 position{0, 0, 0};
        /// Degrees about the vertical axis, 0 to 360.
        float yRotation = 0;
    };

    PlayerMovement();

    // --- settings ---
    float rotationSpeed = 150;
    float walkSpeed = 5;
    float runSpeed = 8;
    float runStepLength = 0.7f;
    float runStepInterval = 3;
    float runCycleLegOffset = 0.2f;
    KeyCode runKey = KeyCode::LeftShift;
    float crouchSpeed = 1.5f;
    KeyCode crouchKey = KeyCode::C;
    float crawlSpeed = 1;
    KeyCode crawlKey = KeyCode::V;
    /// Also the gain of the float-to-surface motion.
    float swimSpeed = 4;
    /// How far below the water surface the capsule's bottom floats.
    float swimSurfaceOffset = 0.25f;
    /// Share of the capsule height the water must exceed to swim.
    float underwaterThreshold = 0.9f;
    /// What counts as ground one can stand on in water.
    LayerMask canStandInWaterCheckLayers = ~LayerMask::Of(2);
    float jumpSpeed = 7;
    /// Falling slower than this (m/s) still counts as on the ground.
    float fallMinimumMagnitude = 6;
    float fallDamageMinimumMagnitude = 13;
    float fallDamageMultiplier = 2;
    float climbSpeed = 3;
    /// Factor on the world's gravity.
    float gravityMultiplier = 2;
    /// Moves that must be queued before replay starts.
    int32_t minMoveBuffer = 2;
    /// Queued moves from which each step replays two.
    int32_t combineMovesAfter = 5;
    /// Queue capacity; on the server a full queue forces a reset.
    int32_t maxMoveBuffer = 10;
    /// Gap between the server's replayed position and the claimed one that resets the client.
    float rubberDistance = 1;
    /// Extra share allowed above a state's maximum speed.
    float validSpeedTolerance = 0.2f;
    /// Footstep clip names; two or more keep the same clip from playing twice in a row.
    std::vector<std::string> footstepSounds;
    std::string jumpSound;
    std::string landSound;
    /// Child path of the audio source for feet sounds; empty: the object's own.
    std::string feetAudioPath;
    /// Opacity of the debug overlay's text by the camera's distance to the player, metres.
    Curve debugVisibilityCurve{{{0, 0.3f}, {15, 0.3f}, {20, 0}}};

    template <class V>
    void Fields(V& v) {
        v("rotationSpeed", rotationSpeed);
        v("walkSpeed", walkSpeed);
        v("runSpeed", runSpeed);
        v("runStepLength", runStepLength);
        v("runStepInterval", runStepInterval);
        v("runCycleLegOffset", runCycleLegOffset);
        v("runKey", runKey);
        v("crouchSpeed", crouchSpeed);
        v("crouchKey", crouchKey);
        v("crawlSpeed", crawlSpeed);
        v("crawlKey", crawlKey);
        v("swimSpeed", swimSpeed);
        v("swimSurfaceOffset", swimSurfaceOffset);
        v("underwaterThreshold", underwaterThreshold);
        v("canStandInWaterCheckLayers", canStandInWaterCheckLayers);
        v("jumpSpeed", jumpSpeed);
        v("fallMinimumMagnitude", fallMinimumMagnitude);
        v("fallDamageMinimumMagnitude", fallDamageMinimumMagnitude);
        v("fallDamageMultiplier", fallDamageMultiplier);
        v("climbSpeed", climbSpeed);
        v("gravityMultiplier", gravityMultiplier);
        v("minMoveBuffer", minMoveBuffer);
        v("combineMovesAfter", combineMovesAfter);
        v("maxMoveBuffer", maxMoveBuffer);
        v("rubberDistance", rubberDistance);
        v("validSpeedTolerance", validSpeedTolerance);
        v("footstepSounds", footstepSounds);
        v("jumpSound", jumpSound);
        v("landSound", landSound);
        v("feetAudioPath", feetAudioPath);
        v("debugVisibilityCurve", debugVisibilityCurve.keys);
    }

    // --- state other parts read ---
    MoveState state = MoveState::IDLE;
    /// State at the end of the previous physics step.
    MoveState lastState = MoveState::IDLE;
    /// Wanted velocity of this step, m/s.
    Vec3 moveDir{0, 0, 0};
    float stepCycle = 0;
    float nextStep = 0;
    bool crouchKeyPressed = false;
    bool crawlKeyPressed = false;
    bool jumpKeyPressed = false;
    bool sprintingBeforeAirborne = false;
    /// The controller's velocity during the last step spent off the ground.
    Vec3 lastFallVelocity{0, 0, 0};
    float jumpLegValue = 0;
    /// The body's velocity of the last step.
    Vec3 bodyVelocity{0, 0, 0};

    MoveState moveState() const override { return state; }
    Vec3 velocity() const override { return bodyVelocity; }
    float jumpLeg() const override { return jumpLegValue; }
    Vec3 lastFall() const override { return lastFallVelocity; }
    void Warp(const Vec3& position, const Quat& rotation) override;

    // --- the networked half ---
    /// Largest move a dead player may make.
    static constexpr float epsilon = 0.1f;
    /// Epoch of moves since the last reset.
    uint8_t route = 0;
    /// Steps that replayed two moves (statistics).
    int32_t combinedMoves = 0;
    /// Resets caused by the position check (statistics).
    int32_t rubbered = 0;
    /// Received moves not yet replayed.
    std::deque<Move> pendingMoves;
    /// Where the last replayed move claimed to end, on the server.
    const std::optional<Vec3>& lastClaim() const { return lastClaim_; }

    /// Clamps the buffer settings into a consistent order (min < combine < max <= 50).
    void ClampBufferSettings();
    /// Owning client to server: one move per physics step.
    void CmdFixedMove(Move move);
    /// Server to every observer: a move to replay.
    void RpcFixedMove(Move move);
    /// Server to every observer: back to `position`, moves of older routes are void.
    void RpcForceReset(Vec3 position, uint8_t newRoute);
    /// Places the player at `position`; on the server also starts a new route and tells
    /// every client (respawns use the overload with a rotation, which does the same).
    void Warp(const Vec3& position);
    /// Server: resets the client to the replayed position when its claim is too far from it.
    void RubberbandCheck(const Vec3& expectedPosition);
    float GetMaximumSpeedForState(MoveState moveState) const;
    /// False for a move longer than epsilon by a dead player; falling does not count.
    bool IsValidMove(const Vec3& move) const;
    /// Whether the horizontal speed is within what the states allow; `extraSpeed` is what a
    /// push out of another player may add. A dead player may move by epsilon per step.
    bool WasValidSpeed(const Vec3& moveVelocity, MoveState previousState, MoveState nextState,
                       bool combining, float extraSpeed = 0) const;
    /// The horizontal speed WasValidSpeed allows, m/s.
    double SpeedLimit(MoveState previousState, MoveState nextState, bool combining,
                      float extraSpeed) const;
    /// Server: health lost for landing at lastFall's vertical speed.
    void ApplyFallDamage();
    /// One replay step of the received moves (server and other clients).
    void ReplayStep();

    // --- references, found on the object when it wakes ---
    CharacterControllerVelt* controller() const;
    /// The ladder the player touches or climbs, or nullptr.
    Collider* ladderCollider() const;
    /// The water volume the player is in, or nullptr.
    Collider* waterCollider() const;

    // --- queries ---
    /// Grounded, or falling slower than fallMinimumMagnitude.
    bool isGroundedWithinTolerance() const;
    bool inWater() const;
    /// Whether this copy runs the state machine: the local player, or an object that is not
    /// on any network (offline worlds and tests).
    bool isLocal() const;
    /// (Horizontal, Vertical), normalised when longer than 1; zero while a text field has focus.
    Vec2 GetInputDirection() const;
    /// The player's forward x inputDir.y + right x inputDir.x.
    Vec3 GetDesiredDirection(Vec2 inputDir) const;
    float GetWalkOrRunSpeed() const;
    float ApplyGravity(float moveDirY) const;

    // --- one physics step, in order (the seams the networked half joins) ---
    /// Runs the state function of `state` and stores the next state.
    void UpdateState(Vec2 inputDir, const Vec3& desiredDir);
    /// Moves the capsule by moveDir for one step and records the resulting velocity.
    void MoveController(float dt);
    /// The move that this step produced, as the owning client would send it.
    Move CurrentMove() const;
    /// Called with every move the local player produces (the networked half sends it).
    std::function<void(const Move&)> onLocalMove;

    // --- the state functions ---
    MoveState UpdateIDLE(Vec2 inputDir, const Vec3& desiredDir);
    MoveState UpdateWALKINGandRUNNING(Vec2 inputDir, const Vec3& desiredDir);
    MoveState UpdateCROUCHING(Vec2 inputDir, const Vec3& desiredDir);
    MoveState UpdateCRAWLING(Vec2 inputDir, const Vec3& desiredDir);
    MoveState UpdateAIRBORNE(Vec2 inputDir, const Vec3& desiredDir);
    MoveState UpdateCLIMBING(Vec2 inputDir, const Vec3& desiredDir);
    MoveState UpdateSWIMMING(Vec2 inputDir, const Vec3& desiredDir);
    MoveState UpdateDEAD(Vec2 inputDir, const Vec3& desiredDir);

    // --- events the state functions test ---
    bool EventDied() const;
    bool EventJumpRequested() const;
    bool EventCrouchToggle() const { return crouchKeyPressed; }
    bool EventCrawlToggle() const { return crawlKeyPressed; }
    bool EventFalling() const { return !isGroundedWithinTolerance(); }
    bool EventLanded() const;
    bool EventUnderWater() const;
    bool EventLadderEnter() const;
    bool EventLadderExit() const;

    /// Plays one footstep, never the same clip twice in a row when there are two or more.
    void PlayFootStepAudio();
    /// Footstep clips in their current order (the last heard is first).
    const std::vector<std::string>& footstepOrder() const { return footstepSounds; }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  protected:
    void Awake() override;
    void OnDestroy() override;
    void OnStartServer() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    bool AnyInputActive() const;
    Input& input() const;
    bool Resize(float factor);
    void RotateWithKeys();
    void SetUprightMotion(float speed, const Vec3& desiredDir);
    void ProgressStepCycle(Vec2 inputDir, float speed);
    void EnterLadder();
    void Straighten();
    void PlayClip(const std::string& clip);
    void UpdateJumpLeg();
    float StepLength() const;

    Ref<CharacterControllerVelt> controller_;
    Ref<CapsuleCollider> controllerCollider_;
    bool DeadOnServer() const;
    /// Puts the capsule at `position` without a collision test.
    void Place(const Vec3& position, const Quat& rotation);
    void ReplayMoves(const Move& target, const Move* first, bool combining);
    /// Server: whether the moves of one replay step, measured from the last claimed position,
    /// are within the speed limits and the bounds of the air; logs why not.
    /// The capsule's reach (radius and skin), height, centre and skin, m.
    struct CapsuleSize {
        float reach = 0, height = 0;
        Vec3 center{0, 0, 0};
        float skin = 0;
    };
    CapsuleSize SizeOfCapsule() const;
    bool ClaimsAreValid(const Move& target, const Move* first, MoveState previousState,
                        const Vec3& start, bool combining, const CapsuleSize& size);
    /// The moves of one replay step as ClaimsAreValid measures them.
    struct Claims {
        const Move& target;
        const Move* first;
        MoveState previousState;
        Vec3 from;  // the last claim, or where the step began
        bool combining;
        MoveBounds::Limits limits;
        bool supported;
    };
    /// Whether the claims keep to the speed limits and to `bounds` (which follow them) with
    /// `extraSpeed` added; `logRefusal` logs why not.
    bool ClaimsKeepTo(MoveBounds& bounds, const Claims& claims, float extraSpeed,
                      bool logRefusal) const;
    MoveBounds::Limits BoundsLimits() const;
    /// Server: the speed a push out of other players may add to a move from `from`, m/s.
    float PushAllowance(const Vec3& from, const CapsuleSize& size) const;
    /// Whether the server's capsule stands on something in `moveState`: ground below it, or
    /// the ladder or water the state needs.
    bool IsSupported(MoveState moveState) const;
    /// Gives the capsule the height of `moveState` where it fits.
    void FitCapsuleTo(MoveState moveState);
    /// Server: queues a received move when the buffer or the clock has room for it.
    void Admit(const Move& move);
    /// Server: the owner's moves count from now on.
    void StartMoveClock();
    /// How many moves later or earlier than the server's clock a batch may come.
    static constexpr int32_t k_LateMoves = 25;
    /// How long a batch of late moves may have been held back on its way, at most.
    static constexpr double k_LateSeconds = 3;
    /// Moves the server's clock allows that have not come yet (negative: ahead of it).
    double moveAllowance_ = 0;
    double lastAdmitTime_ = 0;
    /// A move came that no buffer or clock had room for: the next step resets.
    bool overrun_ = false;
    /// Server: where the owner last said the player got to (the place of the last reset).
    std::optional<Vec3> lastClaim_;
    MoveBounds bounds_;

    Ref<Health> health_;
    Ref<Combat> combat_;
    Ref<Endurance> endurance_;
    Ref<PlayerLook> look_;
    Ref<Animator> animator_;
    Ref<AudioSource> feetAudio_;
    Ref<Collider> ladder_;
    Ref<Collider> water_;
    std::mt19937 random_{0x5eed};
};

}  // namespace survival
