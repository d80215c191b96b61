/*
 * Keeps an object's components in step with its active state. Attaching a component or changing
 * the active flag leads to Awake, then to the enable and disable calls, and a change runs down the
 * transform tree through children whose own flag is set. Nothing is awoken while constructed_ is
 * false or destroying_ is true. The detail functions find objects by index and generation, and
 * check components by address and serial.
 */
#include "engine/core/game_object.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace survival {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer >= 0 && layer < kLayerCount) layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Taken before the flag flips: under an inactive parent both values are false, so no component
    // is told.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    OnHierarchyActiveChanged(wasActive);
}

bool GameObject::IsGone(const Component& component) {
    return component.destroyed_;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    Attach(std::move(component));
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> owned) {
    Component& component = *owned;
    component.object_ = this;
    components_.push_back(std::move(owned));
    // Must come before Awake, or a kept nullptr could hide the new component from lookups made
    // there.
    ComponentsChanged();
    world_->RegisterComponent(component);
    if (constructed_ && !destroying_ && activeInHierarchy()) {
        component.awoken_ = true;
        component.Awake();
        // Awake may have disabled the component, deactivated the object or already led to the
        // enable call, so each is checked now.
        if (component.enabled_ && !component.enableDelivered_ && activeInHierarchy())
            component.DeliverEnable();
    }
}

void GameObject::OnHierarchyActiveChanged(bool wasActive) {
    const bool active = activeInHierarchy();
    if (active != wasActive) PropagateActive(active);
}

void GameObject::PropagateActive(bool active) {
    if (active)
        WakeAndEnable();
    else
        DisableAll();
    // Children that are inactive themselves do not change.
    const std::vector<Transform*> children = transform_.children();
    for (Transform* child : children)
        if (child->gameObject().activeSelf_) child->gameObject().PropagateActive(active);
}

void GameObject::WakeAndEnable() {
    if (!constructed_ || destroying_) return;
    // Index loop: Awake may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // Refers to the component itself, so it stays valid when Awake makes the vector grow.
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        if (c.enabled_ && !c.enableDelivered_ && activeInHierarchy()) c.DeliverEnable();
    }
}

void GameObject::SetName(std::string name) {
    name_ = std::move(name);
    ++world_->hierarchyVersion_;
}

void GameObject::DisableAll() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.enableDelivered_) {
            c.enableDelivered_ = false;
            c.OnDisable();
        }
    }
}

namespace detail {

GameObject* FindObject(World* world, ObjectId id) {
    if (!world || !id) return nullptr;
    if (id.index >= world->slots_.size()) return nullptr;
    // Slots are reused, so an id of an earlier generation finds nothing.
    const auto& slot = world->slots_[id.index];
    return slot.generation == id.generation ? slot.object.get() : nullptr;
}

// The given pointer is only compared, not followed, so it may dangle. The serial tells apart a
// newer component that was placed at the same address.
bool HasComponent(const GameObject& object, const Component* component, uint64_t serial) {
    for (const auto& c : object.components_)
        if (c.get() == component) return !c->destroyed_ && SerialOf(*c) == serial;
    return false;
}

const ObjectSlots& SlotsOf(const GameObject& object) {
    return object.world().slots_;
}

ObjectId IdOf(const GameObject& object) {
    return object.id();
}
GameObject& ObjectOf(const Component& component) {
    return component.gameObject();
}
uint64_t SerialOf(const Component& component) {
    return component.serial_;
}

}  // namespace detail
}  // namespace survival
