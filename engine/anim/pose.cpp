/*
 * Turns clips into poses and poses into matrices. Usually a pose starts from RestPose, SampleClip
 * overwrites the animated joints, BlendPoses mixes two results, and ModelSpaceMatrices feeds
 * SkinMatrices. Joints are matched by index throughout, and walking the hierarchy in one pass
 * relies on parents standing before their children. Where sizes differ, the blend and matrix
 * functions cover only the joints both inputs have.
 */
#include "engine/anim/pose.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace survival {

Pose RestPose(const Skeleton& skeleton) {
    Pose pose(skeleton.joints.size());
    for (std::size_t i = 0; i < pose.size(); ++i) {
        const Joint& j = skeleton.joints[i];
        pose[i] = {j.translation, j.rotation, j.scale};
    }
    return pose;
}

namespace {

// Needs at least one key, as many values as times, and times in ascending order; SampleClip checks
// the first two. Times outside the keys take the first or last value.
Vec4 SampleChannel(const ClipChannel& c, float time) {
    const auto& t = c.times;
    if (t.size() == 1 || time <= t.front()) return c.values.front();
    if (time >= t.back()) return c.values.back();
    // Finds the first key later than `time`. With keys at 0, 1 and 3 and a time of 2, i is 2 and f
    // is (2 - 1) / 2 = 0.5.
    const auto next = std::upper_bound(t.begin(), t.end(), time);
    const std::size_t i = static_cast<std::size_t>(next - t.begin());
    const float span = t[i] - t[i - 1];
    const float f = span > 0 ? (time - t[i - 1]) / span : 0;
    const Vec4& a = c.values[i - 1];
    const Vec4& b = c.values[i];
    if (c.property != ClipChannel::Property::Rotation) return a + (b - a) * f;
    // Channels store rotations as x, y, z, w, while the quaternion constructor takes w first.
    const Quat qa(a.w, a.x, a.y, a.z);
    const Quat qb(b.w, b.x, b.y, b.z);
    const Quat q = glm::slerp(qa, qb, f);
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// Joints and properties without a channel keep what `pose` held, so the caller must fill it
// beforehand.
void SampleClip(const AnimationClip& clip, float time, bool loop, Pose& pose) {
    if (clip.duration > 0) {
        // A looping clip of 2 seconds sampled at 5 reads 1, and at exactly 2 it is back at 0.
        time = loop ? std::fmod(std::max(time, 0.0f), clip.duration)
                    : std::clamp(time, 0.0f, clip.duration);
    } else {
        time = 0;
    }
    for (const ClipChannel& c : clip.channels) {
        if (c.joint < 0 || static_cast<std::size_t>(c.joint) >= pose.size() || c.times.empty() ||
            c.values.size() != c.times.size())
            continue;
        const Vec4 v = SampleChannel(c, time);
        JointPose& j = pose[static_cast<std::size_t>(c.joint)];
        switch (c.property) {
            case ClipChannel::Property::Translation:
                j.translation = Vec3(v);
                break;
            case ClipChannel::Property::Rotation:
                j.rotation = glm::normalize(Quat(v.w, v.x, v.y, v.z));
                break;
            case ClipChannel::Property::Scale:
                j.scale = Vec3(v);
                break;
        }
    }
}

// `out` may be `a` or `b` itself, as each value is read before it is overwritten.
void BlendPoses(const Pose& a, const Pose& b, float weight, Pose& out,
                const std::vector<bool>& mask) {
    const std::size_t n = std::min(a.size(), b.size());
    out.resize(n);
    const float w = std::clamp(weight, 0.0f, 1.0f);
    for (std::size_t i = 0; i < n; ++i) {
        // Joints beyond the end of a non-empty mask count as false and keep `a`.
        if (!mask.empty() && (i >= mask.size() || !mask[i])) {
            out[i] = a[i];
            continue;
        }
        out[i].translation = glm::mix(a[i].translation, b[i].translation, w);
        out[i].rotation = glm::slerp(a[i].rotation, b[i].rotation, w);
        out[i].scale = glm::mix(a[i].scale, b[i].scale, w);
    }
}

void ModelSpaceMatrices(const Skeleton& skeleton, const Pose& pose, std::vector<glm::mat4>& out) {
    const std::size_t n = std::min(skeleton.joints.size(), pose.size());
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const JointPose& p = pose[i];
        // Scale applies first, then rotation, then translation.
        const glm::mat4 local = glm::translate(glm::mat4(1), p.translation) *
                                glm::mat4_cast(p.rotation) * glm::scale(glm::mat4(1), p.scale);
        const int parent = skeleton.joints[i].parent;
        // A parent index that doesn't come before the joint has no finished matrix yet, so such a
        // joint is treated as a root.
        out[i] = parent >= 0 && static_cast<std::size_t>(parent) < i
                     ? out[static_cast<std::size_t>(parent)] * local
                     : local;
    }
}

void SkinMatrices(const Skeleton& skeleton, const std::vector<glm::mat4>& modelSpace,
                  std::vector<glm::mat4>& out) {
    const std::size_t n = std::min(skeleton.joints.size(), modelSpace.size());
    out.resize(n);
    // The inverse bind matrix takes a vertex from the mesh into the joint's space; the joint's
    // current matrix then carries it to its posed place.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = modelSpace[i] * skeleton.joints[i].inverseBind;
}

// A `root` of -1 matches nothing and gives an all-false mask, which makes BlendPoses keep `a`
// everywhere, unlike an empty mask.
std::vector<bool> JointsBelow(const Skeleton& skeleton, int root) {
    std::vector<bool> mask(skeleton.joints.size(), false);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const int parent = skeleton.joints[i].parent;
        mask[i] =
            static_cast<int>(i) == root || (parent >= 0 && static_cast<std::size_t>(parent) < i &&
                                            mask[static_cast<std::size_t>(parent)]);
    }
    return mask;
}

}  // namespace survival
