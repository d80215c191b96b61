/*
 * Turns a character's parameters into skinning matrices, once per Evaluate call. The first base
 * motion whose conditions hold is played and cross-faded from the previous one, a triggered
 * upper-body clip is laid over it through a joint mask, and look-at and hand targets then bend the
 * blended pose. Parameters and triggers come from an Animator on the same object or a parent,
 * which is told in return which clip is playing. Playback state belongs to one model and is reset
 * when another is passed in.
 */
#include "engine/anim/animation_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/ik.h"
#include "engine/core/game_object.h"

namespace survival {

namespace {

/// "Name>1.5" or "Name<1.5": the parameter, the comparison and the number; false otherwise.
bool ParseComparison(std::string_view text, std::string_view& name, char& op, float& value) {
    // A missing sign or an empty name means this is not a comparison, and the caller then reads
    // the text as a flag.
    const std::size_t at = text.find_first_of("<>");
    if (at == std::string_view::npos || at == 0) return false;
    name = text.substr(0, at);
    op = text[at];
    // strtof needs a terminated string, which a string_view doesn't promise.
    const std::string number(text.substr(at + 1));
    char* end = nullptr;
    value = std::strtof(number.c_str(), &end);
    // The whole rest must be a number: "Speed>" and "Speed>1.5x" both fail.
    return end && *end == '\0' && !number.empty();
}

}  // namespace

Animator* AnimationController::animator() const {
    Animator* a = GetComponent<Animator>();
    return a ? a : GetComponentInParent<Animator>();
}

// All conditions must hold, and then the speed range. Without an Animator numbers count as 0 and
// flags as false, so "!Dead" and "Speed<1" hold while "Speed>0.5" does not.
bool AnimationController::ConditionsHold(const AnimationMotion& motion) const {
    const Animator* a = animator();
    for (const std::string& condition : motion.when) {
        std::string_view text = condition;
        std::string_view name;
        char op = 0;
        float number = 0;
        if (ParseComparison(text, name, op, number)) {
            const float value = a ? a->GetFloat(name) : 0;
            if (op == '>' ? !(value > number) : !(value < number)) return false;
            continue;
        }
        const bool negated = !text.empty() && text.front() == '!';
        if (negated) text.remove_prefix(1);
        const bool value = a && a->GetBool(text);
        if (value == negated) return false;
    }
    const float s = speed();
    // The upper bound is excluded, so motions for 0 to 2 and 2 to 5 never both claim a speed of 2.
    return s >= motion.minSpeed && s < motion.maxSpeed;
}

// The length of the vector formed by the named parameters: values of 3 and 4 give 5.
float AnimationController::speed() const {
    const Animator* a = animator();
    if (!a) return 0;
    float sum = 0;
    for (const std::string& name : speedParameters) {
        const float v = a->GetFloat(name);
        sum += v * v;
    }
    return std::sqrt(sum);
}

// List order is priority: the first match wins, so specific motions belong before general ones.
// Returns -1 when nothing fits, which ClipOf turns into no clip.
int AnimationController::ChooseBaseMotion() const {
    for (std::size_t i = 0; i < motions.size(); ++i) {
        const AnimationMotion& m = motions[i];
        if (!m.upperBody && m.trigger.empty() && ConditionsHold(m)) return static_cast<int>(i);
    }
    return -1;
}

const AnimationClip* AnimationController::ClipOf(const ModelData& model, int motion) const {
    if (motion < 0 || static_cast<std::size_t>(motion) >= motions.size()) return nullptr;
    return model.FindClip(motions[static_cast<std::size_t>(motion)].clip);
}

void AnimationController::Evaluate(const ModelData& model, const glm::mat4& modelToWorld, float dt,
                                   std::vector<glm::mat4>& skinMatrices) {
    const Skeleton& skeleton = model.skeleton;
    if (model_ != &model) {
        // A different model: its clips and joints are new.
        model_ = &model;
        base_ = previous_ = upper_ = {};
        // A finished fade, so nothing is blended in from the old model's clips.
        fade_ = 1;
        upperWeight_ = 0;
        rest_ = RestPose(skeleton);
        upperMask_ = JointsBelow(skeleton, skeleton.Find(upperBodyJoint));
    }
    Animator* a = animator();
    // A negative speed freezes the base motion instead of running it backwards.
    const float rate = a ? std::max(a->speed, 0.0f) : 1.0f;
    dt = std::max(dt, 0.0f);

    const int chosen = ChooseBaseMotion();
    if (chosen != base_.motion) {
        Playing next{chosen, ClipOf(model, chosen), 0};
        // Looping motions keep their phase (a walk turns into a run on the same foot).
        if (base_.clip && next.clip && base_.clip->duration > 0 && next.clip->duration > 0 &&
            motions[static_cast<std::size_t>(chosen)].loop &&
            motions[static_cast<std::size_t>(base_.motion)].loop)
            next.time = std::fmod(base_.time / base_.clip->duration, 1.0f) * next.clip->duration;
        // Only one earlier motion is kept, so a switch in the middle of a fade drops the oldest of
        // the three.
        previous_ = base_;
        base_ = next;
        // Fades only when there is a clip to leave and a motion to enter; otherwise the new state
        // applies at once.
        fade_ = base_.motion >= 0 && previous_.clip ? 0.0f : 1.0f;
        if (a && base_.clip) {
            // The floor keeps the Animator from being given a state of zero length.
            a->stateLength = std::max(base_.clip->duration, 1e-3f);
            a->loop = motions[static_cast<std::size_t>(chosen)].loop;
            a->Play(base_.clip->name,
                    base_.clip->duration > 0 ? base_.time / base_.clip->duration : 0.0f);
        }
    }
    // Triggers are consumed for upper-body motions alone. If several fire in one call, the last in
    // the list replaces the others.
    for (std::size_t i = 0; i < motions.size(); ++i) {
        const AnimationMotion& m = motions[i];
        if (!m.upperBody || m.trigger.empty() || !a || !a->ConsumeTrigger(m.trigger)) continue;
        upper_ = {static_cast<int>(i), ClipOf(model, static_cast<int>(i)), 0};
    }

    base_.time += dt * rate;
    previous_.time += dt * rate;
    // One-shots run on plain dt, so the Animator's speed doesn't stretch them.
    upper_.time += dt;
    // With a blendTime of 0.2 and steps of 0.05 the fade takes four calls; a blendTime of 0
    // switches at once and avoids the division.
    fade_ = blendTime > 0 ? std::min(fade_ + dt / blendTime, 1.0f) : 1.0f;

    auto sample = [&](const Playing& p, Pose& into) {
        // Starting from the rest pose gives a valid result even when there is no clip.
        into = rest_;
        if (p.clip)
            SampleClip(*p.clip, p.time, motions[static_cast<std::size_t>(p.motion)].loop, into);
    };
    sample(base_, pose_);
    if (fade_ < 1 && previous_.clip) {
        sample(previous_, other_);
        BlendPoses(other_, pose_, fade_, pose_);
    }
    // An upper-body one-shot fades in, holds, and fades out over its last `blendTime`.
    if (upper_.clip) {
        // For a 1 s clip and a blendTime of 0.2, the weight is 0.5 at 0.1 s, 1 from 0.2 to 0.8 s,
        // and 0.5 again at 0.9 s. A clip shorter than two blend times never reaches full weight.
        const float left = upper_.clip->duration - upper_.time;
        if (left <= 0) {
            upper_ = {};
            upperWeight_ = 0;
        } else {
            const float in = blendTime > 0 ? upper_.time / blendTime : 1.0f;
            const float out = blendTime > 0 ? left / blendTime : 1.0f;
            upperWeight_ = std::clamp(std::min(in, out), 0.0f, 1.0f);
            sample(upper_, other_);
            BlendPoses(pose_, other_, upperWeight_, pose_, upperMask_);
        }
    }
    // Runs after all blending, which would pull the joints off their targets, and before the
    // matrices are built from the pose.
    ApplyIk(model, modelToWorld);
    ModelSpaceMatrices(skeleton, pose_, joints_);
    SkinMatrices(skeleton, joints_, skinMatrices);
}

void AnimationController::ApplyIk(const ModelData& model, const glm::mat4& modelToWorld) {
    const Skeleton& skeleton = model.skeleton;
    // Targets are given in world space while the pose is solved in model space.
    const glm::mat4 worldToModel = glm::inverse(modelToWorld);
    auto toModel = [&](Vec3 p) { return Vec3(worldToModel * glm::vec4(p, 1)); };
    auto indices = [&](const std::vector<std::string>& names) {
        std::vector<int> out;
        for (const std::string& n : names)
            out.push_back(skeleton.Find(n));
        return out;
    };
    if (lookAt.weight > 0 && !lookChain.empty()) {
        const std::vector<int> chain = indices(lookChain);
        // The spine joints share the body's part of the turn; the head takes the rest.
        std::vector<float> shares(chain.size(), 0);
        const float body = std::clamp(lookAt.bodyWeight, 0.0f, 1.0f);
        // With four joints and a body weight of 0.6, three get 0.2 each and the head 0.4, which
        // adds up to 1. A chain of one skips the loop and so never divides by zero.
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            shares[i] = body / float(chain.size() - 1);
        shares.back() = 1 - body;
        SolveLookAt(skeleton, pose_, chain, shares, toModel(lookAt.point), lookAt.weight,
                    lookAt.maxDegrees);
    }
    auto reach = [&](const std::vector<std::string>& arm, const ReachTarget& goal) {
        // An arm needs exactly three joints; any other count leaves it as animated.
        if (goal.weight <= 0 || arm.size() != 3) return;
        const std::vector<int> j = indices(arm);
        // Elbows bend backwards and out, as arms do.
        SolveTwoBone(skeleton, pose_, j[0], j[1], j[2], toModel(goal.point), Vec3{0, 0, -1},
                     goal.weight);
    };
    // The hands come after the look-at, since turning the spine would move arms that had already
    // been solved.
    reach(leftArm, leftHand);
    reach(rightArm, rightHand);
}

}  // namespace survival
