/*
 * Keeps colliders registered with the physics world, builds and caches their Bullet shapes, and
 * answers bounds, closest-point and triangle queries. A query takes the world pose first; its
 * scale selects the shape, which has that scale built in, and only position and rotation are
 * applied to the result. The local queries here are fallbacks that work from the Bullet shape
 * alone, and derived classes can override them with exact answers. Enabling adds the collider to
 * the world; disabling and destruction take it out, and Refresh does both to replace the shape.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace survival {

using namespace physics_detail;

namespace physics_detail {
// Deleting needs the complete Bullet type, which this file includes.
void ShapeDeleter::operator()(btCollisionShape* shape) const {
    delete shape;
}
}  // namespace physics_detail

namespace {

Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Regions of the triangle in turn: vertices, edges, face (Ericson, Real-Time Collision
    // Detection 5.1.5).
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = math::Dot(ab, ap), d2 = math::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = p - b;
    const float d3 = math::Dot(ab, bp), d4 = math::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // The point lies beside edge ab, and d1 / (d1 - d3) is the fraction along it: d1 = 1 and d3 =
    // -3 give a quarter of the way from a to b.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = math::Dot(ab, cp), d6 = math::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // The point projects inside the face; va, vb and vc become the weights of a, b and c once
    // divided by their sum.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Gives each triangle three vertices of its own, with nothing shared. Indices start from the
// current vertex count, so the lists may already hold other geometry.
struct TriangleCollector : btTriangleCallback {
    std::vector<Vec3>* vertices;
    std::vector<int>* indices;
    void processTriangle(btVector3* triangle, int, int) override {
        const int base = static_cast<int>(vertices->size());
        for (int i = 0; i < 3; ++i) {
            vertices->push_back(ToVec(triangle[i]));
            indices->push_back(base + i);
        }
    }
};

// Set point before use. A bestDistance still infinite afterwards means that no triangle was seen,
// and best is then meaningless.
struct ClosestTriangle : btTriangleCallback {
    Vec3 point;
    Vec3 best{0, 0, 0};
    float bestDistance = std::numeric_limits<float>::infinity();
    void processTriangle(btVector3* t, int, int) override {
        const Vec3 q = ClosestOnTriangle(point, ToVec(t[0]), ToVec(t[1]), ToVec(t[2]));
        const float d = math::Distance(q, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
};

}  // namespace

Collider::Collider() = default;

Collider::~Collider() {
    // Never leave the physics world pointing at a collider that is gone.
    if (body_)
        if (PhysicsWorld* physics = PhysicsWorld::Find(world())) physics->Remove(*this);
}

// The origin offset is scaled, then rotated: offset (1, 0, 0) at scale 2, turned half a circle
// about y, puts the shape 2 units towards negative x. Taking the absolute scale gives mirrored
// objects positive dimensions.
ShapePose Collider::pose() const {
    const Transform& t = transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    const Quat rotation = t.rotation();
    return {t.position() + rotation * (ShapeOrigin() * scale), rotation, scale};
}

// The cache holds one shape, for one exact scale. A call with another scale replaces it, so don't
// keep the returned pointer across such a call. When BuildShape yields no shape, the next call
// tries again.
btCollisionShape* Collider::shape(const Vec3& scale) const {
    if (!shape_.shape || scale != shapeScale_) {
        shape_ = BuildShape(scale);
        shapeScale_ = scale;
    }
    return shape_.shape.get();
}

// The collider leaves the world before its shape is dropped, so the world is not left using a
// freed shape. It goes back in only if active and enabled.
void Collider::Refresh() {
    if (PhysicsWorld* physics = PhysicsWorld::Find(world())) physics->Remove(*this);
    shape_ = {};
    if (isActiveAndEnabled()) PhysicsWorld::Of(world()).Add(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
    const ShapePose p = pose();
    const btCollisionShape* s = shape(p.scale);
    // Without a shape the bounds shrink to a single point at the pose.
    if (!s) return {p.position, {0, 0, 0}};
    btVector3 lo, hi;
    s->getAabb(ToBt(p.position, p.rotation), lo, hi);
    return Bounds::FromMinMax(ToVec(lo), ToVec(hi));
}

Vec3 Collider::ClosestPoint(const Vec3& point) const {
    const ShapePose p = pose();
    // Only translation and rotation are undone; scale stays in, because the shape was built with
    // it.
    const Vec3 local = glm::inverse(p.rotation) * (point - p.position);
    return p.position + p.rotation * LocalClosestPoint(local, p.scale);
}

// Distances are measured to surface triangles, so a point inside the shape yields a point on its
// surface, not itself. With no shape or no triangles the point comes back unchanged.
Vec3 Collider::LocalClosestPoint(const Vec3& point, const Vec3& scale) const {
    const btCollisionShape* s = shape(scale);
    if (!s) return point;
    if (!s->isConcave()) {
        // Convex shapes without an analytic answer: the nearest sampled surface point.
        std::vector<Vec3> vertices;
        std::vector<int> indices;
        LocalTriangles(scale, vertices, indices);
        ClosestTriangle closest;
        closest.point = point;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            btVector3 t[3] = {ToBt(vertices[indices[i]]), ToBt(vertices[indices[i + 1]]),
                              ToBt(vertices[indices[i + 2]])};
            closest.processTriangle(t, 0, 0);
        }
        return closest.bestDistance < std::numeric_limits<float>::infinity() ? closest.best : point;
    }
    // Search a growing box around the point so large meshes are not walked whole.
    const auto* concave = static_cast<const btConcaveShape*>(s);
    btVector3 lo, hi;
    s->getAabb(btTransform::getIdentity(), lo, hi);
    // Once r passes this limit the search box covers the whole mesh, so the loop ends even if
    // nothing is found. A diagonal of 10 and a centre 20 away give 31, so r runs 1, 4, 16 and
    // stops at 64 at the latest.
    const float limit = (hi - lo).length() + ToBt(point).distance((lo + hi) * 0.5f) + 1.0f;
    for (float r = 1.0f;; r *= 4.0f) {
        ClosestTriangle closest;
        closest.point = point;
        const btVector3 reach(r, r, r);
        concave->processAllTriangles(&closest, ToBt(point) - reach, ToBt(point) + reach);
        // A hit farther than r is not yet final: with r = 1, a triangle in the box's corner may be
        // 1.5 away while one just outside a face is 1.2 away.
        if (closest.bestDistance <= r || r > limit)
            return closest.bestDistance < std::numeric_limits<float>::infinity() ? closest.best
                                                                                 : point;
    }
}

void Collider::LocalTriangles(const Vec3& scale, std::vector<Vec3>& vertices,
                              std::vector<int>& indices) const {
    const btCollisionShape* s = shape(scale);
    if (!s) return;
    if (s->isConcave()) {
        TriangleCollector collector;
        collector.vertices = &vertices;
        collector.indices = &indices;
        const btVector3 big(1e9f, 1e9f, 1e9f);
        static_cast<const btConcaveShape*>(s)->processAllTriangles(&collector, -big, big);
        return;
    }
    // Shapes that are neither concave nor convex, such as Bullet's compounds, add no triangles.
    if (!s->isConvex()) return;
    // A latitude-longitude net of support points: exact for spheres, close for capsules.
    const auto* convex = static_cast<const btConvexShape*>(s);
    // This makes 86 vertices: two poles and 7 rings of 12.
    constexpr int kRings = 8, kSegments = 12;
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(ToVec(convex->localGetSupportingVertex(btVector3(0, 1, 0))));
    for (int ring = 1; ring < kRings; ++ring) {
        const float theta = math::kPi * static_cast<float>(ring) / kRings;
        for (int segment = 0; segment < kSegments; ++segment) {
            const float phi = 2 * math::kPi * static_cast<float>(segment) / kSegments;
            const btVector3 dir(std::sin(theta) * std::cos(phi), std::cos(theta),
                                std::sin(theta) * std::sin(phi));
            vertices.push_back(ToVec(convex->localGetSupportingVertex(dir)));
        }
    }
    vertices.push_back(ToVec(convex->localGetSupportingVertex(btVector3(0, -1, 0))));
    const int bottom = static_cast<int>(vertices.size()) - 1;
    // Rings count from 1, just after the top pole at base. The modulo closes the seam: segment 12
    // is segment 0 again.
    auto at = [&](int ring, int segment) {
        return base + 1 + (ring - 1) * kSegments + segment % kSegments;
    };
    for (int segment = 0; segment < kSegments; ++segment) {
        // All triangles of the net wind counter-clockwise seen from outside; keep that order when
        // changing the indices.
        indices.insert(indices.end(), {base, at(1, segment + 1), at(1, segment)});
        for (int ring = 1; ring < kRings - 1; ++ring)
            indices.insert(indices.end(),
                           {at(ring, segment), at(ring, segment + 1), at(ring + 1, segment + 1),
                            at(ring, segment), at(ring + 1, segment + 1), at(ring + 1, segment)});
        indices.insert(indices.end(),
                       {at(kRings - 1, segment), at(kRings - 1, segment + 1), bottom});
    }
}

void Collider::AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    const ShapePose p = pose();
    // Only vertices added by this call are moved to world space; those already in the list stay as
    // they are.
    const std::size_t first = vertices.size();
    LocalTriangles(p.scale, vertices, indices);
    for (std::size_t i = first; i < vertices.size(); ++i)
        vertices[i] = p.position + p.rotation * vertices[i];
}

void Collider::OnEnable() {
    PhysicsWorld::Of(world()).Add(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* physics = PhysicsWorld::Find(world())) physics->Remove(*this);
}

}  // namespace survival
