/*
 * Stores placement as local values only and works out world values by walking up the parents at
 * each call, so moving a parent touches none of its children, while a world read costs more the
 * deeper the object sits. World setters convert into the parent's space and store the local
 * result. Changes are reported through Changed, which feeds World::TakeMovedTransforms. Watch
 * counts are summed up the parent chain, so detaching and attaching must carry a subtree's count
 * from the old ancestors to the new ones.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace survival {

namespace {
// Gives translation * rotation * scale without two matrix products: scaling the rotation's columns
// applies the scale first, and the last column holds the position. Without rotation, scale 2 and
// position (5, 0, 0) take the point (1, 0, 0) to (7, 0, 0).
glm::mat4 Trs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.0f);
    return m;
}
}  // namespace

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

// Lists only this transform, although everything below it moves too. A parent with no watch of its
// own is still listed when a watched object sits below it, as watches_ includes those.
void Transform::Changed() {
    World& world = owner_->world();
    ++world.transformVersion_;
    if (watches_ > 0 && !listedMoved_) {
        listedMoved_ = true;
        world.movedTransforms_.push_back(this);
    }
}

void Transform::Watch() {
    ++ownWatches_;
    for (Transform* t = this; t; t = t->parent_)
        ++t->watches_;
}

void Transform::Unwatch() {
    // An Unwatch without its Watch is ignored; the unsigned counts up the chain would otherwise
    // wrap below zero.
    if (ownWatches_ == 0) return;
    --ownWatches_;
    for (Transform* t = this; t; t = t->parent_)
        --t->watches_;
}

void Transform::SetPosition(const Vec3& position) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
    Changed();
}

void Transform::SetRotation(const Quat& rotation) {
    const Quat world = math::Normalized(rotation);
    // World rotation is parent * local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up.
    localRotation_ = parent_ ? math::Normalized(glm::inverse(parent_->rotation()) * world) : world;
    Changed();
}

void Transform::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::mat4 Transform::localToWorldMatrix() const {
    const glm::mat4 local = Trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// Needs a chain without zero scales, as such a matrix has no inverse; SetPosition under a parent
// relies on this too.
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::TransformPoint(const Vec3& point) const {
    return Vec3(localToWorldMatrix() * glm::vec4(point, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& point) const {
    return Vec3(worldToLocalMatrix() * glm::vec4(point, 1.0f));
}

Vec3 Transform::InverseTransformDirection(const Vec3& direction) const {
    return glm::inverse(rotation()) * direction;
}

// With w = 0 the matrix's position column drops out; TransformPoint passes 1 to keep it.
Vec3 Transform::TransformVector(const Vec3& vector) const {
    return Vec3(localToWorldMatrix() * glm::vec4(vector, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& vector) const {
    return Vec3(worldToLocalMatrix() * glm::vec4(vector, 0.0f));
}

// In Self space the step follows the object's own axes but not its scale: at scale 2, a step of 1
// still covers one world unit.
void Transform::Translate(const Vec3& translation, Space space) {
    if (space == Space::World)
        SetPosition(position() + translation);
    else
        SetPosition(position() + TransformDirection(translation));
}

// A delta on the right turns about the object's own axes, one on the left about the world's.
void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    const Quat delta = math::Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * delta);
    else
        SetRotation(delta * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    const Quat delta = math::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * delta);
    else
        SetRotation(delta * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 direction = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (math::SqrMagnitude(direction) > 0.0f) SetRotation(math::LookRotation(direction, worldUp));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

// Also true for the transform itself, which lets SetParent refuse an object as its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Must run before parent_ is cleared, as it walks the old chain.
    for (Transform* t = parent_; t; t = t->parent_)
        t->watches_ -= watches_;
    // The local values stay as they are, so the world placement may jump; SetParent puts it back
    // when asked.
    parent_ = nullptr;
    ++owner_->world().hierarchyVersion_;
    Changed();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    if (parent && &parent->gameObject().world() != &gameObject().world()) return;
    // Read before detaching, while the old parents still count.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = gameObject().activeInHierarchy();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    for (Transform* t = parent_; t; t = t->parent_)
        t->watches_ += watches_;
    Changed();
    ++owner_->world().componentVersion_;
    ++owner_->world().hierarchyVersion_;
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // Divides axis by axis: world scale 2 under a parent of scale 4 becomes 0.5 locally. Where
        // the parent's scale is 0, the world value is stored as it is.
        const Vec3 parentScale = parent_ ? parent_->lossyScale() : vec3::one;
        localScale_ = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                           parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                           parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
    }
    // Comes last, so that whatever it sets off sees the finished hierarchy.
    gameObject().OnHierarchyActiveChanged(wasActive);
}

Transform* Transform::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->gameObject().name() != head) continue;
        if (slash == std::string_view::npos) return child;
        // Falls through to later siblings of the same name: "Arm/Hand" is found under a second
        // "Arm" when the first has no "Hand".
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal, so `index` is the final place: in A, B, C, moving A to 1 gives B,
    // A, C, and an index of 9 puts it last.
    const int clamped = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + clamped, this);
    ++owner_->world().hierarchyVersion_;
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

}  // namespace survival
