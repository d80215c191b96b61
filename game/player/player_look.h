#pragma once
// Where the player looks: mouse look turns the body (yaw) and the camera (pitch), free look
// turns only the camera about a pivot, the camera is placed for the posture in first or third
// person and kept out of walls, and the look direction and free-look flag are replicated so
// every copy of the character looks where its player looks.

#include <string>

#include "engine/core/layers.h"
#include "engine/core/ref.h"
#include "engine/input/key_code.h"
#include "engine/math/vector.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/player/look_source.h"

namespace survival {

class Camera;
class Health;
class IKHandling;
class PlayerMovement;
class Transform;

class PlayerLook : public NetworkComponentNonAlloc, public ILookSource {
  public:
    PlayerLook();

    // --- settings ---
    float XSensitivity = 2;
    float YSensitivity = 2;
    float MinimumX = -90;
    float MaximumX = 90;
    /// Child path of the head point (first-person camera place); made at headHeight if absent.
    std::string firstPersonParentPath = "Head";
    /// Child path of the free-look pivot; made at the head if absent.
    std::string freeLookParentPath = "FreeLookPivot";
    /// Child path of the camera; made if absent.
    std::string cameraPath = "Camera";
    /// Height of a head point that the object does not have.
    float headHeight = 1.6f;
    KeyCode freeLookKey = KeyCode::LeftAlt;
    /// What pulls the third-person camera in.
    LayerMask viewBlockingLayers = ~LayerMask::Of(2);
    float zoomSpeed = 0.5f;
    /// Camera distance; 0 is first person.
    float distance = 1.5f;
    float minDistance = 0;
    float maxDistance = 7;
    /// What the aim ray hits.
    LayerMask raycastLayersMask = ~LayerMask::Of(2);
    Vec2 firstPersonOffsetStanding{0, 0};
    Vec2 thirdPersonOffsetStanding{0, 1};
    Vec2 thirdPersonOffsetStandingMultiplier{0, 0};
    Vec2 firstPersonOffsetCrouching{0, 0};
    Vec2 thirdPersonOffsetCrouching{0, 0.5f};
    Vec2 thirdPersonOffsetCrouchingMultiplier{0, 0};
    float crouchOriginMultiplier = 0.65f;
    Vec2 firstPersonOffsetCrawling{0, 0};
    Vec2 thirdPersonOffsetCrawling{0, 1};
    Vec2 thirdPersonOffsetCrawlingMultiplier{0, 0};
    float crawlOriginMultiplier = 0.65f;
    Vec2 firstPersonOffsetSwimming{0, 0};
    Vec2 thirdPersonOffsetSwimming{0, 1};
    Vec2 thirdPersonOffsetSwimmingMultiplier{0, 0};
    /// Third person only.
    float swimOriginMultiplier = 0.65f;

    template <class V>
    void Fields(V& v) {
        v("XSensitivity", XSensitivity);
        v("YSensitivity", YSensitivity);
        v("MinimumX", MinimumX);
        v("MaximumX", MaximumX);
        v("firstPersonParent", firstPersonParentPath);
        v("freeLookParent", freeLookParentPath);
        v("camera", cameraPath);
        v("headHeight", headHeight);
        v("freeLookKey", freeLookKey);
        v("viewBlockingLayers", viewBlockingLayers);
        v("zoomSpeed", zoomSpeed);
        v("distance", distance);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
        v("raycastLayers", raycastLayersMask);
        v("firstPersonOffsetStanding", firstPersonOffsetStanding);
        v("thirdPersonOffsetStanding", thirdPersonOffsetStanding);
        v("thirdPersonOffsetStandingMultiplier", thirdPersonOffsetStandingMultiplier);
        v("firstPersonOffsetCrouching", firstPersonOffsetCrouching);
        v("thirdPersonOffsetCrouching", thirdPersonOffsetCrouching);
        v("thirdPersonOffsetCrouchingMultiplier", thirdPersonOffsetCrouchingMultiplier);
        v("crouchOriginMultiplier", crouchOriginMultiplier);
        v("firstPersonOffsetCrawling", firstPersonOffsetCrawling);
        v("thirdPersonOffsetCrawling", thirdPersonOffsetCrawling);
        v("thirdPersonOffsetCrawlingMultiplier", thirdPersonOffsetCrawlingMultiplier);
        v("crawlOriginMultiplier", crawlOriginMultiplier);
        v("firstPersonOffsetSwimming", firstPersonOffsetSwimming);
        v("thirdPersonOffsetSwimming", thirdPersonOffsetSwimming);
        v("thirdPersonOffsetSwimmingMultiplier", thirdPersonOffsetSwimmingMultiplier);
        v("swimOriginMultiplier", swimOriginMultiplier);
        // How often the owner sends its look and the server passes it on, seconds.
        v("syncInterval", syncInterval);
    }

    /// Replicated, dirty bit 0: the owner is free looking.
    SyncVar<bool> syncedIsFreeLooking{*this, false};
    /// Replicated, dirty bit 1: the owner's look direction.
    SyncVar<Vec3> syncedLookDirectionFar{*this, Vec3{0, 0, 0}};
    /// When the look was last sent.
    double lastClientSendTime = 0;
    /// The camera's position relative to its parent at start (the head point).
    Vec3 originalCameraPosition{0, 0, 0};

    // --- what other parts read ---
    Camera* camera() const;
    Transform* firstPersonParent() const;
    Transform* freeLookParent() const;
    /// World position of the head point.
    Vec3 headPosition() const;
    /// The camera's forward on the local player, the replicated direction elsewhere.
    Vec3 lookDirectionFar() const;
    Vec3 lookPositionFar() const;
    /// Local player only: what the camera's ray hits, else lookPositionFar.
    Vec3 lookPositionRaycasted() const override;
    Vec3 lookDirectionRaycasted() const override;
    Vec3 lookOrigin() const override { return headPosition(); }
    LayerMask raycastLayers() const override { return raycastLayersMask; }
    bool IsFreeLooking() const;
    bool InFirstPerson() const { return distance == 0; }
    /// Whether this copy takes look input: the local player, or an object on no network.
    bool isLocal() const;

    /// Hangs the camera from the free-look pivot (reset to no rotation), body look-at off.
    void InitializeFreeLook();
    /// Hangs the camera from the player, body look-at on.
    void InitializeForcedLook();
    /// Places the camera for the posture and distance (run after every per-frame update).
    void PlaceCamera();

    void CmdSetLookDirection(Vec3 lookDirectionFar);
    void CmdSetFreeLooking(bool state);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnStartLocalPlayer() override;

  private:
    Transform& Child(const std::string& path, const Vec3& localPosition);
    void BecomeLocal();
    void SendLook();

    Ref<Camera> camera_;
    Ref<GameObject> firstPersonParent_;
    Ref<GameObject> freeLookParent_;
    Ref<PlayerMovement> movement_;
    Ref<Health> health_;
    Ref<IKHandling> ik_;
    bool becameLocal_ = false;
};

}  // namespace survival
