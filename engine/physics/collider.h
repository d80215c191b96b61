#pragma once
// The base of the collider components. A collider's object layer feeds the queries' layer masks;
// a disabled collider (or one on an inactive object) is never found.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/bounds.h"

class btCollisionShape;

namespace survival {

class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct Body;
struct ShapeDeleter {
    void operator()(btCollisionShape* shape) const;
};
using ShapePtr = std::unique_ptr<btCollisionShape, ShapeDeleter>;
/// A Bullet shape and whatever data it points into.
struct BuiltShape {
    ShapePtr shape;
    std::shared_ptr<void> data;
};
}  // namespace physics_detail

/// Where a collider's shape stands in the world.
struct ShapePose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    /// Absolute world scale of the object, applied to the shape's size.
    Vec3 scale{1, 1, 1};
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    /// A trigger reports overlaps through the OnTrigger callbacks and never blocks.
    bool isTrigger = false;
    /// What a trigger pairs with besides moving colliders: one that only cares about moving
    /// things (players) leaves out the static world and other triggers. A pair forms only when
    /// both sides allow it.
    bool triggersWithStatic = true;
    bool triggersWithTriggers = true;
    /// Offset of the shape from the object's origin, in the object's local space.
    Vec3 center{0, 0, 0};

    /// The world-space box around the collider, from its transform now.
    Bounds bounds() const;
    /// The point of the collider closest to `point`; the point itself when it lies inside a
    /// box, sphere or capsule.
    Vec3 ClosestPoint(const Vec3& point) const;
    /// The rigid body this collider moves with (on its object or a parent), or nullptr.
    Rigidbody* attachedRigidbody() const;
    /// Appends the collider's surface as world-space triangles (navigation input).
    void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
    /// Rebuilds the shape after a size setting changed at run time.
    void Refresh();

    /// The shape's pose from the transform now.
    ShapePose pose() const;
    /// The Bullet shape at `scale`, built when first asked or when the scale changed;
    /// nullptr when the settings describe no shape (an empty mesh).
    btCollisionShape* shape(const Vec3& scale) const;

  protected:
    template <class V>
    void ColliderFields(V& v) {
        v("isTrigger", isTrigger);
        v("triggersWithStatic", triggersWithStatic);
        v("triggersWithTriggers", triggersWithTriggers);
        v("center", center);
        bool on = enabled();
        v("enabled", on);
        SetEnabled(on);
    }
    void OnEnable() override;
    void OnDisable() override;

    virtual physics_detail::BuiltShape BuildShape(const Vec3& scale) const = 0;
    /// Origin of the Bullet shape in the object's unscaled local space.
    virtual Vec3 ShapeOrigin() const { return center; }
    /// Closest point in the shape's own frame (scaled units). The default walks the triangles.
    virtual Vec3 LocalClosestPoint(const Vec3& point, const Vec3& scale) const;
    /// The surface as triangles in the shape's own frame. The default samples convex shapes
    /// and walks the triangles of concave ones.
    virtual void LocalTriangles(const Vec3& scale, std::vector<Vec3>& vertices,
                                std::vector<int>& indices) const;

  private:
    friend class PhysicsWorld;
    mutable physics_detail::BuiltShape shape_;
    mutable Vec3 shapeScale_{0, 0, 0};
    physics_detail::Body* body_ = nullptr;
};

}  // namespace survival
