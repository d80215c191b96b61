#pragma once
// One simulation: its objects, clock, systems and registries. Several worlds may run side by
// side in one process; nothing here is shared between them except read-only content.
//
// Frame order of Tick(dt): systems' BeginFrame (network receive) -> fixed steps (FixedUpdate,
// then systems' FixedStep: physics and triggers) -> Update -> timers and routines ->
// LateUpdate -> deferred destruction -> systems' EndFrame (network send).

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/schedulers.h"
#include "engine/core/time.h"
#include "engine/core/type_key.h"
#include "engine/core/world_system.h"

namespace survival {

class Content;

class World {
  public:
    explicit World(std::shared_ptr<const Content> content = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---
    /// A new active root object (or child of `parent`).
    GameObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    /// A new object whose components are not woken until FinishConstruction; templates use
    /// this so that every setting is in place before Awake.
    GameObject& CreateUnconstructedObject(std::string name, Transform* parent);
    /// Wakes and enables the components of an unconstructed object tree.
    void FinishConstruction(GameObject& root);
    /// Destroys the object and its children at the end of this frame (or after `delay`).
    void Destroy(GameObject& object, float delay = 0);
    /// Removes one component at the end of this frame.
    void Destroy(Component& component);
    /// The live object with this id, or nullptr.
    GameObject* Find(ObjectId id) const;
    /// First active object with this name, or nullptr.
    GameObject* FindByName(std::string_view name) const;
    /// First active object with this tag, or nullptr.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && Usable(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && Usable(*c)) found.push_back(t);
        return found;
    }
    /// Calls `visit` for every live object, roots and children alike, in creation order.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    std::size_t objectCount() const { return liveObjects_; }

    // --- time ---
    /// Runs one frame of `dt` seconds.
    void Tick(float dt);
    const Time& time() const { return time_; }
    Time& time() { return time_; }
    /// The clock that `realtimeSinceStartup` reads; a manual clock advanced by Tick by default.
    void SetClock(std::shared_ptr<const Clock> clock);
    /// The real time at this moment, where `realtimeSinceStartup` is the frame's start: what
    /// came in over the network after a long frame began came later than that.
    double RealtimeNow() const { return clock_->Now() - clockStart_; }

    // --- shared services ---
    const LayerTable& layers() const { return layers_; }
    LayerTable& layers() { return layers_; }
    const Content* content() const { return content_.get(); }
    std::shared_ptr<const Content> sharedContent() const { return content_; }
    TimerScheduler& timers() { return timers_; }
    /// Rises whenever any transform of this world changes, so pose caches (physics) can tell
    /// cheaply whether to look again.
    uint64_t transformVersion() const { return transformVersion_; }
    /// Moves into `moved` (cleared first) every watched transform (Transform::Watch) changed
    /// since the last call, each once; a moved parent stands for its children. One consumer
    /// takes them (the physics, to bring only what moved in step); a destroyed object's
    /// transform is never handed out.
    void TakeMovedTransforms(std::vector<Transform*>& moved);
    /// Rises whenever a component is added or removed or an object changes parent, so caches
    /// of what sits on an object (the physics' trigger receivers) can tell when to look again.
    uint64_t componentVersion() const { return componentVersion_; }
    /// Rises whenever an object is renamed, gains or loses a parent or changes its place among
    /// its siblings, so what was found by a child path (Transform::Find) can tell it still holds.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    /// What a cache of found objects or components holds while it stays the same: no component
    /// came or went, no object came, was renamed or moved in the hierarchy. Turning objects on
    /// or off is not in it.
    struct Versions {
        uint64_t components = 0, hierarchy = 0;
        std::size_t objects = 0;
        bool operator==(const Versions&) const = default;
    };
    Versions versions() const { return {componentVersion_, hierarchyVersion_, liveObjects_}; }
    RoutineScheduler& routines() { return routines_; }

    /// A registry of this world, made on first use (online players, furnaces, ...).
    template <class T>
    T& Registry() {
        auto& slot = registries_[detail::TypeKey<T>()];
        if (!slot) slot = std::make_shared<T>();
        // No shared_ptr copy: its count is atomic, and some registries are asked per message.
        return *static_cast<T*>(slot.get());
    }

    /// Adds a system that the frame drives; systems run in the order they were added.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    /// Removes a system at once (not from inside that system's own callbacks).
    void RemoveSystem(WorldSystem& system);

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend GameObject* detail::FindObject(World*, ObjectId);
    friend const detail::ObjectSlots& detail::SlotsOf(const GameObject&);

    using Slot = detail::ObjectSlot;
    struct DelayedDestroy {
        ObjectId id;
        double due;
    };

    GameObject& NewObject(std::string name, Transform* parent, bool constructed);
    void RegisterComponent(Component& component);
    void QueueStart(Component& component);
    /// Puts `component` back, at the next phase run, into the phase lists it dropped out of
    /// while disabled or paused.
    void Relist(Component& component);
    void MergeRelisted();
    void RunPendingStarts();
    /// Calls `callback` on every started, enabled component whose type fills that phase.
    void RunPhase(std::size_t phase, void (Component::*callback)());
    void ProcessDestruction();
    void DestroyNow(GameObject& root);
    void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);
    static bool Usable(const Component& component);

    std::shared_ptr<const Content> content_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::size_t liveObjects_ = 0;
    std::vector<Component*> components_;  // creation order; compacted after destruction
    // Per phase (fixed update, update, late update) the components that may fill it, in
    // creation order; those whose type leaves it empty drop out on their first call, those
    // disabled or paused until they are enabled or resumed (Relist).
    std::array<std::vector<Component*>, 3> phaseComponents_;
    std::vector<Component*> relisting_;
    std::vector<Component*> mergeScratch_;
    std::vector<Component*> pendingStarts_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Component*> componentDestroyQueue_;
    uint64_t nextSerial_ = 1;
    Time time_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<ManualClock> ownClock_;
    double clockStart_ = 0;
    double fixedAccumulator_ = 0;
    uint64_t transformVersion_ = 0;
    std::vector<Transform*> movedTransforms_;
    uint64_t componentVersion_ = 0;
    uint64_t hierarchyVersion_ = 0;
    LayerTable layers_;
    TimerScheduler timers_;
    RoutineScheduler routines_;
    std::unordered_map<const void*, std::shared_ptr<void>> registries_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    bool tearingDown_ = false;
};

}  // namespace survival
