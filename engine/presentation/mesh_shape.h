#pragma once
// The primitive shapes our content draws, and their settings.

#include <string>
#include <vector>

#include "engine/core/fields.h"

namespace survival {

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, TriangleMesh, HeightField };

/// "box", "sphere", "capsule", "cylinder", "plane", "mesh", "heightField".
const char* MeshShapeName(MeshShape shape);

/// Shapes are written by name in content.
template <>
struct FieldCodec<MeshShape> {
    static void Read(const Json& j, MeshShape& v);
    static Json Write(MeshShape v) { return MeshShapeName(v); }
};

/// A shape's size, in the object's local space.
struct ShapeSettings {
    MeshShape shape = MeshShape::Box;
    /// Offset of the shape from the object's origin.
    Vec3 center{0, 0, 0};
    /// Box: edge lengths. Plane: x and z extent. Height field: x and z extent, and the height
    /// that a sample of 1 reaches.
    Vec3 size{1, 1, 1};
    /// Sphere, capsule, cylinder.
    float radius = 0.5f;
    /// Capsule (caps included) and cylinder: full height.
    float height = 2;
    /// Capsule and cylinder axis: 0 = x, 1 = y, 2 = z.
    int direction = 1;
    /// Triangle mesh: vertices and index triples.
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    /// Height field: samplesX * samplesZ heights from 0 to 1, row by row along x, rows along z;
    /// the grid's corner is at `center`.
    int samplesX = 2;
    int samplesZ = 2;
    std::vector<float> heights;
};

/// Triangles ready for drawing, in the object's local space.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
};

/// Builds the triangles of a shape. Bad settings (indices out of range, a height grid of the
/// wrong size) are logged and give what can be built, or nothing.
MeshData BuildMesh(const ShapeSettings& settings);

}  // namespace survival
