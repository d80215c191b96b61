/*
 * Both solvers take model-space matrices from the pose, work out turns in model space and write
 * them back as local rotations through TurnJoint. Matrices don't follow a change to the pose by
 * themselves, so they are rebuilt before a later step reads them. Only rotations change;
 * translations and scales stay. Invalid joints or a weight of 0 or less leave the pose untouched.
 */
#include "engine/anim/ik.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace survival {

namespace {

bool Valid(const Skeleton& s, const Pose& p, int joint) {
    return joint >= 0 && static_cast<std::size_t>(joint) < s.joints.size() &&
           static_cast<std::size_t>(joint) < p.size();
}

Quat RotationOf(const glm::mat4& m) {
    return glm::normalize(glm::quat_cast(glm::mat3(m)));
}

/// Applies a model-space turn to one joint by rewriting its local rotation.
void TurnJoint(const Skeleton& s, Pose& pose, const std::vector<glm::mat4>& model, int joint,
               const Quat& turn) {
    // The joint's new model-space rotation is turn * global, and removing the parent's rotation
    // makes it local. `model` must match the pose as it stands, or an earlier turn of the parent
    // would be lost.
    const int parent = s.joints[static_cast<std::size_t>(joint)].parent;
    const Quat parentRotation =
        parent >= 0 ? RotationOf(model[static_cast<std::size_t>(parent)]) : quat::identity;
    const Quat global = RotationOf(model[static_cast<std::size_t>(joint)]);
    pose[static_cast<std::size_t>(joint)].rotation =
        glm::normalize(glm::inverse(parentRotation) * turn * global);
}

Quat FromTo(Vec3 from, Vec3 to) {
    const float lf = glm::length(from), lt = glm::length(to);
    // A vector without length has no direction, and normalizing it would divide by zero, so it
    // gives no turn.
    if (lf < 1e-6f || lt < 1e-6f) return quat::identity;
    return glm::rotation(from / lf, to / lt);
}

Vec3 Position(const std::vector<glm::mat4>& model, int joint) {
    return Vec3(model[static_cast<std::size_t>(joint)][3]);
}

}  // namespace

void SolveLookAt(const Skeleton& skeleton, Pose& pose, const std::vector<int>& chain,
                 const std::vector<float>& shares, Vec3 target, float weight, float maxDegrees) {
    if (chain.empty() || weight <= 0) return;
    // The whole chain is checked before anything is written, so a bad index can't leave it half
    // turned.
    for (int joint : chain)
        if (!Valid(skeleton, pose, joint)) return;
    std::vector<glm::mat4> model;
    ModelSpaceMatrices(skeleton, pose, model);
    const int head = chain.back();
    const Vec3 eye = Position(model, head);
    const Vec3 forward = RotationOf(model[static_cast<std::size_t>(head)]) * Vec3{0, 0, 1};
    Quat full = FromTo(forward, target - eye);
    // Limit the whole turn, then share it out along the chain.
    const float angle = glm::angle(full);
    const float limit = glm::radians(std::max(maxDegrees, 0.0f));
    // The limit comes before the weight: a 100 degree turn limited to 70 is scaled by 0.7, and a
    // weight of 0.5 then leaves 35.
    if (angle > limit && angle > 1e-6f) full = glm::slerp(quat::identity, full, limit / angle);
    full = glm::slerp(quat::identity, full, std::clamp(weight, 0.0f, 1.0f));
    // Joints without a listed share count as 1 and negative shares as 0. Dividing by the total
    // makes the shares add up to one: 1, 1 and 2 become 0.25, 0.25 and 0.5.
    float total = 0;
    for (std::size_t i = 0; i < chain.size(); ++i)
        total += i < shares.size() ? std::max(shares[i], 0.0f) : 1.0f;
    if (total <= 0) return;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const float share = (i < shares.size() ? std::max(shares[i], 0.0f) : 1.0f) / total;
        TurnJoint(skeleton, pose, model, chain[i], glm::slerp(quat::identity, full, share));
        // The next joint inherits this turn from its parents, so its matrices must include it
        // before its own part is added.
        ModelSpaceMatrices(skeleton, pose, model);
    }
}

void SolveTwoBone(const Skeleton& skeleton, Pose& pose, int upper, int lower, int end, Vec3 target,
                  Vec3 bendHint, float weight) {
    if (weight <= 0 || !Valid(skeleton, pose, upper) || !Valid(skeleton, pose, lower) ||
        !Valid(skeleton, pose, end))
        return;
    // Kept for the blend at the end, since the solver overwrites both rotations with the full
    // solution.
    const JointPose upperBefore = pose[static_cast<std::size_t>(upper)];
    const JointPose lowerBefore = pose[static_cast<std::size_t>(lower)];
    std::vector<glm::mat4> model;
    ModelSpaceMatrices(skeleton, pose, model);
    const Vec3 a = Position(model, upper), b = Position(model, lower), c = Position(model, end);
    const float l1 = glm::length(b - a), l2 = glm::length(c - b);
    if (l1 < 1e-5f || l2 < 1e-5f) return;
    // Kept just inside what the two bones can span, so the limb never becomes fully straight or
    // folded, where the bending plane would vanish.
    const float reach =
        std::clamp(glm::length(target - a), std::abs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);

    // Bend the middle joint to the angle that makes the limb as long as the reach.
    Vec3 axis = glm::cross(c - b, a - b);
    // A straight limb has no bending plane of its own, so the hint supplies one. If the hint runs
    // along the limb too, the pose stays as it is.
    if (glm::length(axis) < 1e-6f) axis = glm::cross(bendHint, a - b);
    if (glm::length(axis) < 1e-6f) return;
    axis = glm::normalize(axis);
    const float now =
        std::acos(std::clamp(glm::dot(glm::normalize(a - b), glm::normalize(c - b)), -1.0f, 1.0f));
    // Law of cosines for the angle between the bones: lengths 1 and 1 with a reach of 1 give
    // acos(0.5), 60 degrees. The clamp keeps rounding errors out of acos.
    const float wanted =
        std::acos(std::clamp((l1 * l1 + l2 * l2 - reach * reach) / (2 * l1 * l2), -1.0f, 1.0f));
    // The axis turns the lower bone towards the upper one, so a positive difference closes the
    // joint and a negative one opens it.
    TurnJoint(skeleton, pose, model, lower, glm::angleAxis(now - wanted, axis));
    ModelSpaceMatrices(skeleton, pose, model);

    // Swing the whole limb so its end points at the target.
    TurnJoint(skeleton, pose, model, upper, FromTo(Position(model, end) - a, target - a));

    const float w = std::clamp(weight, 0.0f, 1.0f);
    JointPose& u = pose[static_cast<std::size_t>(upper)];
    JointPose& l = pose[static_cast<std::size_t>(lower)];
    u.rotation = glm::slerp(upperBefore.rotation, u.rotation, w);
    l.rotation = glm::slerp(lowerBefore.rotation, l.rotation, w);
}

}  // namespace survival
