#pragma once
// The look-at and limb goals of the animated body, as weights and points for the animation
// layer's solver: the head follows the look, hands and elbows follow recorded targets. Each
// frame's goals go to the body's AnimationController, which bends head and hands to them.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace survival {

class AnimationController;
class Animator;
class NetworkIdentity;
class PlayerLook;

/// One limb goal: a target's pose recorded before animation moves it.
struct LimbGoal {
    /// Child path of the target; empty for none.
    std::string target;
    float weight = 1;
    Vec3 position{0, 0, 0};
    Quat rotation = quat::identity;
    /// Weight the solver applies this frame (0 without a target).
    float appliedWeight = 0;
    /// What `target` named at `foundAt` (the world's hierarchy version), if anything.
    Ref<GameObject> found;
    uint64_t foundAt = 0;
    bool looked = false;
};

/// The look-at the solver applies this frame.
struct LookAtGoal {
    float weight = 0, body = 0, head = 0, eyes = 0, clamp = 1;
    Vec3 point{0, 0, 0};
};

class IKHandling : public Component {
  public:
    LimbGoal rightHand, rightElbow, leftHand, leftElbow;
    bool lookAtCameraDirection = true;
    float lookAtWeight = 1;
    float lookAtBodyWeight = 1;
    bool lookAtBodyWeightActive = true;
    float lookAtHeadWeight = 1;
    bool lookAtHeadWeightActive = true;
    float lookAtEyesWeight = 0;
    bool lookAtEyesWeightActive = true;
    float lookAtClampWeight = 0.3f;
    bool lookAtClampWeightActive = true;

    template <class V>
    void Fields(V& v) {
        v("rightHandTarget", rightHand.target);
        v("rightHandWeight", rightHand.weight);
        v("rightElbowTarget", rightElbow.target);
        v("rightElbowWeight", rightElbow.weight);
        v("leftHandTarget", leftHand.target);
        v("leftHandWeight", leftHand.weight);
        v("leftElbowTarget", leftElbow.target);
        v("leftElbowWeight", leftElbow.weight);
        v("lookAtCameraDirection", lookAtCameraDirection);
        v("lookAtWeight", lookAtWeight);
        v("lookAtBodyWeight", lookAtBodyWeight);
        v("lookAtHeadWeight", lookAtHeadWeight);
        v("lookAtEyesWeight", lookAtEyesWeight);
        v("lookAtClampWeight", lookAtClampWeight);
    }

    /// What the solver applies this frame, worked out by the inverse-kinematics pass.
    const LookAtGoal& lookAt() const { return lookAt_; }
    /// Records the targets' poses (before animation) and works out this frame's goals.
    void RecordTargets();
    void SolvePass();

  protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

  private:
    /// Whether a client may draw this body; the goals of a copy that only a server holds go
    /// nowhere. Pauses both callbacks when not: a new network role resumes them.
    bool Drawn();
    void Record(LimbGoal& goal, bool withRotation);
    /// The goal's target now; looked up again only after the hierarchy changed.
    const Transform* TargetOf(LimbGoal& goal);
    /// Hands this frame's goals to the body's animation.
    void PassGoals();
    Ref<PlayerLook> look_;
    Ref<NetworkIdentity> identity_;
    Ref<AnimationController> body_;
    Ref<Animator> animator_;
    LookAtGoal lookAt_;
};

}  // namespace survival
