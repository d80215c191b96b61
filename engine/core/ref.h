#pragma once
// Weak handles to objects and components. A destroyed object (or removed component) reads as
// none; game code holds other objects only through Ref.

#include <cstdint>
#include <type_traits>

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
GameObject* FindObject(World* world, ObjectId id);
/// Whether `component` (with `serial`) is still on `object`; `removals` is the object's count of
/// removed components when the handle was made: while it holds, none of them is gone.
bool HasComponent(GameObject* object, const Component* component, uint64_t serial,
                  uint32_t removals);
uint32_t RemovalsOf(const GameObject& object);
ObjectId IdOf(const GameObject& object);
World* WorldOf(const GameObject& object);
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
        GameObject* object = detail::FindObject(world_, id_);
        if (!object) return nullptr;
        if constexpr (std::is_base_of_v<GameObject, T>) {
            return static_cast<T*>(object);
        } else {
            if (!detail::HasComponent(object, component_, serial_, removals_)) return nullptr;
            return target_;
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
            world_ = nullptr;
            id_ = {};
            component_ = nullptr;
            serial_ = 0;
            removals_ = 0;
            return;
        }
        if constexpr (std::is_base_of_v<GameObject, T>) {
            world_ = detail::WorldOf(*target);
            id_ = detail::IdOf(*target);
        } else {
            component_ = ComponentBase();
            GameObject& object = detail::ObjectOf(*component_);
            world_ = detail::WorldOf(object);
            id_ = detail::IdOf(object);
            serial_ = detail::SerialOf(*component_);
            removals_ = detail::RemovalsOf(object);
        }
    }

    World* world_ = nullptr;
    ObjectId id_;
    T* target_ = nullptr;
    const Component* component_ = nullptr;  // the target as a component
    uint64_t serial_ = 0;
    uint32_t removals_ = 0;
};

}  // namespace survival
