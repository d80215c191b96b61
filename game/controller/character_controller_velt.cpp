/*
 * Moves an upright capsule by sweeping it against nearby colliders, and slides it down slopes that
 * are too steep. Move and the slope slide both enter MoveInternal, which splits the wanted vector
 * into pieces, runs them in MoveLoop and then settles grounding, velocity and collision records.
 * Within a loop the position is a local value handed from step to step; the object itself is moved
 * at the loop's end. The grounded flag left by one move decides whether the next may step, stick
 * to the ground or slide. The resize methods change height and center, push the capsule out of
 * what it overlaps and put the old values back when that does not help.
 */
#include "game/controller/character_controller_velt.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/nearby_colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace survival {

namespace {

// The smallest positive float: comparisons against it are exact-zero tests that still
// tolerate a denormal.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

// Only zero itself passes, since no float lies between zero and kEpsilon. The smallest denormal is
// neither equal here nor unequal in NotEqualToZero, and NaN fails both.
bool IsEqualToZero(float x) {
    return std::fabs(x) < kEpsilon;
}
bool NotEqualToZero(float x) {
    return std::fabs(x) > kEpsilon;
}
// The tolerance grows with the larger value: around 2 it is 0.000002. Compared with 0 this is
// nearly an exact test, as 0.001 against 0 allows only 0.000000001 and fails; the second term lets
// a few denormal steps pass.
bool IsApproximately(float a, float b) {
    return std::fabs(a - b) <
           std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 8 * kEpsilon);
}
// Tests each axis alone, so the bound is a box and not a sphere: with threshold 0.1, (0.09, 0,
// 0.09) passes although its length is about 0.127.
bool IsMoveVectorAlmostZero(const Vec3& v, float threshold) {
    return std::fabs(v.x) <= threshold && std::fabs(v.y) <= threshold &&
           std::fabs(v.z) <= threshold;
}
/// math::Normalized(v), with v's length (math::Magnitude) from the same square root.
Vec3 DirectionOf(const Vec3& v, float& length) {
    length = math::Magnitude(v);
    // A vector too short to normalise gives a zero direction while length keeps its real value;
    // the casts below take a zero direction as no hit.
    return length > math::kNormalizeEpsilon ? v / length : vec3::zero;
}
bool HasHorizontal(const Vec3& v) {
    return NotEqualToZero(v.x) || NotEqualToZero(v.z);
}
float MaxComponent(const Vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// Angles measured from float normals carry a few millionths of a degree of noise; a slope
// built at exactly the limit must count as at the limit, on either side of the comparison.
constexpr float kSlopeAngleTolerance = 0.001f;
// With a limit of 45 degrees, 45.0005 is not steeper and 45.002 is.
bool SteeperThan(float slopeAngle, float limit) {
    return slopeAngle > limit + kSlopeAngleTolerance;
}

}  // namespace

std::string SlidingStateName(SlidingState state) {
    switch (state) {
        case SlidingState::NONE:
            return "NONE";
        case SlidingState::STARTING:
            return "STARTING";
        case SlidingState::SLIDING:
            return "SLIDING";
        case SlidingState::STOPPING:
            return "STOPPING";
    }
    // Reached only by a value outside the enum, which then shows as its number in the log.
    return std::to_string(static_cast<int>(state));
}

// --- StuckInfo ----------------------------------------------------------------------------------

void CharacterControllerVelt::StuckInfo::OnMoveLoop() {
    // Run at the start of each MoveLoop, and by UpdateStuck once it has found the capsule stuck,
    // so the pieces that follow begin with fresh counts.
    hitCount = 0;
    stuckPosition.reset();
    stuckPositionCount = 0;
    isStuck = false;
}

// Tells MoveLoop whether to give up the current piece. A leftover slide that does not point along
// the wanted move is stuck at once. Otherwise, nothing happens below k_HitCountForStuck hits;
// after that the position is remembered, and more than k_MaxStuckPositionCount later calls within
// k_StuckDistance of it mean stuck. Getting farther away forgets the position, and the next call
// picks a new one.
bool CharacterControllerVelt::StuckInfo::UpdateStuck(const Vec3& characterPosition,
                                                     const Vec3& currentMoveVector,
                                                     const Vec3& moveVector) {
    // A piece that was used up is zero and skips this test. A right angle counts as stuck too:
    // wanted (1, 0, 0) with (0, 0, 0.5) left gives a dot product of 0.
    if (NotEqualToZero(math::SqrMagnitude(currentMoveVector)) &&
        math::Dot(currentMoveVector, moveVector) <= 0) {
        // The remaining slide points back against the wanted move.
        isStuck = true;
    } else if (hitCount < k_HitCountForStuck) {
        isStuck = false;
    } else if (!stuckPosition) {
        stuckPosition = characterPosition;
        isStuck = false;
    } else if (math::Distance(*stuckPosition, characterPosition) <= k_StuckDistance) {
        ++stuckPositionCount;
        isStuck = stuckPositionCount > k_MaxStuckPositionCount;
    } else {
        stuckPosition.reset();
        stuckPositionCount = 0;
        isStuck = false;
    }
    if (isStuck) {
        // The reset also clears isStuck, so the answer has to go back as the return value.
        OnMoveLoop();
        return true;
    }
    return false;
}

// --- life cycle ---------------------------------------------------------------------------------

CharacterControllerVelt::CharacterControllerVelt() {
    m_MoveVectors.reserve(8);
    m_CollisionInfoColliders.reserve(16);
    m_CollisionInfoDictionary.reserve(16);
    // Sized and not just reserved, because the overlap loops index these buffers directly, up to
    // the count the query returns.
    m_PenetrationInfoColliders.assign(k_MaxOverlapColliders, nullptr);
    m_OverlapCapsuleColliders.assign(k_MaxOverlapColliders, nullptr);
    broadcast_.reserve(16);
}

CharacterControllerVelt::~CharacterControllerVelt() = default;

void CharacterControllerVelt::Awake() {
    InitCapsuleColliderAndRigidbody();
}

void CharacterControllerVelt::Start() {
    // Hand-built objects may get their collider after the controller woke.
    if (!m_CapsuleCollider) InitCapsuleColliderAndRigidbody();
    SetRootToOffset();
}

void CharacterControllerVelt::InitCapsuleColliderAndRigidbody() {
    // Start may call this method a second time. The guard keeps the defaults that the TryReset
    // methods restore from being overwritten by a height or center changed in between.
    if (!initialized_) {
        defaultHeight_ = height;
        m_DefaultCenter = center;
        // The horizontal distance over which a slope at the limit rises by stepOffset: 0.3 at 60
        // degrees gives 0.3 / 1.732, about 0.17. CheckSteepSlopAhead uses it to aim its ray. It is
        // worked out once, from the values set at this moment.
        m_SlopeMovementOffset = stepOffset / std::tan(slopeLimit * math::kDeg2Rad);
        if (!playerRootTransform.empty()) {
            Transform* root = transform().Find(playerRootTransform);
            if (root)
                playerRoot_ = Ref<GameObject>(root->gameObject());
            else
                log::Warning("CharacterControllerVelt on " + gameObject().name() + ": no child " +
                             playerRootTransform);
        }
        initialized_ = true;
    }
    m_CapsuleCollider = GetComponent<CapsuleCollider>();
    if (m_CapsuleCollider) SyncCollider();
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        // The controller sets the position itself, so the simulation must neither drop the body
        // nor push it around.
        body->useGravity = false;
        body->SetKinematic(true);
    }
}

void CharacterControllerVelt::SyncCollider() {
    if (!m_CapsuleCollider) return;
    // Exact comparison is enough, as the collider's values are copies of these fields. Leaving
    // early avoids a Refresh when nothing changed.
    if (m_CapsuleCollider->center == center && m_CapsuleCollider->radius == radius &&
        m_CapsuleCollider->height == height && m_CapsuleCollider->direction == 1)
        return;
    m_CapsuleCollider->center = center;
    m_CapsuleCollider->radius = radius;
    m_CapsuleCollider->height = height;
    m_CapsuleCollider->direction = 1;
    m_CapsuleCollider->Refresh();
}

void CharacterControllerVelt::SetRootToOffset() {
    if (GameObject* root = playerRoot_.Get())
        root->transform().SetLocalPosition(rootTransformOffset);
}

void CharacterControllerVelt::Update() {
    UpdateSlideDownSlopes();
}

void CharacterControllerVelt::LateUpdate() {
    // Repeated each frame, so a local position given to the root child earlier in the frame is
    // replaced by the offset.
    SetRootToOffset();
}

PhysicsWorld& CharacterControllerVelt::physics() {
    // The world keeps its physics for as long as it lives.
    if (!physics_) physics_ = &PhysicsWorld::Of(world());
    return *physics_;
}

// Callers read transform().position() right after this, for the grounded test and for the
// velocity, so the new place must be visible there on return, with or without a collider.
void CharacterControllerVelt::MoveObjectTo(const Vec3& position) {
    if (m_CapsuleCollider)
        physics().SetColliderPosition(*m_CapsuleCollider, position);
    else
        transform().SetPosition(position);
}

// Outside a move the filter is set again on each call, since the mask, the trigger setting or the
// collider may have changed. MoveInternal therefore calls this once before it raises moving_.
NearbyColliders& CharacterControllerVelt::nearby() {
    if (!nearby_) nearby_.emplace(physics());
    // The settings cannot change while a move runs: the filter was set as it began.
    if (!moving_) nearby_->SetFilter(collisionLayerMask, triggerQuery, m_CapsuleCollider);
    return *nearby_;
}

float CharacterControllerVelt::StepDuration() const {
    return time().deltaTime();
}

// --- geometry -----------------------------------------------------------------------------------

float CharacterControllerVelt::scaledRadius() const {
    if (moving_) return moveGeometry_.scaledRadius;
    // The widest axis counts for the radius, while the height follows y alone: scale (1, 2, 1.5)
    // turns radius 0.5 into 1 and height 2 into 4.
    return radius * MaxComponent(transform().lossyScale());
}

float CharacterControllerVelt::scaledHeight() const {
    if (moving_) return moveGeometry_.scaledHeight;
    return height * transform().lossyScale().y;
}

Vec3 CharacterControllerVelt::transformedCenter() const {
    if (moving_) return moveGeometry_.transformedCenter;
    // An offset from the object's position in world space, with the object's turn and scale
    // applied. Callers add the position themselves.
    return transform().TransformVector(center);
}

Bounds CharacterControllerVelt::bounds() const {
    if (m_CapsuleCollider) return m_CapsuleCollider->bounds();
    const Vec3 c = transform().position() + transformedCenter();
    const float r = scaledRadius();
    // Half the height is not allowed below the radius: radius 0.5 with height 0.6 gives 0.5 and
    // not 0.3.
    return {c, {r, std::max(scaledHeight() * 0.5f, r), r}};
}

// The core runs along the world's up axis however the object is turned; only the center follows
// the rotation. With height 2 and radius 0.5 the two sphere centres lie 0.5 above and 0.5 below
// the capsule's centre.
Vec3 CharacterControllerVelt::GetTopSphereWorldPosition(const Vec3& position) const {
    return position + transformedCenter() + vec3::up * (scaledHeight() * 0.5f - scaledRadius());
}

Vec3 CharacterControllerVelt::GetBottomSphereWorldPosition(const Vec3& position) const {
    return position + transformedCenter() - vec3::up * (scaledHeight() * 0.5f - scaledRadius());
}

// Takes center and height unscaled but the radius already scaled. With these two methods
// CanSetHeightAndCenter can try a size before any field is changed.
Vec3 CharacterControllerVelt::GetTopSphereWorldPositionSimulated(const Vec3& newCenter,
                                                                 float newScaledRadius,
                                                                 float newHeight) const {
    const float h = newHeight * transform().lossyScale().y;
    return transform().position() + transform().TransformVector(newCenter) +
           vec3::up * (h * 0.5f - newScaledRadius);
}

Vec3 CharacterControllerVelt::GetBottomSphereWorldPositionSimulated(const Vec3& newCenter,
                                                                    float newScaledRadius,
                                                                    float newHeight) const {
    const float h = newHeight * transform().lossyScale().y;
    return transform().position() + transform().TransformVector(newCenter) -
           vec3::up * (h * 0.5f - newScaledRadius);
}

Vec3 CharacterControllerVelt::GetFootWorldPosition() const {
    return GetFootWorldPosition(transform().position());
}

// The foot is one skinWidth below the capsule's own bottom: height 2, skin 0.08 and a centre at y
// 0 give -1.08.
Vec3 CharacterControllerVelt::GetFootWorldPosition(const Vec3& position) const {
    return position + transformedCenter() + vec3::down * (scaledHeight() * 0.5f + skinWidth);
}

// The skin cancels out, so the centre moves by half the change in height. Center y 1 with height 2
// shrunk to 1 gives 0.5, and the bottom stays at 0 in both cases.
Vec3 CharacterControllerVelt::CalculateCenterWithSameFootPosition(const Vec3& c, float h,
                                                                  float newHeight, float skin) {
    return {c.x, skin + newHeight * 0.5f + (c.y - (skin + h * 0.5f)), c.z};
}

// --- moving -------------------------------------------------------------------------------------

CollisionFlags CharacterControllerVelt::Move(const Vec3& moveVector) {
    // An ordinary move may step, and sticks to the ground only when its vector allows it;
    // DoSlideMove passes the opposite for these last two flags.
    MoveInternal(moveVector, true, false, false);
    return collisionFlags_;
}

// Places the capsule without a sweep, so nothing in between blocks it and no push-out follows. The
// grounded flag stays as it was unless the caller asks for the test.
void CharacterControllerVelt::SetPosition(const Vec3& position, bool updateGrounded) {
    MoveObjectTo(position);
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
}

void CharacterControllerVelt::MoveInternal(const Vec3& moveVector, bool slideWhenMovingDown,
                                           bool forceTryStickToGround, bool doNotStepOffset) {
    // Uses the grounded flag of the previous move. On the ground (0.1, 0, 0) sticks, while (0,
    // -0.1, 0) has no horizontal part and (0.1, 0.2, 0) is a jump, so neither does. The forced
    // form needs only the ground.
    const bool tryToStickToGround =
        isGrounded_ && (forceTryStickToGround ||
                        (moveVector.y <= 0 &&
                         NotEqualToZero(math::SqrMagnitude({moveVector.x, 0, moveVector.z}))));

    // Must be read before the loop runs: the velocity, the recorded move lengths, the step height
    // test and the second attempt all measure from here.
    m_StartPosition = transform().position();
    collisionFlags_ = CollisionFlags::None;
    m_CollisionInfoColliders.clear();
    m_CollisionInfoDictionary.clear();
    m_DownCollisionNormal.reset();

    if (moveVector.y > 0 && slidingState_ != SlidingState::NONE) {
        log::Info("CharacterControllerVelt: a jump stopped sliding: " +
                  SlidingStateName(slidingState_));
        slidingState_ = SlidingState::NONE;
    }

    {
        // Neither the capsule's size nor the object's turn changes during a move.
        moveGeometry_ = {scaledRadius(), scaledHeight(), transformedCenter()};
        NearbyColliders& queries = nearby();
        // Raised only after the sizes and the filter are set. From here on the size getters return
        // the stored copies and nearby() leaves the filter alone.
        moving_ = true;
        // Every query of the move lies within reach of where it starts.
        const float reach = math::Magnitude(moveVector) + stepOffset +
                            2 * (scaledRadius() + skinWidth) + k_MoveRegionMargin;
        const Vec3 top = GetTopSphereWorldPosition(m_StartPosition);
        const Vec3 bottom = GetBottomSphereWorldPosition(m_StartPosition);
        // Slides can turn the move and a step lifts it, so the box grows equally on all sides. A
        // move of 0.1 with step 0.3, radius 0.5 and skin 0.08 reaches 0.1 + 0.3 + 1.16 = 1.56 plus
        // the margin. Whatever makes a query of the move longer must be added to reach as well.
        queries.Gather(Bounds::FromMinMax(glm::min(top, bottom) - Vec3(reach),
                                          glm::max(top, bottom) + Vec3(reach)));
        MoveLoop(moveVector, tryToStickToGround, slideWhenMovingDown, doNotStepOffset);
        if (StepClimbedTooHigh()) {
            // A step that comes down on the edge of a ledge higher than the step height
            // would count as ground there, and the next step would climb on from it; such a
            // move is made again as if there were no step.
            MoveObjectTo(m_StartPosition);
            // The first attempt's flags and records are dropped with it, so listeners hear only of
            // the attempt that counts.
            collisionFlags_ = CollisionFlags::None;
            m_CollisionInfoColliders.clear();
            m_CollisionInfoDictionary.clear();
            m_DownCollisionNormal.reset();
            MoveLoop(moveVector, tryToStickToGround, slideWhenMovingDown, true);
        }
        // A rising move gets no downward cast, or the ground still close beneath a jump would
        // count as support.
        UpdateGrounded(collisionFlags_, tryToStickToGround || moveVector.y <= 0);
        nearby().Release();
        moving_ = false;
    }

    // A zero-length step (a paused clock) has no velocity rather than an infinite one.
    const float duration = StepDuration();
    // Measured from the way actually covered, so a blocked move reads slower than the one asked
    // for: 0.05 in 0.02 seconds is 2.5.
    velocity_ = duration > 0 ? (transform().position() - m_StartPosition) / duration : vec3::zero;

    // Comes last, with position, velocity and flags settled and moving_ down, so that a move
    // started by a listener takes its own sizes and filter.
    BroadcastCollisionEvent();
}

// Queues the pieces that MoveLoop runs in order. For (0.1, -0.02, 0) with stepOffset 0.3, a
// possible step and sliding on, they are up 0.3, along 0.1, down 0.02 and down 0.3. Each branch
// adds at least one piece, which MoveLoop relies on when it takes the first without a check.
void CharacterControllerVelt::SplitMoveVector(const Vec3& moveVector, bool slideWhenMovingDown,
                                              bool doNotStepOffset) {
    const Vec3 horizontal{moveVector.x, 0, moveVector.z};
    const Vec3 vertical{0, moveVector.y, 0};
    const bool horizontalMovement = HasHorizontal(horizontal);
    // These cheap tests stand before CanStepOffset, so its sweeps are spent only on a grounded
    // move with a real horizontal part.
    const bool tryStep = isGrounded_ && !doNotStepOffset && !IsApproximately(stepOffset, 0) &&
                         !IsMoveVectorAlmostZero(horizontal, k_SmallMoveVector);
    const Vec3 stepUp = vec3::up * stepOffset;
    const Vec3 stepDown = vec3::down * stepOffset;
    auto add = [this](const Vec3& v, bool canSlide) { m_MoveVectors.push_back({v, canSlide}); };
    // The step's down piece is the last one added in each of the step branches.
    auto addStepDown = [&](const Vec3& v) {
        add(v, true);
        // Remembered so that MoveLoop can tell the landing of a step from other hits.
        stepDownPiece_ = static_cast<int>(m_MoveVectors.size()) - 1;
    };
    // Matches no piece, as indices start at 0, and tells StepClimbedTooHigh that no step was made.
    stepDownPiece_ = -1;

    if (moveVector.y > 0) {
        // The rise comes first.
        add(vertical, slideAlongCeiling);
        if (horizontalMovement) add(horizontal, true);
    } else if (moveVector.y < 0) {
        if (!horizontalMovement) {
            add(vertical, slideWhenMovingDown);
        } else if (tryStep && CanStepOffset(horizontal)) {
            add(stepUp, false);
            add(horizontal, true);
            if (slideWhenMovingDown) {
                add(vertical, true);
                addStepDown(stepDown);
            } else {
                addStepDown(vertical + stepDown);
            }
        } else {
            // Without a step the horizontal piece runs first and the fall second, so the fall
            // starts from where the walk ended.
            add(horizontal, true);
            add(vertical, slideWhenMovingDown);
        }
    } else if (tryStep && CanStepOffset(horizontal)) {
        add(stepUp, false);
        add(horizontal, true);
        addStepDown(stepDown);
    } else {
        add(horizontal, true);
    }
}

// Works through the queue. A piece that hits something is replaced by what is left to slide and
// tried again; a finished one makes room for the next. After the last piece one extra downward
// piece may follow to keep the capsule on the ground. The object is moved only at the end, so
// helpers that run inside the loop need position passed in.
void CharacterControllerVelt::MoveLoop(const Vec3& moveVector, bool tryToStickToGround,
                                       bool slideWhenMovingDown, bool doNotStepOffset) {
    m_MoveVectors.clear();
    m_NextMoveVectorIndex = 0;
    SplitMoveVector(moveVector, slideWhenMovingDown, doNotStepOffset);
    MoveVector remaining = m_MoveVectors[static_cast<std::size_t>(m_NextMoveVectorIndex++)];

    m_StuckInfo.OnMoveLoop();

    Vec3 position = transform().position();
    bool triedToStick = false;
    stepLandingPoint_.reset();

    // The bound ends a move that keeps finding new slides, as in a tight corner; the way still
    // left is then dropped.
    for (int i = 0; i < k_MaxMoveIterations; ++i) {
        const bool collided =
            MoveMajorStep(remaining.moveVector, remaining.canSlide, triedToStick, position);
        // The stick piece does not advance the index, so triedToStick must be tested too, or its
        // hit could pass for the step's landing. A later hit of the same piece replaces the
        // earlier point.
        if (collided && !triedToStick && m_NextMoveVectorIndex - 1 == stepDownPiece_)
            stepLandingPoint_ = obstaclePoint_;

        if (m_StuckInfo.UpdateStuck(position, remaining.moveVector, moveVector)) {
            // A zero vector drops only this piece; the test below then goes on to the next one.
            remaining = {vec3::zero, true};
        } else if (collided && !isLocalHuman) {
            // Characters other than the local human get one slide per piece: the slide from this
            // hit still runs, but a second hit ends it.
            remaining.canSlide = false;
        }

        if (!collided || IsEqualToZero(math::SqrMagnitude(remaining.moveVector))) {
            if (m_NextMoveVectorIndex < static_cast<int>(m_MoveVectors.size())) {
                remaining = m_MoveVectors[static_cast<std::size_t>(m_NextMoveVectorIndex++)];
            } else if (tryToStickToGround && !triedToStick) {
                triedToStick = true;
                // Puts the downward piece into remaining for the next round. The flag set above
                // keeps this to one try per loop.
                if (!CanStickToGround(moveVector, remaining)) break;
            } else {
                break;
            }
        }
    }

    MoveObjectTo(position);
}

// Sweeps the bare capsule and the one grown by the skin, and acts on the nearer hit. On return
// moveVector holds the slide still to do after a hit, or zero when the way was free; the result
// tells the two apart.
bool CharacterControllerVelt::MoveMajorStep(Vec3& moveVector, bool canSlide, bool tryGrounding,
                                            Vec3& position) {
    float distance;
    const Vec3 direction = DirectionOf(moveVector, distance);
    bool smallHit, bigHit;
    RaycastHit smallHitInfo, bigHitInfo;
    CapsuleCast(direction, distance, position, vec3::zero, smallHit, smallHitInfo, bigHit,
                bigHitInfo);
    if (smallHit || bigHit) {
        // A tie goes to the big capsule. The choice matters, because MoveAwayFromObstacle keeps a
        // different gap for each.
        const bool useSmall = smallHit && (!bigHit || smallHitInfo.distance < bigHitInfo.distance);
        MoveAwayFromObstacle(moveVector, useSmall ? smallHitInfo : bigHitInfo, direction, distance,
                             canSlide, tryGrounding, useSmall, position);
        return true;
    }

    MovePosition(moveVector, nullptr, nullptr, position);
    float penetrationDistance;
    Vec3 penetrationDirection;
    // A free path can still end with something inside the skin, so the end point is pushed out
    // before it is accepted.
    if (GetPenetrationInfo(penetrationDistance, penetrationDirection, position, true))
        MovePosition(penetrationDirection * penetrationDistance, nullptr, nullptr, position);
    moveVector = vec3::zero;
    return false;
}

void CharacterControllerVelt::MoveAwayFromObstacle(Vec3& moveVector, const RaycastHit& hitCapsule,
                                                   const Vec3& direction, float distance,
                                                   bool canSlide, bool tryGrounding,
                                                   bool hitSmallCapsule, Vec3& position) {
    // The small capsule has to stop a full skin short to leave room for it; the big one carries
    // the skin already and needs only a tiny gap. A small hit at 0.30 with skin 0.08 travels 0.22,
    // and one nearer than the gap does not move at all.
    const float gap = hitSmallCapsule ? skinWidth : k_CollisionOffset;
    const float travel = std::max(hitCapsule.distance - gap, 0.0f);
    // Counted from the hit and not from the shortened travel: 0.5 wanted with a hit at 0.3 leaves
    // 0.2 to slide.
    float rest = std::max(distance - hitCapsule.distance, 0.0f);

    // Passing the direction and the hit makes this call record the collision; the push-outs pass
    // null and record nothing.
    MovePosition(direction * travel, &direction, &hitCapsule, position);

    // The capsule's normal is rounded at edges; a ray finds the face's own normal when the
    // two agree closely.
    Vec3 normal = hitCapsule.normal;
    const Vec3 origin = position + transformedCenter();
    const Vec3 toPoint = hitCapsule.point - origin;
    RaycastHit rayHit;
    if (Ray(origin, toPoint, math::Magnitude(toPoint) * k_RaycastScaleDistance, rayHit) &&
        rayHit.collider == hitCapsule.collider &&
        math::Angle(hitCapsule.normal, rayHit.normal) <= k_MaxAngleToUseRaycastNormal)
        normal = rayHit.normal;

    float penetrationDistance;
    Vec3 penetrationDirection;
    // Handing over the hit gives a small push along its normal even when the capsule touches the
    // collider without overlapping it.
    if (GetPenetrationInfo(penetrationDistance, penetrationDirection, position, true, nullptr,
                           &hitCapsule))
        MovePosition(penetrationDirection * penetrationDistance, nullptr, nullptr, position);

    obstaclePoint_ = hitCapsule.point;
    if (tryGrounding) {
        // A stick-to-ground piece never slides.
        moveVector = vec3::zero;
    } else {
        // Only pieces with a horizontal part can meet a steep slope here, so a straight fall is
        // still free to slide down one. The slope must also face the move; walking down it is not
        // held back.
        bool steep = false;
        if (HasHorizontal(moveVector)) {
            const float slopeAngle = math::Angle(vec3::up, normal);
            if (slopeAngle < k_MaxSlideAngle && SteeperThan(slopeAngle, slopeLimit))
                steep = math::Dot(direction, normal) < 0;
        }
        if (rest > 0 && canSlide) {
            Vec3 n = normal;
            if (steep && n.y > 0) {
                // A slope too steep to climb is treated as a vertical wall.
                n.y = 0;
                n = math::Normalized(n);
            }
            // With a unit normal this is the direction minus its part along n: (0.8, 0, 0.6)
            // against a wall facing (-1, 0, 0) leaves (0, 0, 0.6). It is normalised below, so that
            // the length comes from rest alone.
            Vec3 slide = math::Cross(n, math::Cross(direction, n));
            if (steep && slide.y > 0) slide.y = 0;
            slide = math::Normalized(slide);
            // Scales the slide by how well it agrees with the move. At 60 degrees the divisor is
            // 0.5, so a dot product of 0.25 halves the rest and 0.5 or more keeps all of it. The
            // test against 90 keeps the cosine from reaching zero.
            if (slowAgainstWalls && minSlowAgainstWallsAngle < 90)
                rest *= math::Clamp01(math::Dot(slide, direction) /
                                      std::cos(minSlowAgainstWallsAngle * math::kDeg2Rad));
            moveVector = slide * rest;
        } else {
            moveVector = vec3::zero;
        }
    }

    // Kept for ReuseOrCastForSlopeNormal, which wants the ground's normal. A slanted piece might
    // have hit a wall instead, so only a straight fall sets it.
    if (direction.y < 0 && IsApproximately(direction.x, 0) && IsApproximately(direction.z, 0))
        m_DownCollisionNormal = normal;
}

// Compares the place where the step came down with the foot at the start of the move. With
// stepOffset 0.3 and the foot at 0, a landing at 0.5 is too high and makes MoveInternal repeat the
// move without a step. A step that met nothing on its way down passes.
bool CharacterControllerVelt::StepClimbedTooHigh() const {
    if (stepDownPiece_ < 0 || !stepLandingPoint_) return false;
    const float footAtStart = GetFootWorldPosition(m_StartPosition).y;
    return stepLandingPoint_->y - footAtStart > stepOffset + k_StepHeightTolerance;
}

// Allows a step when something blocks the feet, the capsule lifted by the step height has room
// ahead, and no steep slope follows. It reads the object's position, which is right because
// SplitMoveVector runs before the loop moves anything.
bool CharacterControllerVelt::CanStepOffset(const Vec3& moveVectorHorizontal) {
    const Vec3 position = transform().position();
    float distance;
    const Vec3 direction = DirectionOf(moveVectorHorizontal, distance);
    bool smallHit, bigHit;
    RaycastHit smallHitInfo, bigHitInfo;
    // Only an obstacle at the feet is stepped over.
    const Vec3 feet = GetBottomSphereWorldPosition(position);
    // Passing the same point as top and bottom shrinks the capsule to its lower sphere.
    SmallAndBigCasts(feet, feet, direction, distance, distance, smallHit, smallHitInfo, bigHit,
                     bigHitInfo);
    // With the way free at the feet there is nothing to step over, and the plain horizontal piece
    // will do.
    if (!smallHit && !bigHit) return false;

    const float lift = std::max(stepOffset, k_MinStepOffsetHeight);
    // The probe's length is the move's length times the radius, so it reaches farther for
    // longer moves (see the step-probe tests).
    const Vec3 probe = moveVectorHorizontal * scaledRadius();
    // A move of 0.1 with a scaled radius of 0.5 probes 0.05 ahead.
    float probeLength;
    const Vec3 probeDirection = DirectionOf(probe, probeLength);
    const Vec3 raised = vec3::up * lift;
    // The small capsule is swept one skinWidth farther, so that head-on its surface gets as far as
    // that of the big one.
    SmallAndBigCasts(GetTopSphereWorldPosition(position) + raised,
                     GetBottomSphereWorldPosition(position) + raised, probeDirection,
                     probeLength + skinWidth, probeLength, smallHit, smallHitInfo, bigHit,
                     bigHitInfo);
    if (smallHit || bigHit) return false;
    return !CheckSteepSlopeAhead(moveVectorHorizontal, true);
}

// Looks at the capsule's present height first. For the local human a second look is raised by
// stepOffset, because the slope may begin on top of the step, and has a minimum length so that the
// tiny move of a short frame still sees it.
bool CharacterControllerVelt::CheckSteepSlopeAhead(const Vec3& moveVector,
                                                   bool alsoCheckForStepOffset) {
    float distance;
    const Vec3 direction = DirectionOf(moveVector, distance);
    if (CheckSteepSlopAhead(direction, distance, vec3::zero)) return true;
    if (!alsoCheckForStepOffset || !isLocalHuman) return false;
    return CheckSteepSlopAhead(direction, std::max(distance, k_MinCheckSteepSlopeAheadDistance),
                               vec3::up * stepOffset);
}

bool CharacterControllerVelt::CheckSteepSlopAhead(const Vec3& direction, float distance,
                                                  const Vec3& offset) {
    const Vec3 position = transform().position();
    bool smallHit, bigHit;
    RaycastHit smallHitInfo, bigHitInfo;
    CapsuleCast(direction, distance, position, offset, smallHit, smallHitInfo, bigHit, bigHitInfo);
    if (!smallHit && !bigHit) return false;
    const RaycastHit& hit = smallHit && (!bigHit || smallHitInfo.distance < bigHitInfo.distance)
                                ? smallHitInfo
                                : bigHitInfo;
    const Vec3 origin = position + transformedCenter() + offset;
    // The ray aims a little beyond the touched point, so that it meets the slope's face and not
    // its lower edge. The shift is held to a multiple of the move: an offset of 0.3 with a bound
    // of 0.2 shifts by 0.2.
    const float reach =
        math::Clamp(m_SlopeMovementOffset, 0.0f, distance * k_SlopeCheckDistanceMultiplier);
    const Vec3 target = hit.point + direction * reach;
    const Vec3 toTarget = target - origin;
    RaycastHit rayHit;
    // If the ray misses or finds another collider the face is unknown, and the slope does not
    // count as steep.
    if (!Ray(origin, toTarget, math::Magnitude(toTarget) * k_RaycastScaleDistance, rayHit) ||
        rayHit.collider != hit.collider)
        return false;
    const float slopeAngle = math::Angle(vec3::up, rayHit.normal);
    return slopeAngle < k_MaxSlideAngle && SteeperThan(slopeAngle, slopeLimit) &&
           math::Dot(direction, rayHit.normal) < 0;
}

// Looks down as far as the move went sideways, which follows ground that falls by up to 45
// degrees, but at least the minimum and at least the move's own fall. (0.3, -0.1, 0.4) gives 0.5,
// provided the minimum is no larger. Past the maximum there is no sticking, so a fast move leaves
// the ground.
bool CharacterControllerVelt::CanStickToGround(const Vec3& moveVector,
                                               MoveVector& getDownMoveVector) const {
    float down = std::max(math::Magnitude(Vec3{moveVector.x, 0, moveVector.z}),
                          k_MinStickToGroundDownDistance);
    if (moveVector.y < 0) down = std::max(down, std::fabs(moveVector.y));
    if (down <= k_MaxStickToGroundDownDistance) {
        getDownMoveVector = {vec3::down * down, false};
        return true;
    }
    getDownMoveVector = {vec3::zero, true};
    return false;
}

void CharacterControllerVelt::MovePosition(const Vec3& moveVector, const Vec3* collideDirection,
                                           const RaycastHit* hit, Vec3& position) {
    if (NotEqualToZero(math::SqrMagnitude(moveVector))) position += moveVector;
    // Runs after the position has changed, so the recorded move length includes this piece.
    if (collideDirection && hit) UpdateCollisionInfo(*collideDirection, *hit, position);
}

void CharacterControllerVelt::UpdateCollisionInfo(const Vec3& direction, const RaycastHit& hit,
                                                  const Vec3& position) {
    // The flags follow the direction of travel and not the side that was hit: a slanted piece
    // going down sets both Sides and Below.
    if (HasHorizontal(direction)) collisionFlags_ |= CollisionFlags::Sides;
    if (direction.y > 0)
        collisionFlags_ |= CollisionFlags::Above;
    else if (direction.y < 0)
        collisionFlags_ |= CollisionFlags::Below;

    // Counted before the search for duplicates, since bouncing against one and the same collider
    // is just what the stuck test looks for.
    ++m_StuckInfo.hitCount;

    Collider* collider = hit.collider.Get();
    if (!collider) return;
    // One record per collider and move; the first contact is the one kept.
    for (const Collider* known : m_CollisionInfoColliders)
        if (known == collider) return;
    // The handles to the object and its body are looked up only for listeners, at the end.
    CollisionInfo info;
    info.collider = hit.collider;
    info.moveDirection = direction;
    info.moveLength = math::Distance(position, m_StartPosition);
    info.normal = hit.normal;
    info.point = hit.point;
    // Both lists must grow together, because BroadcastCollisionEvent pairs them by index.
    m_CollisionInfoColliders.push_back(collider);
    m_CollisionInfoDictionary.push_back(info);
}

void CharacterControllerVelt::BroadcastCollisionEvent() {
    if (collision.ListenerCount() == 0 || m_CollisionInfoDictionary.empty()) return;
    // A listener may move the controller again; hand out a copy of this move's records.
    broadcast_.assign(m_CollisionInfoDictionary.begin(), m_CollisionInfoDictionary.end());
    // Completes the records before the first listener runs: a listener that moves the controller
    // would refill m_CollisionInfoColliders.
    for (std::size_t i = 0; i < broadcast_.size(); ++i) {
        Collider& collider = *m_CollisionInfoColliders[i];
        broadcast_[i].controller = Ref<CharacterControllerVelt>(this);
        broadcast_[i].gameObject = Ref<GameObject>(collider.gameObject());
        broadcast_[i].rigidbody = Ref<Rigidbody>(collider.attachedRigidbody());
    }
    for (const auto& info : broadcast_)
        collision.Invoke(info);
}

// --- grounded test and penetration ------------------------------------------------------------

void CharacterControllerVelt::UpdateGrounded(CollisionFlags movedFlags, bool doDownCast) {
    // A hit on the way down is proof enough and saves the cast. Without one, the cast decides
    // where it is allowed, and otherwise the capsule is in the air. The local human gets the
    // second, wider cast as well.
    if (HasFlag(movedFlags, CollisionFlags::Below))
        isGrounded_ = true;
    else if (doDownCast)
        isGrounded_ = CheckCollisionBelow(groundedTestDistance, transform().position(), vec3::zero,
                                          isLocalHuman, isLocalHuman);
    else
        isGrounded_ = false;
}

// Looks for ground with the bare lower sphere first, then if asked with the one grown by the skin.
// The reported distance is counted from the skin's surface in both cases, which is why each branch
// takes off its own extra length.
bool CharacterControllerVelt::CheckCollisionBelow(float distance, const Vec3& position,
                                                  const Vec3& offset, bool useSecondSphereCast,
                                                  bool adjustPositionSlightly,
                                                  RaycastHit* hitInfo) {
    const float lift = adjustPositionSlightly ? k_CollisionOffset : 0;
    RaycastHit hit;
    // The bare sphere stands a skin's width above the ground, so the skin is added to the sweep
    // and taken off the result: skin 0.08 and distance 0.05 sweep 0.13, and a hit at 0.10 reports
    // 0.02.
    if (SmallSphereCast(vec3::down, skinWidth + distance, hit, offset, true, position)) {
        hit.distance = std::max(0.0f, hit.distance - skinWidth);
        if (hitInfo) *hitInfo = hit;
        return true;
    }
    // The grown sphere may already touch the ground. Starting it a little higher gives the sweep
    // room to find that ground, and the sweep is longer by the same amount.
    if (useSecondSphereCast &&
        BigSphereCast(vec3::down, distance + lift, position, offset + vec3::up * lift, true, hit)) {
        hit.distance = std::max(0.0f, hit.distance - lift);
        if (hitInfo) *hitInfo = hit;
        return true;
    }
    return false;
}

bool CharacterControllerVelt::GetPenetrationInfo(float& distance, Vec3& direction,
                                                 const Vec3& position, bool includeSkinWidth,
                                                 const Vec3* offset, const RaycastHit* hit) {
    distance = 0;
    direction = vec3::zero;
    const Vec3 o = offset ? *offset : vec3::zero;
    const float extra = includeSkinWidth ? skinWidth : 0;
    const int count = nearby().OverlapCapsule(GetTopSphereWorldPosition(position) + o,
                                              GetBottomSphereWorldPosition(position) + o,
                                              scaledRadius() + extra, m_PenetrationInfoColliders);
    if (count <= 0) return false;

    Vec3 total{0, 0, 0};
    bool found = false;
    for (int i = 0; i < count; ++i) {
        Collider* collider = m_PenetrationInfoColliders[static_cast<std::size_t>(i)];
        if (!collider) break;
        Vec3 pushDirection;
        float pushDistance;
        if (ComputePenetration(o, *collider, includeSkinWidth, position, pushDirection,
                               pushDistance)) {
            // The extra offset leaves a small gap, so the next query does not start in contact.
            float push = pushDistance + k_CollisionOffset;
            // Two characters that overlap drift apart rather than jump: a jump would be a
            // burst of speed that neither of them walked.
            if (collider->gameObject().GetComponent<CharacterControllerVelt>())
                push = std::min(push, k_MaxCharacterPush);
            total += pushDirection * push;
            found = true;
        } else if (hit && hit->collider.Get() == collider) {
            // Touching without overlap: the collider from the caller's sweep still gives a small
            // push away from its surface.
            total += hit->normal * k_CollisionOffset;
            found = true;
        }
    }
    // The query can return colliders that give no push, such as ones that turn out not to overlap.
    if (!found) return false;
    distance = math::Magnitude(total);
    direction = math::Normalized(total);
    return true;
}

// Measures against a capsule set up at the given position and not against the controller's own
// collider, which during a move still stands where the move began.
bool CharacterControllerVelt::ComputePenetration(const Vec3& offset, const Collider& collider,
                                                 bool includeSkinWidth, const Vec3& position,
                                                 Vec3& direction, float& distance) {
    if (&collider == m_CapsuleCollider) return false;
    // The capsule as it would stand at the place, grown by the skin when asked.
    const float extra = includeSkinWidth ? skinWidth : 0;
    const Vec3 scale = transform().lossyScale();
    const float r = (radius + extra) * MaxComponent(scale);
    const float h = (height + 2 * extra) * scale.y;
    const Vec3 c = position + offset + transformedCenter();
    // The length of the core on each side of the centre; at zero the capsule is a sphere. Height
    // 2, radius 0.5 and skin 0.08 at scale 1 give 1.08 - 0.58 = 0.5, the same core as without the
    // skin.
    const Vec3 half = vec3::up * std::max(h * 0.5f - r, 0.0f);
    const auto penetration = nearby().CapsulePenetration(c + half, c - half, r, collider);
    if (!penetration) return false;
    direction = penetration->direction;
    distance = penetration->distance;
    return true;
}

// --- casts --------------------------------------------------------------------------------------

bool CharacterControllerVelt::SweepSphere(const Vec3& origin, float r, const Vec3& direction,
                                          float length, RaycastHit& hit) {
    if (IsEqualToZero(math::SqrMagnitude(direction))) return false;  // no direction, no hit
    return nearby().SphereCast(origin, r, direction, length, hit);
}

bool CharacterControllerVelt::Ray(const Vec3& origin, const Vec3& direction, float length,
                                  RaycastHit& hit) {
    if (IsEqualToZero(math::SqrMagnitude(direction))) return false;
    // As with the sphere, a zero direction is turned away first. It occurs when the hit point lies
    // exactly on the ray's origin.
    return nearby().Raycast(origin, direction, length, hit);
}

void CharacterControllerVelt::CapsuleCast(const Vec3& direction, float distance,
                                          const Vec3& position, const Vec3& offset, bool& smallHit,
                                          RaycastHit& smallHitInfo, bool& bigHit,
                                          RaycastHit& bigHitInfo) {
    SmallAndBigCasts(GetTopSphereWorldPosition(position) + offset,
                     GetBottomSphereWorldPosition(position) + offset, direction, distance, distance,
                     smallHit, smallHitInfo, bigHit, bigHitInfo);
}

// Takes separate distances for the two sizes because CanStepOffset sweeps the small capsule
// farther.
void CharacterControllerVelt::SmallAndBigCasts(const Vec3& top, const Vec3& bottom,
                                               const Vec3& direction, float smallDistance,
                                               float bigDistance, bool& smallHit,
                                               RaycastHit& smallHitInfo, bool& bigHit,
                                               RaycastHit& bigHitInfo) {
    smallHit = bigHit = false;
    if (IsEqualToZero(math::SqrMagnitude(direction))) return;
    // The small and the big capsule share their core and direction: one search serves both.
    // A hit past the distance counts as none, so the sweeps stop there.
    const float r = scaledRadius();
    NearbyColliders::SweepQuery queries[2];
    queries[0].radius = r;
    queries[0].maxDistance = smallDistance;
    queries[1].radius = r + skinWidth;
    queries[1].maxDistance = bigDistance;
    nearby().Sweeps(top, bottom, direction, queries);
    smallHit = queries[0].found && queries[0].hit.distance <= smallDistance;
    bigHit = queries[1].found && queries[1].hit.distance <= bigDistance;
    // The hit records are written only for a size that hit, so callers must check the flags before
    // they read them.
    if (smallHit) smallHitInfo = queries[0].hit;
    if (bigHit) bigHitInfo = queries[1].hit;
}

bool CharacterControllerVelt::SmallSphereCast(const Vec3& direction, float distance,
                                              RaycastHit& hit, const Vec3& offset,
                                              bool useBottomSphere, const Vec3& position) {
    const Vec3 centre = (useBottomSphere ? GetBottomSphereWorldPosition(position)
                                         : GetTopSphereWorldPosition(position)) +
                        offset;
    // Checks the distance again, so that a hit beyond the asked length counts as none.
    return SweepSphere(centre, scaledRadius(), direction, distance, hit) &&
           hit.distance <= distance;
}

bool CharacterControllerVelt::BigSphereCast(const Vec3& direction, float distance,
                                            const Vec3& position, const Vec3& offset,
                                            bool useBottomSphere, RaycastHit& hit) {
    const Vec3 centre = (useBottomSphere ? GetBottomSphereWorldPosition(position)
                                         : GetTopSphereWorldPosition(position)) +
                        offset;
    return SweepSphere(centre, scaledRadius() + skinWidth, direction, distance, hit) &&
           hit.distance <= distance;
}

// --- resizing -----------------------------------------------------------------------------------

float CharacterControllerVelt::ValidateHeight(float newHeight) const {
    // A capsule cannot be lower than its two half spheres: with radius 0.5, a height of 0.6
    // becomes 1.
    return math::Clamp(newHeight, radius * 2, std::numeric_limits<float>::max());
}

// Brings the settings into range before the collider copies them, and tests for overlap only after
// that. The push-out changes just currentPosition; the caller has to move the object there.
void CharacterControllerVelt::ValidateCapsule(bool updateCapsuleCollider, Vec3& currentPosition,
                                              bool checkForPenetration, bool updateGrounded) {
    slopeLimit = math::Clamp(slopeLimit, 0.0f, k_MaxSlopeLimit);
    skinWidth = std::max(skinWidth, k_MinSkinWidth);
    const float oldHeight = height;
    height = ValidateHeight(height);
    if (m_CapsuleCollider) {
        if (updateCapsuleCollider) {
            SyncCollider();
        } else if (oldHeight != height) {
            // Without a full sync, only a height corrected above reaches the collider.
            m_CapsuleCollider->height = height;
            m_CapsuleCollider->Refresh();
        }
    }
    if (checkForPenetration) Depenetrate(currentPosition);
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
}

// Asks whether a size would fit at the present place, without changing a field. Touching one
// foreign collider is enough for a no, with no attempt at a push-out.
bool CharacterControllerVelt::CanSetHeightAndCenter(float newHeight, const Vec3& newCenter) {
    const float h = ValidateHeight(newHeight);
    const float r = scaledRadius();
    const Vec3 top = GetTopSphereWorldPositionSimulated(newCenter, r, h);
    const Vec3 bottom = GetBottomSphereWorldPositionSimulated(newCenter, r, h);
    const int count = nearby().OverlapCapsule(top, bottom, radius, m_OverlapCapsuleColliders);
    for (int i = 0; i < count; ++i) {
        Collider* collider = m_OverlapCapsuleColliders[static_cast<std::size_t>(i)];
        // The controller's own collider still stands here in its old size and must not block the
        // change.
        if (collider && collider != m_CapsuleCollider) return false;
    }
    return true;
}

bool CharacterControllerVelt::CanSetCenter(const Vec3& newCenter) {
    return CanSetHeightAndCenter(height, newCenter);
}

bool CharacterControllerVelt::CanSetHeight(float newHeight, bool preserveFootPosition) {
    const float h = ValidateHeight(newHeight);
    const Vec3 c = preserveFootPosition
                       ? CalculateCenterWithSameFootPosition(center, height, h, skinWidth)
                       : center;
    // An unchanged height passes without a query.
    if (IsApproximately(h, height)) return true;
    return CanSetHeightAndCenter(h, c);
}

// Tests the new size, applies it, and pushes the capsule out of what its skin then overlaps. If it
// is still in contact after that, the old height, center and position come back and the result is
// false. Without checkForPenetration the size is set whatever stands there.
bool CharacterControllerVelt::TrySetHeight(float newHeight, bool preserveFootPosition,
                                           bool checkForPenetration, bool updateGrounded) {
    if (checkForPenetration && !CanSetHeight(newHeight, preserveFootPosition)) return false;
    const float h = ValidateHeight(newHeight);
    Vec3 position = transform().position();
    const Vec3 c = preserveFootPosition
                       ? CalculateCenterWithSameFootPosition(center, height, h, skinWidth)
                       : center;
    // With the height unchanged only the center is left to set. Keeping the foot in place gives
    // nearly the old center here, since half of almost no difference is added.
    if (IsApproximately(h, height)) return TrySetCenter(c, checkForPenetration, updateGrounded);

    const float oldHeight = height;
    const Vec3 oldCenter = center;
    const Vec3 oldPosition = position;
    if (preserveFootPosition) center = c;
    height = h;
    ValidateCapsule(true, position, false, false);

    bool result = true;
    // Depenetrate returns false when there was nothing to push out of, so the second overlap query
    // runs only after an actual push.
    if (checkForPenetration && Depenetrate(position) && CheckCapsule(position, true)) {
        height = oldHeight;
        if (preserveFootPosition) center = oldCenter;
        // Puts the restored values back into the collider, which had already taken the new size.
        ValidateCapsule(true, position, false, false);
        position = oldPosition;
        result = false;
    }
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
    MoveObjectTo(position);
    return result;
}

bool CharacterControllerVelt::TrySetCenter(const Vec3& newCenter, bool checkForPenetration,
                                           bool updateGrounded) {
    if (checkForPenetration && !CanSetCenter(newCenter)) return false;
    const Vec3 oldCenter = center;
    Vec3 position = transform().position();
    const Vec3 oldPosition = position;
    center = newCenter;
    // Hands the new center to the collider; both flags are off because the push-out below decides
    // about undoing the change.
    ValidateCapsule(true, position, false, false);

    bool result = true;
    if (checkForPenetration && Depenetrate(position) && CheckCapsule(position, true)) {
        center = oldCenter;
        ValidateCapsule(true, position, false, false);
        position = oldPosition;
        result = false;
    }
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
    MoveObjectTo(position);
    return result;
}

bool CharacterControllerVelt::TrySetHeightAndCenter(float newHeight, const Vec3& newCenter,
                                                    bool checkForPenetration, bool updateGrounded) {
    if (checkForPenetration && !CanSetHeightAndCenter(newHeight, newCenter)) return false;
    const Vec3 oldCenter = center;
    const float oldHeight = height;
    Vec3 position = transform().position();
    const Vec3 oldPosition = position;
    // Center and height are set with their own checks off, since the new center with the old
    // height may not fit although the final pair does. The pair is judged once, below. The height
    // call leaves the center alone, as it does not preserve the foot.
    TrySetCenter(newCenter, false, false);
    TrySetHeight(newHeight, false, false, false);

    bool result = true;
    if (checkForPenetration && Depenetrate(position) && CheckCapsule(position, true)) {
        center = oldCenter;
        height = oldHeight;
        ValidateCapsule(true, position, false, false);
        position = oldPosition;
        result = false;
    }
    if (updateGrounded) UpdateGrounded(CollisionFlags::None, true);
    MoveObjectTo(position);
    return result;
}

bool CharacterControllerVelt::TryResetHeight(bool preserveFootPosition, bool checkForPenetration,
                                             bool updateGrounded) {
    // The default is the height found when the controller was first set up, still held to at least
    // twice the present radius.
    return TrySetHeight(defaultHeight_, preserveFootPosition, checkForPenetration, updateGrounded);
}

bool CharacterControllerVelt::TryResetCenter(bool checkForPenetration, bool updateGrounded) {
    return TrySetCenter(m_DefaultCenter, checkForPenetration, updateGrounded);
}

bool CharacterControllerVelt::TryResetHeightAndCenter(bool checkForPenetration,
                                                      bool updateGrounded) {
    return TrySetHeightAndCenter(defaultHeight_, m_DefaultCenter, checkForPenetration,
                                 updateGrounded);
}

// Makes a single push with the summed directions. Between two obstacles that can leave an overlap,
// so the resize methods follow it with CheckCapsule.
bool CharacterControllerVelt::Depenetrate(Vec3& currentPosition) {
    float distance;
    Vec3 direction;
    if (!GetPenetrationInfo(distance, direction, currentPosition, true)) return false;
    currentPosition += direction * distance;
    return true;
}

bool CharacterControllerVelt::CheckCapsule(const Vec3& currentPosition, bool includeSkinWidth,
                                           const Vec3& offset) {
    // The controller's own collider still stands at the old place: counting it would undo
    // every resize that needed a push-out.
    const int count = nearby().OverlapCapsule(
        GetTopSphereWorldPosition(currentPosition) + offset,
        GetBottomSphereWorldPosition(currentPosition) + offset,
        scaledRadius() + (includeSkinWidth ? skinWidth : 0), m_OverlapCapsuleColliders);
    for (int i = 0; i < count; ++i) {
        Collider* collider = m_OverlapCapsuleColliders[static_cast<std::size_t>(i)];
        if (collider && collider != m_CapsuleCollider) return true;
    }
    return false;
}

// --- sliding ------------------------------------------------------------------------------------

bool CharacterControllerVelt::IsSlideableAngle(float slopeAngle) const {
    // The lower end is included and the upper is not: with a limit of 45 degrees, 44.9995 slides
    // and 44.99 does not. A slope right at the limit can therefore slide the capsule although
    // SteeperThan does not call it too steep to climb.
    return slopeAngle < k_MaxSlideAngle && slopeAngle >= slopeLimit - kSlopeAngleTolerance;
}

// Advances the slide by at most one state per update: NONE, STARTING while the delay runs,
// SLIDING, then STOPPING, which leads back to SLIDING or on to NONE. Losing the ground or
// switching the option off ends the slide at once, without the stop delay.
void CharacterControllerVelt::UpdateSlideDownSlopes() {
    if (!slideDownSlopes || !isGrounded_) {
        slidingState_ = SlidingState::NONE;
        return;
    }
    switch (slidingState_) {
        case SlidingState::NONE:
            slidingState_ = UpdateSlidingNONE();
            return;
        case SlidingState::STARTING:
            slidingState_ = UpdateSlidingSTARTING();
            return;
        case SlidingState::SLIDING:
            // The state is stored after the handler returns, so the move made inside it still sees
            // SLIDING.
            slidingState_ = UpdateSlidingSLIDING();
            return;
        case SlidingState::STOPPING:
            slidingState_ = UpdateSlidingSTOPPING();
            return;
    }
    log::Error("Unhandled sliding state: " + SlidingStateName(slidingState_));
}

SlidingState CharacterControllerVelt::UpdateSlidingNONE() {
    Vec3 n;
    if (ReuseOrCastForSlopeNormal(n) && IsSlideableAngle(math::Angle(vec3::up, n))) {
        // Also the base of the slide's speed, which grows with the time since this moment, so the
        // start delay already counts toward it.
        slidingStartedTime_ = time().time();
        return SlidingState::STARTING;
    }
    return SlidingState::NONE;
}

SlidingState CharacterControllerVelt::UpdateSlidingSTARTING() {
    Vec3 n;
    if (ReuseOrCastForSlopeNormal(n) && IsSlideableAngle(math::Angle(vec3::up, n)))
        return time().time() >= slidingStartedTime_ + slideStartDelay ? SlidingState::SLIDING
                                                                      : SlidingState::STARTING;
    return SlidingState::NONE;
}

SlidingState CharacterControllerVelt::UpdateSlidingSLIDING() {
    Vec3 n;
    const double now = time().time();
    if (ReuseOrCastForSlopeNormal(n) && IsSlideableAngle(math::Angle(vec3::up, n))) {
        // The slide goes on only while its move meets nothing sideways. After such a hit STOPPING
        // looks at the slope again in the next update.
        if (DoSlideMove(n, static_cast<float>(now - slidingStartedTime_)))
            return SlidingState::SLIDING;
        slidingStoppedTime_ = now;
        return SlidingState::STOPPING;
    }
    // The slope ended or became too flat; the stop delay counts from now.
    slidingStoppedTime_ = now;
    return SlidingState::STOPPING;
}

// A slope found again before the delay is over resumes the slide. The start time is left as it
// was, so the speed carries on from the first start instead of building up anew.
SlidingState CharacterControllerVelt::UpdateSlidingSTOPPING() {
    Vec3 n;
    if (ReuseOrCastForSlopeNormal(n) && IsSlideableAngle(math::Angle(vec3::up, n)))
        return SlidingState::SLIDING;
    return time().time() >= slidingStoppedTime_ + slideStopDelay ? SlidingState::NONE
                                                                 : SlidingState::STOPPING;
}

// While starting or sliding, the normal left by the last move's straight fall saves a cast. In the
// other states, or when that move hit nothing below, the ground is searched afresh.
bool CharacterControllerVelt::ReuseOrCastForSlopeNormal(Vec3& normal) {
    if ((slidingState_ == SlidingState::STARTING || slidingState_ == SlidingState::SLIDING) &&
        m_DownCollisionNormal) {
        normal = *m_DownCollisionNormal;
        return true;
    }
    return CastForSlopeNormal(normal);
}

// Sweeps the lower sphere a short way down and then sends a ray to the point it touched, because a
// sphere's normal is rounded at edges while the ray gives the face's own. When it returns false,
// normal has not been set.
bool CharacterControllerVelt::CastForSlopeNormal(Vec3& normal) {
    const Vec3 position = transform().position();
    const Vec3 origin = GetBottomSphereWorldPosition(position);
    const float length = skinWidth + k_SlideDownSlopeTestDistance;
    // Gathered for the sphere's sweep; on ground that is not steep the ray stays inside it.
    const float r = scaledRadius();
    NearbyColliders& queries = nearby();
    // The box holds the sphere from its start to the end of the sweep: r to the sides and above, r
    // + length below. With r 0.5 and length 0.18 it reaches 0.68 down.
    queries.Gather(Bounds::FromMinMax(origin - Vec3(r, r + length, r), origin + Vec3(r)));
    RaycastHit sphereHit;
    bool found = SmallSphereCast(vec3::down, length, sphereHit, vec3::zero, true, position);
    if (found) {
        const Vec3 toPoint = sphereHit.point - origin;
        RaycastHit rayHit;
        if (Ray(origin, toPoint, math::Magnitude(toPoint) * k_RaycastScaleDistance, rayHit) &&
            rayHit.collider == sphereHit.collider)
            normal = rayHit.normal;
        else
            normal = sphereHit.normal;
    }
    // Placed after the branches so that the gathered set is released whether or not ground was
    // found.
    queries.Release();
    return found;
}

// The speed grows evenly with time and with the angle as a share of 90 degrees, and is returned as
// a negative y. At 45 degrees, gravity 9.81, multiplier 1 and 2 seconds it is -9.81, or -5 with a
// maximum speed of 5.
float CharacterControllerVelt::CalculateSlideVerticalVelocity(const Vec3& n, float slidingTime,
                                                              float gravityMultiplier,
                                                              float maxSpeed) const {
    const float gravity =
        std::fabs(PhysicsWorld::Find(world()) ? PhysicsWorld::Find(world())->gravity().y : -9.81f);
    const float steepness = math::Clamp01(math::Angle(vec3::up, n) / 90.0f);
    return -math::Clamp(steepness * gravity * gravityMultiplier * slidingTime, 0.0f,
                        std::fabs(maxSpeed));
}

// Makes one frame of the slide through the ordinary move and reports whether it may go on. The
// normal's horizontal part points downhill, which gives the nudge its direction.
bool CharacterControllerVelt::DoSlideMove(const Vec3& n, float slidingTimeElapsed) {
    const float vy = CalculateSlideVerticalVelocity(n, slidingTimeElapsed, slideGravityMultiplier,
                                                    slideMaxSpeed);
    lastSlideVerticalVelocity_ = vy;
    // A nudge away from the slope, downhill, so the capsule does not scrape along it.
    const Vec3 push = math::Normalized(Vec3{n.x, 0, n.z}) * k_PushAwayFromSlopeDistance;
    const Vec3 oldVelocity = velocity_;
    const CollisionFlags oldFlags = collisionFlags_;
    // The vertical part is zero or negative, so MoveInternal does not take it for a jump and end
    // the slide. Sticking is forced to hold the capsule to the slope, and stepping is off.
    MoveInternal({push.x, vy * time().deltaTime(), push.z}, true, true, true);
    const CollisionFlags slideFlags = collisionFlags_;
    // Velocity and flags go back to those of the last ordinary move, so their readers do not see
    // the slide. The new position and grounded flag stay, and slideFlags had to be copied before
    // this.
    velocity_ = oldVelocity;
    collisionFlags_ = oldFlags;
    // A slide that runs into something sideways ends.
    return !HasFlag(slideFlags, CollisionFlags::Sides);
}

}  // namespace survival
