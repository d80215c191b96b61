#pragma once
// An object of a world: name, tag, layer, active flag, one transform and its components.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/type_key.h"

namespace survival {

class Component;
class World;

/// Makes a component of type T (defined with Component).
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args);

class GameObject {
  public:
    GameObject(World& world, ObjectId id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return *world_; }
    ObjectId id() const { return id_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const;
    /// Activating wakes and enables components; deactivating disables them.
    void SetActive(bool active);
    /// True from the call to Destroy until the object is gone at the end of the frame.
    bool isBeingDestroyed() const { return destroying_; }

    /// Adds a component. On an active, constructed object it is awoken and enabled at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = MakeComponent<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    /// Adds an already-made component (used by templates).
    Component& AddComponent(std::unique_ptr<Component> component);

    /// First component that is a T (classes and interfaces alike), or nullptr. The answer is
    /// kept until a component comes or goes, since many look up the same types every frame.
    template <class T>
    T* GetComponent() const {
        const void* type = detail::TypeKey<T>();
        for (const Lookup& lookup : lookups_)
            if (lookup.type == type) return static_cast<T*>(lookup.found);
        T* found = nullptr;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c)) {
                found = t;
                break;
            }
        lookups_.push_back({type, found});
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        GetComponents(found);
        return found;
    }
    /// Appends every T of this object to `found`.
    template <class T>
    void GetComponents(std::vector<T*>& found) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c)) found.push_back(t);
    }
    /// Depth-first over this object and its children; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    /// This object or the nearest parent that has a T.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend bool detail::HasComponent(const GameObject&, const Component*, uint64_t);

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents(found);
        for (Transform* child : transform_.children())
            child->gameObject().CollectInChildren(found, includeInactive);
    }
    static bool IsGone(const Component& component);
    /// Forgets the kept lookups: a component came, or one is gone.
    void ComponentsChanged() { lookups_.clear(); }
    void Attach(std::unique_ptr<Component> component);
    void OnHierarchyActiveChanged(bool wasActive);
    void PropagateActive(bool active);
    void WakeAndEnable();
    void DisableAll();

    World* world_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool constructed_ = true;
    bool destroying_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    struct Lookup {
        const void* type;
        void* found;  // a T*, or nullptr when the object has none
    };
    mutable std::vector<Lookup> lookups_;
};

}  // namespace survival
