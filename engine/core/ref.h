#pragma once
// Weak handles to objects and components. A destroyed object (or removed component) reads as
// none; game code holds other objects only through Ref.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace survival {

class World;
class GameObject;
class Component;

/// Slot index plus generation; generation 0 is no object.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr explicit operator bool() const { return generation != 0; }
};

namespace detail {
/// One place in a world's table of objects.
struct ObjectSlot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 1;
    /// Rises whenever a component of the object is removed or destroyed: while a handle's
    /// count holds, its component is there.
    uint32_t removals = 0;
};
using ObjectSlots = std::vector<ObjectSlot>;

GameObject* FindObject(World* world, ObjectId id);
/// Whether `component` (with `serial`) is on `object` and not destroyed.
bool HasComponent(const GameObject& object, const Component* component, uint64_t serial);
const ObjectSlots& SlotsOf(const GameObject& object);
ObjectId IdOf(const GameObject& object);
GameObject& ObjectOf(const Component& component);
uint64_t SerialOf(const Component& component);
}  // namespace detail

/// T is GameObject, a component type or an interface that components implement.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    /// The target, or nullptr when it is gone or was never set.
    T* Get() const {
        // Inline: the game asks its handles many times a frame.
        if (!slots_ || id_.index >= slots_->size()) return nullptr;
        const detail::ObjectSlot& slot = (*slots_)[id_.index];
        if (slot.generation != id_.generation || !slot.object) return nullptr;
        if constexpr (std::is_base_of_v<GameObject, T>) {
            return static_cast<T*>(slot.object.get());
        } else {
            if (slot.removals == removals_) return target_;
            return detail::HasComponent(*slot.object, component_, serial_) ? target_ : nullptr;
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

    /// The object id the handle points at, even after the object is gone.
    ObjectId id() const { return id_; }

  private:
    const Component* ComponentBase() const {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<const Component*>(target_);
        else
            return dynamic_cast<const Component*>(target_);  // interfaces
    }

    void Reset(T* target) {
        target_ = target;
        if (!target) {
            slots_ = nullptr;
            id_ = {};
            component_ = nullptr;
            serial_ = 0;
            removals_ = 0;
            return;
        }
        if constexpr (std::is_base_of_v<GameObject, T>) {
            slots_ = &detail::SlotsOf(*target);
            id_ = detail::IdOf(*target);
        } else {
            component_ = ComponentBase();
            GameObject& object = detail::ObjectOf(*component_);
            slots_ = &detail::SlotsOf(object);
            id_ = detail::IdOf(object);
            serial_ = detail::SerialOf(*component_);
            removals_ = (*slots_)[id_.index].removals;
        }
    }

    const detail::ObjectSlots* slots_ = nullptr;  // the world's table of objects
    ObjectId id_;
    T* target_ = nullptr;
    const Component* component_ = nullptr;  // the target as a component
    uint64_t serial_ = 0;
    uint32_t removals_ = 0;
};

}  // namespace survival
