#pragma once
// Inverse kinematics on a pose, in the model's space: a chain that turns to look at a point,
// and a two-bone limb whose end reaches a point.

#include <vector>

#include "engine/anim/pose.h"

namespace survival {

/// Turns the chain's joints (spine to head, each with its share of the turn) so the last
/// one's forward (+z) points at `target`, `weight` of the way and at most `maxDegrees` in all.
void SolveLookAt(const Skeleton& skeleton, Pose& pose, const std::vector<int>& chain,
                 const std::vector<float>& shares, Vec3 target, float weight, float maxDegrees);

/// Bends `upper` and `lower` so that `end` reaches `target` `weight` of the way; the elbow or
/// knee keeps to the side it bends to now (towards `bendHint` when the limb is straight).
/// Out-of-reach targets stretch the limb straight towards them.
void SolveTwoBone(const Skeleton& skeleton, Pose& pose, int upper, int lower, int end, Vec3 target,
                  Vec3 bendHint, float weight);

}  // namespace survival
