/*
 * Turns the settings of box, sphere, capsule, triangle mesh and height field colliders into Bullet
 * shapes, and computes closest points directly for the first three. BuildShape and the Local
 * methods of a class derive the same dimensions from the same settings and scale, so a change to
 * one has to be made in the others too. The Local methods work in the shape's own frame in scaled
 * units, while ShapeOrigin is unscaled. Mesh and height field shapes point into arrays made here,
 * so those arrays are returned along with the shape that reads them.
 */
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/height_field_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace survival {

using namespace physics_detail;

namespace {
float MaxOf(float a, float b) {
    return a > b ? a : b;
}
}  // namespace

// --- box ------------------------------------------------------------------------------------

BuiltShape BoxCollider::BuildShape(const Vec3& scale) const {
    // Bullet takes half extents: a size of (2, -4, 6) at scale 1 gives (1, 2, 3). abs covers the
    // size alone, so the scale has to come in absolute.
    auto* box = new btBoxShape(ToBt(glm::abs(size) * 0.5f * scale));
    // Bullet's default margin rounds the corners of sweeps; queries want the exact box.
    box->setMargin(0);
    return {ShapePtr(box), nullptr};
}

Vec3 BoxCollider::LocalClosestPoint(const Vec3& point, const Vec3& scale) const {
    const Vec3 half = glm::abs(size) * 0.5f * scale;
    // Clamping each axis by itself leaves an inside point as it is; with half (1, 2, 3), the point
    // (5, 0, -4) becomes (1, 0, -3).
    return glm::clamp(point, -half, half);
}

void BoxCollider::LocalTriangles(const Vec3& scale, std::vector<Vec3>& vertices,
                                 std::vector<int>& indices) const {
    const Vec3 h = glm::abs(size) * 0.5f * scale;
    // The lists may already hold other surfaces, so the new indices start after the vertices
    // present now.
    const int base = static_cast<int>(vertices.size());
    // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z, so corner 5 is (+x, -y,
    // +z). kFaces depends on this numbering.
    for (int i = 0; i < 8; ++i)
        vertices.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Two triangles per face, wound outwards.
    static const int kFaces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
                                      {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                      {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& face : kFaces)
        for (int corner : face)
            indices.push_back(base + corner);
}

// --- sphere -----------------------------------------------------------------------------------

BuiltShape SphereCollider::BuildShape(const Vec3& scale) const {
    // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    const float s = MaxOf(scale.x, MaxOf(scale.y, scale.z));
    return {ShapePtr(new btSphereShape(std::abs(radius) * s)), nullptr};
}

Vec3 SphereCollider::LocalClosestPoint(const Vec3& point, const Vec3& scale) const {
    const float r = std::abs(radius) * MaxOf(scale.x, MaxOf(scale.y, scale.z));
    const float d = math::Magnitude(point);
    // The division is reached only when d exceeds r, which is not negative, so a point at the
    // centre cannot divide by zero.
    return d <= r ? point : point * (r / d);
}

// --- capsule ----------------------------------------------------------------------------------

void CapsuleCollider::Dimensions(const Vec3& scale, float& r, float& halfSegment) const {
    // An out-of-range direction falls to the nearest axis, 7 to z for example. The other capsule
    // methods clamp alike, so they agree on the axis.
    const int axis = std::clamp(direction, 0, 2);
    const float across = axis == 0
                             ? MaxOf(scale.y, scale.z)
                             : (axis == 1 ? MaxOf(scale.x, scale.z) : MaxOf(scale.x, scale.y));
    r = std::abs(radius) * across;
    // Both caps come off the full height: radius 0.5 and height 2 along y at scale (1, 2, 1) give
    // r = 0.5 and a half segment of 2 - 0.5 = 1.5. A height below two radii gives 0, which leaves
    // a sphere.
    halfSegment = MaxOf(std::abs(height) * scale[axis] * 0.5f - r, 0.0f);
}

BuiltShape CapsuleCollider::BuildShape(const Vec3& scale) const {
    float r, half;
    Dimensions(scale, r, half);
    // Bullet's capsule takes the distance between the cap centres, not the full height.
    btCollisionShape* capsule;
    switch (std::clamp(direction, 0, 2)) {
        case 0:
            capsule = new btCapsuleShapeX(r, 2 * half);
            break;
        case 2:
            capsule = new btCapsuleShapeZ(r, 2 * half);
            break;
        default:
            capsule = new btCapsuleShape(r, 2 * half);
            break;
    }
    return {ShapePtr(capsule), nullptr};
}

Vec3 CapsuleCollider::LocalClosestPoint(const Vec3& point, const Vec3& scale) const {
    float r, half;
    Dimensions(scale, r, half);
    const int axis = std::clamp(direction, 0, 2);
    Vec3 onSegment{0, 0, 0};
    onSegment[axis] = std::clamp(point[axis], -half, half);
    // From the nearest point of the segment on, this is the sphere's case: a point farther than r
    // is pulled back along the offset.
    const Vec3 offset = point - onSegment;
    const float d = math::Magnitude(offset);
    return d <= r ? point : onSegment + offset * (r / d);
}

void CapsuleCollider::Endpoints(Vec3& point1, Vec3& point2, float& worldRadius) const {
    const ShapePose p = pose();
    float half;
    Dimensions(p.scale, worldRadius, half);
    Vec3 axis{0, 0, 0};
    // With a half segment of 0 both end points fall on the position.
    axis[std::clamp(direction, 0, 2)] = half;
    point1 = p.position - p.rotation * axis;
    point2 = p.position + p.rotation * axis;
}

// --- triangle mesh ----------------------------------------------------------------------------

namespace {
// What a mesh shape reads for as long as it lives. The array holds pointers into the two vectors
// and the shape holds a pointer to the array, so none of them may move or change size once the
// shape is built.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
};
}  // namespace

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // Has to follow both moves, so that the rebuilt shape sees the new vertices together with the
    // new triangles.
    Refresh();
}

BuiltShape MeshCollider::BuildShape(const Vec3& scale) const {
    auto data = std::make_shared<MeshData>();
    data->vertices.reserve(vertices.size() * 3);
    for (const Vec3& v : vertices) {
        // The scale is baked into the vertices, so the shape needs no local scaling of its own.
        const Vec3 s = v * scale;
        data->vertices.insert(data->vertices.end(), {s.x, s.y, s.z});
    }
    const int count = static_cast<int>(vertices.size());
    int dropped = 0;
    // Writing the test as i + 2 keeps an empty list from wrapping below zero and leaves out an
    // incomplete tail: 7 indices give triangles at 0 and 3.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++dropped;
            continue;
        }
        data->indices.insert(data->indices.end(), {a, b, c});
    }
    // An incomplete tail counts as one dropped triangle, however many indices it has.
    if (dropped > 0 || triangles.size() % 3 != 0)
        log::Warning("MeshCollider on " + gameObject().name() + ": dropped " +
                     std::to_string(dropped + (triangles.size() % 3 ? 1 : 0)) +
                     " triangle(s) with bad indices");
    if (data->indices.empty()) return {};
    btIndexedMesh mesh;
    mesh.m_numTriangles = static_cast<int>(data->indices.size() / 3);
    // The addresses are taken after the last insert, since a growing vector would move its
    // contents.
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
    mesh.m_triangleIndexStride = 3 * sizeof(int);
    mesh.m_numVertices = count;
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
    mesh.m_vertexStride = 3 * sizeof(btScalar);
    data->array.addIndexedMesh(mesh, PHY_INTEGER);
    // The constructor builds the tree from the vertices at once; the flag asks for quantized node
    // bounds.
    auto* shape = new btBvhTriangleMeshShape(&data->array, true);
    return {ShapePtr(shape), data};
}

// --- height field -----------------------------------------------------------------------------

namespace {
struct HeightData {
    std::vector<float> heights;
};
}  // namespace

// One quad needs two samples each way. The counts are tested first, so a negative one is not cast
// to a huge size, and the product is taken in size_t to keep it from overflowing an int.
bool HeightFieldCollider::Valid() const {
    return samplesX >= 2 && samplesZ >= 2 &&
           heights.size() ==
               static_cast<std::size_t>(samplesX) * static_cast<std::size_t>(samplesZ);
}

float HeightFieldCollider::MinHeight() const {
    return Valid() ? *std::min_element(heights.begin(), heights.end()) * size.y : 0;
}

float HeightFieldCollider::MaxHeight() const {
    return Valid() ? *std::max_element(heights.begin(), heights.end()) * size.y : 0;
}

Vec3 HeightFieldCollider::ShapeOrigin() const {
    // Bullet centres a height field on its bounds; ours starts at the object's origin.
    return center + Vec3(size.x * 0.5f, (MinHeight() + MaxHeight()) * 0.5f, size.z * 0.5f);
}

BuiltShape HeightFieldCollider::BuildShape(const Vec3& scale) const {
    if (!Valid()) {
        log::Warning("HeightFieldCollider on " + gameObject().name() + ": expected " +
                     std::to_string(samplesX) + " x " + std::to_string(samplesZ) + " heights");
        return {};
    }
    auto data = std::make_shared<HeightData>();
    data->heights.reserve(heights.size());
    // size.y goes in here, matching MinHeight and MaxHeight, so the y scaling below carries the
    // world scale alone.
    for (float h : heights)
        data->heights.push_back(h * size.y);
    // Bullet keeps the pointer to the heights instead of copying them, which is why data is
    // returned with the shape. The 1 makes y the up axis.
    auto* shape = new btHeightfieldTerrainShape(samplesX, samplesZ, data->heights.data(),
                                                MinHeight(), MaxHeight(), 1, false);
    // Bullet sets samples one unit apart, and n samples span n - 1 steps: 101 samples over a size
    // of 200 are stretched by 2.
    shape->setLocalScaling(btVector3(size.x / static_cast<float>(samplesX - 1) * scale.x, scale.y,
                                     size.z / static_cast<float>(samplesZ - 1) * scale.z));
    return {ShapePtr(shape), data};
}

}  // namespace survival
