#pragma once
// A model as it is loaded from a file: triangles with their skin weights, materials with
// decoded images, a skeleton and its animation clips. Plain data in the model's own space
// (+y up, +z forward, +x right), shared by everything that draws or animates the model.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace survival {

struct ModelVertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0, 0};
    /// Up to four joints (indices into the skeleton) and their weights, summing to 1.
    std::array<uint8_t, 4> joints{0, 0, 0, 0};
    Vec4 weights{0, 0, 0, 0};
};

/// Decoded RGBA pixels, rows top down.
struct ModelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    /// Pixels are looked up without blending (palette textures).
    bool nearest = false;
};

struct ModelMaterial {
    Vec4 baseColor{1, 1, 1, 1};
    /// Index into `ModelData::images`; -1 for none.
    int image = -1;
};

struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
    /// Index into `ModelData::materials`; -1 for plain white.
    int material = -1;
    /// Whether the vertices follow the skeleton.
    bool skinned = false;
};

struct Joint {
    std::string name;
    /// Index of the parent joint, always lower than this joint's; -1 for a root.
    int parent = -1;
    /// The rest pose relative to the parent.
    Vec3 translation{0, 0, 0};
    Quat rotation = quat::identity;
    Vec3 scale{1, 1, 1};
    /// Model space to the joint's space in the pose the mesh was made in.
    glm::mat4 inverseBind{1};
};

struct Skeleton {
    std::vector<Joint> joints;
    /// The joint's index, or -1.
    int Find(std::string_view name) const;
};

/// Key frames of one joint property, interpolated linearly (rotations by slerp).
struct ClipChannel {
    enum class Property { Translation, Rotation, Scale };
    int joint = 0;
    Property property = Property::Rotation;
    std::vector<float> times;
    /// xyz for translation and scale, xyzw for rotation.
    std::vector<Vec4> values;
};

struct AnimationClip {
    std::string name;
    /// Seconds from the first key to the last.
    float duration = 0;
    std::vector<ClipChannel> channels;
};

struct ModelData {
    std::vector<ModelPrimitive> primitives;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    Skeleton skeleton;
    std::vector<AnimationClip> clips;
    /// The box around every vertex in the rest pose.
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};

    /// The clip of that name, or nullptr.
    const AnimationClip* FindClip(std::string_view name) const;
};

}  // namespace survival
