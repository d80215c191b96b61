/*
 * Turns mouse input into a view for the player this copy controls and passes the result to the
 * other copies. Update sends the look by commands and turns the body or the free-look pivot plus
 * the camera; LateUpdate then places the camera and aims the head. The camera's parent is the
 * shared state: hanging from the pivot means free look, hanging from the body means normal look.
 * Awake has to find or make the head, pivot and camera before BecomeLocal can switch the camera
 * on, and remote copies only read the two replicated values.
 */
#include "game/player/player_look.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network_identity.h"
#include "engine/physics/physics_world.h"
#include "engine/presentation/camera.h"
#include "game/common/utils.h"
#include "game/player/ik_handling.h"
#include "game/player/player_movement.h"
#include "game/survival/energies.h"

namespace survival {

namespace {
// Serves both as the length of the aim ray and as the scale that turns a look direction into a
// distant point.
constexpr float kFar = 9999;
/// How far in front of a wall the pulled-in camera stays.
constexpr float kWallGap = 0.1f;
/// The only third-person distance: the zoom decides between it and first person.
constexpr float kThirdPersonDistance = 1.5f;

// A NaN compares false with everything, so a length check alone would let it through; this test
// has to come first.
bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

PlayerLook::PlayerLook() {
    RegisterCommand<&PlayerLook::CmdSetLookDirection>("CmdSetLookDirection");
    RegisterCommand<&PlayerLook::CmdSetFreeLooking>("CmdSetFreeLooking");
}

// The position applies only to a child made here; one that already exists keeps its own placement.
Transform& PlayerLook::Child(const std::string& path, const Vec3& localPosition) {
    if (Transform* found = transform().Find(path)) return *found;
    GameObject& made = world().CreateObject(path.empty() ? "Child" : path, &transform());
    made.transform().SetLocalPosition(localPosition);
    return made.transform();
}

void PlayerLook::Awake() {
    movement_ = GetComponent<PlayerMovement>();
    health_ = GetComponent<Health>();
    ik_ = GetComponentInChildren<IKHandling>(true);
    // The head comes first because a newly made pivot copies its local position.
    Transform& head = Child(firstPersonParentPath, {0, headHeight, 0});
    firstPersonParent_ = &head.gameObject();
    freeLookParent_ = &Child(freeLookParentPath, head.localPosition()).gameObject();
    Transform* cameraTransform = transform().Find(cameraPath);
    Camera* found =
        cameraTransform ? cameraTransform->gameObject().GetComponent<Camera>() : nullptr;
    // Also reached when the child exists but carries no Camera component.
    if (!found) {
        GameObject& made = world().CreateObject(cameraPath, &transform());
        found = &made.AddComponent<Camera>();
    }
    camera_ = found;
    // Only the local player's camera draws; every other copy keeps its camera off.
    found->SetEnabled(false);
}

bool PlayerLook::isLocal() const {
    return identity() == nullptr || isLocalPlayer();
}

void PlayerLook::Start() {
    if (isLocal()) BecomeLocal();
}

void PlayerLook::OnStartLocalPlayer() {
    BecomeLocal();
}

// Start and OnStartLocalPlayer both lead here in either order, and the flag lets the setup happen
// once. Without a camera the flag stays unset, so a later call can still succeed.
void PlayerLook::BecomeLocal() {
    Camera* cam = camera();
    if (becameLocal_ || !cam) return;
    becameLocal_ = true;
    cam->SetEnabled(true);
    Transform& t = cam->transform();
    t.SetParent(&transform());
    t.SetRotation(transform().rotation());
    t.SetPosition(headPosition());
    // Read after the camera is parented to the body and moved to the head, so it is the head point
    // in body space. PlaceCamera builds the third-person position from it.
    originalCameraPosition = t.localPosition();
}

Camera* PlayerLook::camera() const {
    return camera_.Get();
}

Transform* PlayerLook::firstPersonParent() const {
    GameObject* o = firstPersonParent_.Get();
    return o ? &o->transform() : nullptr;
}

Transform* PlayerLook::freeLookParent() const {
    GameObject* o = freeLookParent_.Get();
    return o ? &o->transform() : nullptr;
}

// Falls back to the body's own origin when there is no head object.
Vec3 PlayerLook::headPosition() const {
    const Transform* head = firstPersonParent();
    return head ? head->position() : transform().position();
}

Vec3 PlayerLook::lookDirectionFar() const {
    if (isLocal())
        if (const Camera* cam = camera()) return cam->transform().forward();
    return syncedLookDirectionFar.get();
}

// With a replicated direction still at its initial zero, this is simply the head position.
Vec3 PlayerLook::lookPositionFar() const {
    const Camera* cam = isLocal() ? camera() : nullptr;
    const Vec3 origin = cam ? cam->transform().position() : headPosition();
    return origin + lookDirectionFar() * kFar;
}

Vec3 PlayerLook::lookPositionRaycasted() const {
    const Camera* cam = camera();
    if (!isLocal() || !cam) {
        log::Error(
            "PlayerLook.lookPositionRaycasted isn't synced so you can only call it on the local "
            "player right now.\n");
        return vec3::zero;
    }
    const Transform& t = cam->transform();
    const auto hit =
        Utils::RaycastWithout(t.position(), t.forward(), kFar, gameObject(), raycastLayersMask);
    return hit ? hit->point : lookPositionFar();
}

// Measured from the head, not the camera, so in third person it points from the character to the
// spot the camera's ray reaches.
Vec3 PlayerLook::lookDirectionRaycasted() const {
    return math::Normalized(lookPositionRaycasted() - headPosition());
}

// The local answer comes from the camera's parent rather than a stored flag, so reparenting the
// camera elsewhere changes it.
bool PlayerLook::IsFreeLooking() const {
    const Camera* cam = camera();
    if (isLocal() && cam) return cam->transform().parent() == freeLookParent();
    return syncedIsFreeLooking.get();
}

// The pivot is reset before the camera is attached, so yaw left from an earlier free look does not
// carry over.
void PlayerLook::InitializeFreeLook() {
    Transform* pivot = freeLookParent();
    Camera* cam = camera();
    if (!pivot || !cam) return;
    pivot->SetLocalRotation(quat::identity);
    cam->transform().SetParent(pivot, true);
    if (IKHandling* ik = ik_.Get()) ik->lookAtBodyWeightActive = false;
}

void PlayerLook::InitializeForcedLook() {
    Camera* cam = camera();
    if (!cam) return;
    cam->transform().SetParent(&transform(), true);
    if (IKHandling* ik = ik_.Get()) ik->lookAtBodyWeightActive = true;
}

// A rejected direction leaves the previous one in place.
void PlayerLook::CmdSetLookDirection(Vec3 direction) {
    // Whatever the client sends, the replicated direction stays a unit vector.
    if (!IsFinite(direction) || math::Magnitude(direction) < math::kNormalizeEpsilon) return;
    syncedLookDirectionFar = math::Normalized(direction);
}

void PlayerLook::CmdSetFreeLooking(bool state) {
    syncedIsFreeLooking = state;
}

// One timer covers both values, and it restarts even when neither differs from its replicated copy
// and nothing is sent.
void PlayerLook::SendLook() {
    if (!identity()) return;
    const double now = time().time();
    if (!SyncIntervalPassed(lastClientSendTime, now)) return;
    const Vec3 direction = lookDirectionFar();
    if (math::Distance(direction, syncedLookDirectionFar.get()) > math::kNormalizeEpsilon)
        CallCommand<&PlayerLook::CmdSetLookDirection>(direction);
    const bool free = IsFreeLooking();
    if (free != syncedIsFreeLooking.get()) CallCommand<&PlayerLook::CmdSetFreeLooking>(free);
    lastClientSendTime = now;
}

// Remote copies pause only this phase, since LateUpdate still has to turn their heads. SendLook
// runs before the health and cursor checks, so a dead player or a released cursor does not stop
// replication; it sends the view as it stood before this frame's mouse movement.
void PlayerLook::Update() {
    if (!isLocal()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    if (!camera()) return;
    SendLook();
    const Input& input = Input::Of(world());
    const Health* health = health_.Get();
    if ((health && health->current() <= 0) || input.cursorLockState() != CursorLockMode::Locked)
        return;
    const float yaw = input.GetAxis("Mouse X") * XSensitivity;
    const float pitch = input.GetAxis("Mouse Y") * YSensitivity;
    const PlayerMovement* movement = movement_.Get();
    const bool climbing = movement && movement->state == MoveState::CLIMBING;
    // Climbing forces free look at any distance, while the key works only in third person and
    // outside text fields.
    const bool freeLook =
        climbing || (input.GetKey(freeLookKey) && !input.textFieldFocused() && distance > 0);
    Transform& cam = camera()->transform();
    Transform* turned = &transform();
    if (freeLook) {
        // Done only on the change into free look: repeating it each frame would reset the pivot
        // and wipe out the yaw gathered so far.
        if (cam.parent() != freeLookParent()) InitializeFreeLook();
        if (Transform* pivot = freeLookParent()) turned = pivot;
    } else if (cam.parent() != &transform()) {
        InitializeForcedLook();
    }
    // Yaw goes to the body, or to the pivot in free look so the body keeps its heading; pitch goes
    // to the camera in both cases.
    if (yaw != 0) turned->Rotate(vec3::up, yaw, Space::Self);
    if (pitch != 0) cam.Rotate(vec3::right, -pitch, Space::Self);
}

void PlayerLook::LateUpdate() {
    if (isLocal() && camera()) PlaceCamera();
    // The head shows where its player looks, on every copy: remote ones by the replicated
    // direction.
    const Vec3 direction = lookDirectionFar();
    // The replicated direction starts as zero, which gives no rotation to look along, so the head
    // keeps its pose until a real one arrives.
    if (Transform* head = firstPersonParent();
        head && math::Magnitude(direction) > math::kNormalizeEpsilon)
        head->SetRotation(math::LookRotation(direction));
}

void PlayerLook::PlaceCamera() {
    Camera* cam = camera();
    if (!cam) return;
    Transform& t = cam->transform();
    // Clamped before anything else because the third-person branch backs away along this
    // rotation's forward.
    t.SetLocalRotation(Utils::ClampRotationAroundXAxis(t.localRotation(), MinimumX, MaximumX));

    if (!Utils::IsCursorOverUserInterface(world())) {
        const Input& input = Input::Of(world());
        const float zoom = Utils::GetZoomUniversal(input);
        // A wheel notch is one unit, which at zoomSpeed never covered the third-person
        // distance: a mouse could not reach first person. A notch switches the view.
        const float step = input.mousePresent() && zoomSpeed > 0
                               ? std::max(zoomSpeed, kThirdPersonDistance)
                               : zoomSpeed;
        // With the defaults a step is max(0.5, 1.5) = 1.5, so a zoom of 1 takes 1.5 to 0, and a
        // zoom of -1 takes 0 back to 1.5.
        distance = std::clamp(distance - zoom * step, minDistance, maxDistance);
    }

    const PlayerMovement* movement = movement_.Get();
    const MoveState state = movement ? movement->state : MoveState::IDLE;
    // The exact comparison works because the clamp returns minDistance itself, 0 by default. A
    // minDistance above 0 would make first person unreachable by zooming.
    if (distance != 0) {
        // Any other distance snaps back, so zooming out from 1.5 to 3 still ends at 1.5.
        distance = kThirdPersonDistance;
        float origin = 1;
        Vec2 offset = thirdPersonOffsetStanding, multiplier = thirdPersonOffsetStandingMultiplier;
        if (state == MoveState::CROUCHING) {
            origin = crouchOriginMultiplier;
            offset = thirdPersonOffsetCrouching;
            multiplier = thirdPersonOffsetCrouchingMultiplier;
        } else if (state == MoveState::CRAWLING) {
            origin = crawlOriginMultiplier;
            offset = thirdPersonOffsetCrawling;
            multiplier = thirdPersonOffsetCrawlingMultiplier;
        } else if (state == MoveState::SWIMMING) {
            origin = swimOriginMultiplier;
            offset = thirdPersonOffsetSwimming;
            multiplier = thirdPersonOffsetSwimmingMultiplier;
        }
        // For a recorded head point at height 1.6, the defaults give 1.6 * 1 + 1 = 2.6 standing
        // and 1.6 * 0.65 + 0.5 = 1.54 crouching.
        const Vec3 local = originalCameraPosition * origin + Vec3{offset.x, offset.y, 0} +
                           Vec3{multiplier.x, multiplier.y, 0} * distance;
        const Vec3 target = transform().TransformPoint(local);
        const Vec3 back = -t.forward();
        float d = distance;
        // The ray runs backwards from the target point. A hit 0.8 away puts the camera at 0.7; a
        // hit closer than the gap gives 0, never a negative distance that would push it forward.
        if (const auto hit =
                Utils::RaycastWithout(target, back, distance, gameObject(), viewBlockingLayers))
            d = std::max(0.0f, math::Distance(target, hit->point) - kWallGap);
        t.SetPosition(target + back * d);
        return;
    }
    const Transform* head = firstPersonParent();
    // First person follows the head's current position, unlike the recorded point used above.
    // Working in body space makes the posture multipliers scale from the body's origin and the
    // offsets turn with the body.
    Vec3 local =
        head ? transform().InverseTransformPoint(head->position()) : originalCameraPosition;
    const auto withOffset = [](const Vec2& o) { return Vec3{o.x, o.y, 0}; };
    if (state == MoveState::CROUCHING)
        local = local * crouchOriginMultiplier + withOffset(firstPersonOffsetCrouching);
    else if (state == MoveState::CRAWLING)
        local = local * crawlOriginMultiplier + withOffset(firstPersonOffsetCrawling);
    else if (state == MoveState::SWIMMING)
        local = local + withOffset(firstPersonOffsetSwimming);
    else
        local = local + withOffset(firstPersonOffsetStanding);
    t.SetPosition(transform().TransformPoint(local));
}

}  // namespace survival
