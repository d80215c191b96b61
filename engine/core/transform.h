#pragma once
// Position, rotation and scale of an object, relative to its parent, and the ordered children.

#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace survival {

class GameObject;

enum class Space { World, Self };

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // --- local values, relative to the parent ---
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& position) {
        localPosition_ = position;
        Changed();
    }
    void SetLocalRotation(const Quat& rotation) {
        localRotation_ = math::Normalized(rotation);
        Changed();
    }
    void SetLocalScale(const Vec3& scale) {
        localScale_ = scale;
        Changed();
    }
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    // --- world values ---
    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring the skew that rotated non-uniform parents would add.
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& position);
    void SetRotation(const Quat& rotation);
    void SetPositionAndRotation(const Vec3& position, const Quat& rotation);
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }

    Vec3 forward() const { return rotation() * vec3::forward; }
    Vec3 right() const { return rotation() * vec3::right; }
    Vec3 up() const { return rotation() * vec3::up; }
    /// Turns the object so that its forward points along `direction`.
    void SetForward(const Vec3& direction) { SetRotation(math::LookRotation(direction)); }

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    // --- conversions between this object's local space and world space ---
    Vec3 TransformPoint(const Vec3& point) const;
    Vec3 InverseTransformPoint(const Vec3& point) const;
    /// Rotates a direction; scale does not apply.
    Vec3 TransformDirection(const Vec3& direction) const { return rotation() * direction; }
    Vec3 InverseTransformDirection(const Vec3& direction) const;
    /// Rotates and scales a vector; position does not apply.
    Vec3 TransformVector(const Vec3& vector) const;
    Vec3 InverseTransformVector(const Vec3& vector) const;

    void Translate(const Vec3& translation, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    /// Points forward at `target` with up as close to `worldUp` as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = vec3::up);

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    Transform& root();
    /// Re-parents; with `worldPositionStays` the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return children_.size(); }
    Transform& GetChild(std::size_t index) const { return *children_.at(index); }
    const std::vector<Transform*>& children() const { return children_; }
    /// Child by name, or a path of names separated by '/'; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // --- watching moves ---
    /// Lists this transform's moves, and those of every transform above it, for
    /// World::TakeMovedTransforms (the physics watches the objects with colliders); each Watch
    /// is ended by one Unwatch.
    void Watch();
    void Unwatch();
    /// Watches on this transform itself.
    uint32_t ownWatches() const { return ownWatches_; }
    /// Watches on this transform and every one below it.
    uint32_t watches() const { return watches_; }

  private:
    friend class World;
    void DetachFromParent();
    /// Counts the change in the world's transform version and lists the transform among the
    /// moved ones, once until they are taken.
    void Changed();

    GameObject* owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = quat::identity;
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint32_t ownWatches_ = 0;
    uint32_t watches_ = 0;
    bool listedMoved_ = false;
};

}  // namespace survival
