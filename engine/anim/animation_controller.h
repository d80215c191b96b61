#pragma once
// Chooses the clips a skinned model plays from its Animator's parameters, blends between them,
// and bends head and hands towards the goals game code sets. Settings are plain data that
// work headless; a client evaluates the pose when it draws the model.
//
// Base motions are tried in order and the first whose conditions hold plays (a change fades
// over `blendTime`); upper-body motions start on their trigger and play over the base motion
// from `upperBodyJoint` down, fading in and out.

#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/anim/pose.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace survival {

class Animator;

/// One clip and when it plays. In content: { "clip": "Run", "when": ["OnGround"],
/// "minSpeed": 6 } or { "clip": "Attack", "trigger": "UPPERBODY_USED", "upperBody": true }.
struct AnimationMotion {
    std::string clip;
    /// Conditions that must all hold: a bool parameter ("CROUCHING"), its negation
    /// ("!OnGround"), or a float compared with a number ("DirY>0.5", "Speed<1").
    std::vector<std::string> when;
    /// A trigger that starts this motion once (it is consumed).
    std::string trigger;
    /// The speed (length of the speed parameters) this motion covers: [minSpeed, maxSpeed).
    float minSpeed = 0;
    float maxSpeed = 1e6f;
    bool loop = true;
    /// Plays on the upper body over the base motion.
    bool upperBody = false;

    template <class V>
    void Fields(V& v) {
        v("clip", clip);
        v("when", when);
        v("trigger", trigger);
        v("minSpeed", minSpeed);
        v("maxSpeed", maxSpeed);
        v("loop", loop);
        v("upperBody", upperBody);
    }
};

template <>
struct FieldCodec<AnimationMotion> : RecordFieldCodec<AnimationMotion> {};

/// Where the head looks this frame, in world space.
struct LookAtTarget {
    float weight = 0;
    /// Share of the turn the spine takes beside the head.
    float bodyWeight = 0.3f;
    Vec3 point{0, 0, 0};
    /// The largest turn away from the animated pose, in degrees.
    float maxDegrees = 70;
};

/// Where a hand reaches this frame, in world space.
struct ReachTarget {
    float weight = 0;
    Vec3 point{0, 0, 0};
};

class AnimationController : public Component {
  public:
    std::vector<AnimationMotion> motions;
    /// Float parameters whose vector length is the speed ("DirX", "DirZ").
    std::vector<std::string> speedParameters;
    /// Seconds a change of motion fades over.
    float blendTime = 0.2f;
    /// Upper-body motions move this joint and everything below it.
    std::string upperBodyJoint = "Spine";
    /// Look-at chain from the spine up; the last joint looks.
    std::vector<std::string> lookChain{"Spine", "Chest", "Head"};
    /// Upper arm, forearm and hand.
    std::vector<std::string> leftArm{"UpperArm.L", "LowerArm.L", "Hand.L"};
    std::vector<std::string> rightArm{"UpperArm.R", "LowerArm.R", "Hand.R"};

    template <class V>
    void Fields(V& v) {
        v("motions", motions);
        v("speedParameters", speedParameters);
        v("blendTime", blendTime);
        v("upperBodyJoint", upperBodyJoint);
        v("lookChain", lookChain);
        v("leftArm", leftArm);
        v("rightArm", rightArm);
    }

    /// Goals for this frame; game code sets them after animation parameters are written.
    LookAtTarget lookAt;
    ReachTarget leftHand, rightHand;

    /// Index into `motions` of the base motion that plays (-1 before the first evaluation).
    int baseMotion() const { return base_.motion; }
    /// The upper-body motion that plays, or -1.
    int upperBodyMotion() const { return upper_.motion; }
    /// The base motion whose conditions hold now, or -1.
    int ChooseBaseMotion() const;
    /// Whether every condition of `motion` holds with the Animator's parameters now.
    bool ConditionsHold(const AnimationMotion& motion) const;
    /// The speed the speed parameters give now.
    float speed() const;

    /// Moves the motions on by `dt` seconds and writes one skinning matrix per joint of the
    /// model's skeleton; `modelToWorld` places the model (for the world-space goals).
    void Evaluate(const ModelData& model, const glm::mat4& modelToWorld, float dt,
                  std::vector<glm::mat4>& skinMatrices);
    /// The pose of the last evaluation (model space, per joint).
    const std::vector<glm::mat4>& jointMatrices() const { return joints_; }

  private:
    struct Playing {
        int motion = -1;
        const AnimationClip* clip = nullptr;
        float time = 0;
    };
    Animator* animator() const;
    const AnimationClip* ClipOf(const ModelData& model, int motion) const;
    void ApplyIk(const ModelData& model, const glm::mat4& modelToWorld);

    Playing base_, previous_, upper_;
    float fade_ = 1;  // 0 at a change of base motion, 1 once the previous one is gone
    float upperWeight_ = 0;
    const ModelData* model_ = nullptr;
    Pose rest_, pose_, other_;
    std::vector<bool> upperMask_;
    std::vector<glm::mat4> joints_;
};

}  // namespace survival
