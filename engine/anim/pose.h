#pragma once
// A skeleton's pose: each joint's transform relative to its parent. Clips are sampled into a
// pose, poses are blended, and the pose becomes the matrices the GPU skins vertices with.

#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/presentation/model_data.h"

namespace survival {

struct JointPose {
    Vec3 translation{0, 0, 0};
    Quat rotation = quat::identity;
    Vec3 scale{1, 1, 1};
};

using Pose = std::vector<JointPose>;

/// The skeleton as the mesh was made.
Pose RestPose(const Skeleton& skeleton);

/// Overwrites the joints the clip animates with their values at `time` seconds; a looping clip
/// wraps, another holds its last key.
void SampleClip(const AnimationClip& clip, float time, bool loop, Pose& pose);

/// `a` moved towards `b` by `weight` (0 keeps `a`, 1 gives `b`), joint by joint where `mask`
/// is empty or true.
void BlendPoses(const Pose& a, const Pose& b, float weight, Pose& out,
                const std::vector<bool>& mask = {});

/// Each joint's transform in model space.
void ModelSpaceMatrices(const Skeleton& skeleton, const Pose& pose, std::vector<glm::mat4>& out);

/// The matrices that move a vertex from the mesh's pose into `pose` (model space), per joint.
void SkinMatrices(const Skeleton& skeleton, const std::vector<glm::mat4>& modelSpace,
                  std::vector<glm::mat4>& out);

/// True for `root` and every joint below it.
std::vector<bool> JointsBelow(const Skeleton& skeleton, int root);

}  // namespace survival
