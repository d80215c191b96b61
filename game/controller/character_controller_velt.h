#pragma once
// The kinematic capsule that carries every player. It moves only when told to (Move), sweeping
// its capsule through the world's colliders: it slides along walls, floors and ceilings, climbs
// steps, refuses slopes steeper than its limit, sticks to the ground downhill, pushes itself out
// of overlaps and gives a move up when it is stuck. It also resizes its capsule (crouching,
// crawling, swimming) only where the new shape fits, and slides down slopes that are too steep.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/math/vector.h"
#include "engine/physics/bounds.h"
#include "engine/physics/nearby_colliders.h"
#include "engine/physics/query_trigger_interaction.h"
#include "engine/physics/raycast_hit.h"
#include "game/controller/collision_flags.h"
#include "game/controller/sliding_state.h"

namespace survival {

class CapsuleCollider;
struct CollisionInfo;
class PhysicsWorld;

/// The settings below are taken when the object wakes (defaultHeight, the default centre, the
/// slope offset); templates set them before that, hand-built objects should be made
/// unconstructed and finished once set.
class CharacterControllerVelt : public Component {
  public:
    // --- settings ---
    /// Raised at the end of a move, once per collider touched during it.
    Event<const CollisionInfo&> collision;
    /// Child path of the visible model's root (empty: none); kept at rootTransformOffset.
    std::string playerRootTransform;
    /// Local position given to the model's root.
    Vec3 rootTransformOffset{0, 0, 0};
    /// Steepest slope, in degrees, the capsule may walk up.
    float slopeLimit = 45;
    /// Highest step, in metres, the capsule climbs.
    float stepOffset = 0.3f;
    /// Shell around the capsule that is kept free of other colliders.
    float skinWidth = 0.08f;
    /// How far below the capsule ground still counts as ground.
    float groundedTestDistance = 0.002f;
    /// Capsule centre relative to the object's origin, in object space.
    Vec3 center{0, 0, 0};
    /// Capsule radius before scaling.
    float radius = 0.5f;
    /// Capsule height before scaling; never below 2 x radius after a resize.
    float height = 2;
    /// Layers that every cast and overlap test sees.
    LayerMask collisionLayerMask = LayerMask::Everything();
    /// Steered by a person: a second ground cast, the raised steep-slope check of step
    /// climbing, and sliding stays allowed after a collision.
    bool isLocalHuman = true;
    /// An upward piece of a move may slide along what it hits.
    bool slideAlongCeiling = true;
    /// Shortens a slide along a wall the more the push points into the wall.
    bool slowAgainstWalls = false;
    /// Degrees between slide and push up to which no slowing happens; 90 or more: no slowing.
    float minSlowAgainstWallsAngle = 10;
    /// Passed to every cast and overlap test.
    QueryTriggerInteraction triggerQuery = QueryTriggerInteraction::Ignore;
    /// Slide down slopes steeper than slopeLimit.
    bool slideDownSlopes = true;
    /// Fastest downward slide speed.
    float slideMaxSpeed = 10;
    /// Factor on gravity while sliding.
    float slideGravityMultiplier = 1;
    /// Seconds on a steep slope before the slide starts.
    float slideStartDelay = 0.1f;
    /// Seconds off a steep slope before the slide counts as over.
    float slideStopDelay = 0.1f;

    template <class V>
    void Fields(V& v) {
        v("playerRootTransform", playerRootTransform);
        v("rootTransformOffset", rootTransformOffset);
        v("slopeLimit", slopeLimit);
        v("stepOffset", stepOffset);
        v("skinWidth", skinWidth);
        v("groundedTestDistance", groundedTestDistance);
        v("center", center);
        v("radius", radius);
        v("height", height);
        v("collisionLayerMask", collisionLayerMask);
        v("isLocalHuman", isLocalHuman);
        v("slideAlongCeiling", slideAlongCeiling);
        v("slowAgainstWalls", slowAgainstWalls);
        v("minSlowAgainstWallsAngle", minSlowAgainstWallsAngle);
        v("triggerQuery", triggerQuery);
        v("slideDownSlopes", slideDownSlopes);
        v("slideMaxSpeed", slideMaxSpeed);
        v("slideGravityMultiplier", slideGravityMultiplier);
        v("slideStartDelay", slideStartDelay);
        v("slideStopDelay", slideStopDelay);
    }

    // --- constants ---
    static constexpr float k_MaxSlopeLimit = 90;
    static constexpr float k_MaxSlideAngle = 90;
    static constexpr float k_SlideDownSlopeTestDistance = 1;
    static constexpr float k_PushAwayFromSlopeDistance = 0.001f;
    static constexpr float k_MinCheckSteepSlopeAheadDistance = 0.2f;
    static constexpr float k_MinSkinWidth = 0.0001f;
    static constexpr int k_MaxMoveIterations = 20;
    static constexpr float k_MaxStickToGroundDownDistance = 1;
    static constexpr float k_MinStickToGroundDownDistance = 0.01f;
    static constexpr int k_MaxOverlapColliders = 10;
    static constexpr float k_CollisionOffset = 0.001f;
    static constexpr float k_MinStepOffsetHeight = 0.0001f;
    /// Longest push out of another character's capsule in one penetration test (1 m/s at the
    /// default step).
    static constexpr float k_MaxCharacterPush = 0.02f;
    /// How far above the step height a step's landing may touch: float noise, not a ledge.
    static constexpr float k_StepHeightTolerance = 0.005f;
    static constexpr float k_SmallMoveVector = 0.000001f;
    static constexpr float k_MaxAngleToUseRaycastNormal = 5;
    static constexpr float k_RaycastScaleDistance = 2;
    static constexpr float k_SlopeCheckDistanceMultiplier = 5;
    /// Room around a move's reach for most confirmation rays, which look past what they hit
    /// (a longer one gathers for itself); a wider room costs every query of the move.
    static constexpr float k_MoveRegionMargin = 0.2f;

    CharacterControllerVelt();
    ~CharacterControllerVelt() override;

    // --- moving ---
    /// Moves by the world-space displacement wanted for this step (velocity x step time) and
    /// returns the sides that were hit.
    CollisionFlags Move(const Vec3& moveVector);
    /// The move itself; the slope slide uses (true, true, true).
    void MoveInternal(const Vec3& moveVector, bool slideWhenMovingDown, bool forceTryStickToGround,
                      bool doNotStepOffset);
    /// Places the object without any test, then optionally looks for ground below.
    void SetPosition(const Vec3& position, bool updateGrounded);

    // --- what the last move did ---
    /// The last move's displacement per second of the step it ran in.
    const Vec3& velocity() const { return velocity_; }
    bool isGrounded() const { return isGrounded_; }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    float defaultHeight() const { return defaultHeight_; }
    SlidingState slidingState() const { return slidingState_; }
    /// The downward speed of the last slide move (0 before any).
    float lastSlideVerticalVelocity() const { return lastSlideVerticalVelocity_; }
    /// Normal of the last obstacle a straight-down piece of the current move hit.
    const std::optional<Vec3>& downCollisionNormal() const { return m_DownCollisionNormal; }

    // --- capsule geometry ---
    float scaledRadius() const;
    float scaledHeight() const;
    Vec3 transformedCenter() const;
    Bounds bounds() const;
    Vec3 GetFootWorldPosition() const;
    Vec3 GetFootWorldPosition(const Vec3& position) const;
    Vec3 GetTopSphereWorldPosition(const Vec3& position) const;
    Vec3 GetBottomSphereWorldPosition(const Vec3& position) const;
    /// The centre that keeps the foot where it is when the height changes.
    static Vec3 CalculateCenterWithSameFootPosition(const Vec3& center, float height,
                                                    float newHeight, float skinWidth);

    // --- resizing ---
    bool TrySetHeight(float newHeight, bool preserveFootPosition, bool checkForPenetration,
                      bool updateGrounded);
    bool TrySetCenter(const Vec3& newCenter, bool checkForPenetration, bool updateGrounded);
    bool TrySetHeightAndCenter(float newHeight, const Vec3& newCenter, bool checkForPenetration,
                               bool updateGrounded);
    bool TryResetHeight(bool preserveFootPosition, bool checkForPenetration, bool updateGrounded);
    bool TryResetCenter(bool checkForPenetration, bool updateGrounded);
    bool TryResetHeightAndCenter(bool checkForPenetration, bool updateGrounded);
    /// Whether the capsule would fit with the new size (nothing changes).
    bool CanSetHeight(float newHeight, bool preserveFootPosition);
    bool CanSetCenter(const Vec3& newCenter);
    bool CanSetHeightAndCenter(float newHeight, const Vec3& newCenter);
    /// A height never below the capsule's diameter.
    float ValidateHeight(float newHeight) const;
    /// Brings the settings into range and the collider in step with them.
    void ValidateCapsule(bool updateCapsuleCollider, Vec3& currentPosition,
                         bool checkForPenetration, bool updateGrounded);
    /// Moves `currentPosition` out of whatever the skin overlaps; true when it moved.
    bool Depenetrate(Vec3& currentPosition);
    /// Whether anything but the controller's own collider overlaps the capsule at the place.
    bool CheckCapsule(const Vec3& currentPosition, bool includeSkinWidth,
                      const Vec3& offset = vec3::zero);

    // --- sliding down steep slopes ---
    /// Downward slide speed after `slidingTime` seconds on a slope of normal `n`.
    float CalculateSlideVerticalVelocity(const Vec3& n, float slidingTime, float gravityMultiplier,
                                         float maxSpeed) const;
    /// One frame of the sliding state machine (run by Update).
    void UpdateSlideDownSlopes();
    /// Forces the state (tests of the state machine's guard).
    void SetSlidingStateForTest(SlidingState state) { slidingState_ = state; }

    // --- pieces the resizing and sliding reuse ---
    void UpdateGrounded(CollisionFlags movedFlags, bool doDownCast);
    bool CheckCollisionBelow(float distance, const Vec3& position, const Vec3& offset,
                             bool useSecondSphereCast, bool adjustPositionSlightly,
                             RaycastHit* hitInfo = nullptr);
    /// Whether the capsule at `position` overlaps anything; the summed push-out.
    bool GetPenetrationInfo(float& distance, Vec3& direction, const Vec3& position,
                            bool includeSkinWidth, const Vec3* offset = nullptr,
                            const RaycastHit* hit = nullptr);
    bool SmallSphereCast(const Vec3& direction, float distance, RaycastHit& hit, const Vec3& offset,
                         bool useBottomSphere, const Vec3& position);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

  private:
    struct MoveVector {
        Vec3 moveVector{0, 0, 0};
        bool canSlide = true;
    };
    struct StuckInfo {
        static constexpr float k_StuckDistance = 0.001f;
        static constexpr int k_HitCountForStuck = 6;
        static constexpr int k_MaxStuckPositionCount = 1;
        std::optional<Vec3> stuckPosition;
        int32_t stuckPositionCount = 0;
        bool isStuck = false;
        int32_t hitCount = 0;
        void OnMoveLoop();
        bool UpdateStuck(const Vec3& characterPosition, const Vec3& currentMoveVector,
                         const Vec3& moveVector);
    };

    void InitCapsuleColliderAndRigidbody();
    void SetRootToOffset();
    void SyncCollider();
    PhysicsWorld& physics();
    /// Places the object, keeping the physics world in step with just this move.
    void MoveObjectTo(const Vec3& position);
    /// The controller's queries, never finding its own capsule.
    NearbyColliders& nearby();

    void SplitMoveVector(const Vec3& moveVector, bool slideWhenMovingDown, bool doNotStepOffset);
    void MoveLoop(const Vec3& moveVector, bool tryToStickToGround, bool slideWhenMovingDown,
                  bool doNotStepOffset);
    bool MoveMajorStep(Vec3& moveVector, bool canSlide, bool tryGrounding, Vec3& position);
    void MoveAwayFromObstacle(Vec3& moveVector, const RaycastHit& hitCapsule, const Vec3& direction,
                              float distance, bool canSlide, bool tryGrounding,
                              bool hitSmallCapsule, Vec3& position);
    bool CanStepOffset(const Vec3& moveVectorHorizontal);
    /// Whether the last move loop took a step whose down piece came to rest on something
    /// higher than the step height above the feet at the start of the move.
    bool StepClimbedTooHigh() const;
    bool CheckSteepSlopeAhead(const Vec3& moveVector, bool alsoCheckForStepOffset);
    bool CheckSteepSlopAhead(const Vec3& direction, float distance, const Vec3& offset);
    bool CanStickToGround(const Vec3& moveVector, MoveVector& getDownMoveVector) const;
    void MovePosition(const Vec3& moveVector, const Vec3* collideDirection, const RaycastHit* hit,
                      Vec3& position);
    void UpdateCollisionInfo(const Vec3& direction, const RaycastHit& hit, const Vec3& position);
    void BroadcastCollisionEvent();
    bool ComputePenetration(const Vec3& offset, const Collider& collider, bool includeSkinWidth,
                            const Vec3& position, Vec3& direction, float& distance);

    /// The small and the big cast of the core (top, bottom) at once, hits within smallDistance
    /// and bigDistance; a sphere when top equals bottom.
    void SmallAndBigCasts(const Vec3& top, const Vec3& bottom, const Vec3& direction,
                          float smallDistance, float bigDistance, bool& smallHit,
                          RaycastHit& smallHitInfo, bool& bigHit, RaycastHit& bigHitInfo);
    /// Both capsule casts at once; each result is reported.
    void CapsuleCast(const Vec3& direction, float distance, const Vec3& position,
                     const Vec3& offset, bool& smallHit, RaycastHit& smallHitInfo, bool& bigHit,
                     RaycastHit& bigHitInfo);
    bool BigSphereCast(const Vec3& direction, float distance, const Vec3& position,
                       const Vec3& offset, bool useBottomSphere, RaycastHit& hit);
    /// The nearest hit of a sweep or ray that is not the controller's own collider.
    bool SweepSphere(const Vec3& origin, float r, const Vec3& direction, float length,
                     RaycastHit& hit);
    bool Ray(const Vec3& origin, const Vec3& direction, float length, RaycastHit& hit);

    Vec3 GetTopSphereWorldPositionSimulated(const Vec3& newCenter, float newScaledRadius,
                                            float newHeight) const;
    Vec3 GetBottomSphereWorldPositionSimulated(const Vec3& newCenter, float newScaledRadius,
                                               float newHeight) const;

    bool ReuseOrCastForSlopeNormal(Vec3& normal);
    bool CastForSlopeNormal(Vec3& normal);
    bool DoSlideMove(const Vec3& n, float slidingTimeElapsed);
    SlidingState UpdateSlidingNONE();
    SlidingState UpdateSlidingSTARTING();
    SlidingState UpdateSlidingSLIDING();
    SlidingState UpdateSlidingSTOPPING();
    bool IsSlideableAngle(float slopeAngle) const;
    float StepDuration() const;

    // --- run-time state ---
    CapsuleCollider* m_CapsuleCollider = nullptr;
    Vec3 m_StartPosition{0, 0, 0};
    std::vector<MoveVector> m_MoveVectors;
    int m_NextMoveVectorIndex = 0;
    std::optional<Vec3> m_DownCollisionNormal;
    StuckInfo m_StuckInfo;
    /// The first contact with each collider in this move; the keys are kept beside it.
    std::vector<Collider*> m_CollisionInfoColliders;
    std::vector<CollisionInfo> m_CollisionInfoDictionary;
    std::vector<Collider*> m_PenetrationInfoColliders;
    Vec3 velocity_{0, 0, 0};
    Vec3 m_DefaultCenter{0, 0, 0};
    float m_SlopeMovementOffset = 0;
    SlidingState slidingState_ = SlidingState::NONE;
    double slidingStartedTime_ = 0;
    double slidingStoppedTime_ = 0;
    bool isGrounded_ = false;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    float defaultHeight_ = 2;
    std::vector<Collider*> m_OverlapCapsuleColliders;
    Ref<GameObject> playerRoot_;
    float lastSlideVerticalVelocity_ = 0;
    /// Index in m_MoveVectors of the piece that brings a step back down; -1 without a step.
    int stepDownPiece_ = -1;
    /// Where the step's down piece last touched an obstacle, when it touched one.
    std::optional<Vec3> stepLandingPoint_;
    /// Contact point of the obstacle the last sweep reacted to.
    Vec3 obstaclePoint_{0, 0, 0};
    bool initialized_ = false;
    PhysicsWorld* physics_ = nullptr;
    /// Made on the first move; kept in the controller, which a move reads anyway.
    std::optional<NearbyColliders> nearby_;
    /// The capsule's geometry while a move runs (it cannot change during one).
    struct Geometry {
        float scaledRadius = 0;
        float scaledHeight = 0;
        Vec3 transformedCenter{0, 0, 0};
    };
    Geometry moveGeometry_;
    bool moving_ = false;
    std::vector<CollisionInfo> broadcast_;
};

class ComponentRegistry;

/// Registers CharacterControllerVelt under its name.
void RegisterControllerComponents(ComponentRegistry& registry);

}  // namespace survival

#include "game/controller/collision_info.h"
