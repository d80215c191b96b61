#pragma once
// The base of every behaviour attached to an object, with the engine's callbacks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace survival {

class GameObject;
class Transform;
class World;
class Time;
class Collider;  // defined by the physics module

class Component {
  public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const Time& time() const;

    /// Whether the component takes part in the frame when its object is active.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// Token that expires when the component is destroyed (for event listeners).
    std::weak_ptr<const void> lifetime() const { return lifetime_; }
    /// True from the call to Destroy until the component is gone.
    bool isBeingDestroyed() const { return destroyRequested_; }

    /// The registered type name, or the C++ type name when the type is not registered.
    virtual std::string TypeName() const;

    /// The per-frame callbacks, as bits for PauseUpdates.
    enum UpdatePhase : uint8_t { kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4 };
    /// Calls the callbacks of `phases` again from the next time the world runs them. Whoever
    /// changes what a paused callback waits for calls this.
    void ResumeUpdates();

    // --- finding components (on this component's object) ---
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // --- timers by name, cancelled when the component is destroyed ---
    /// Calls `callback` once after `delay` seconds of game time.
    void Invoke(std::string name, float delay, std::function<void()> callback);
    /// Calls `callback` after `delay` seconds, then every `rate` seconds.
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> callback);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // --- timed routines, cancelled when the component is destroyed ---
    /// Runs `routine` until its first wait, then resumes it from the frame's routine phase.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

  protected:
    friend class GameObject;
    friend class World;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // What a type leaves empty the world stops calling, so an override never calls these.
    virtual void FixedUpdate() { idlePhases_ |= kFixedUpdatePhase; }
    virtual void Update() { idlePhases_ |= kUpdatePhase; }
    virtual void LateUpdate() { idlePhases_ |= kLateUpdatePhase; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// The world stops calling the callbacks of `phases` (UpdatePhase bits) until
    /// ResumeUpdates: for a callback that found it has nothing to do until something else
    /// changes. A copy of another player's object, for one, waits for a network role.
    void PauseUpdates(uint8_t phases) { pausedPhases_ |= phases; }

  public:
    // Trigger callbacks, called by the physics module after each physics step.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

    /// The trigger callbacks, as bits of triggerCalls().
    enum TriggerCall : uint8_t { kTriggerEnter = 1, kTriggerStay = 2, kTriggerExit = 4 };
    /// The trigger callbacks this component's type overrides: the physics calls no others,
    /// and pairs no component wants are never formed. A component made other than through
    /// MakeComponent claims all three.
    uint8_t triggerCalls() const { return triggerCalls_; }

  private:
    void QueueStart();
    /// Marks the component enabled, tells it, and has it start and take part in the phases.
    void DeliverEnable();

    GameObject* object_ = nullptr;
    uint64_t serial_ = 0;
    std::shared_ptr<int> lifetime_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;
    bool started_ = false;
    // The phases this component's type leaves empty, found on their first call.
    uint8_t idlePhases_ = 0;
    uint8_t pausedPhases_ = 0;
    // The phase lists of the world that hold this component, and whether it waits to go back
    // into the others.
    uint8_t listedPhases_ = 0;
    bool relistQueued_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    uint8_t triggerCalls_ = kTriggerEnter | kTriggerStay | kTriggerExit;

    friend uint64_t detail::SerialOf(const Component&);
    friend bool detail::HasComponent(const GameObject&, const Component*, uint64_t);
    template <class T, class... Args>
    friend std::unique_ptr<T> MakeComponent(Args&&... args);
};

}  // namespace survival

#include "engine/core/game_object.h"

namespace survival {

namespace detail {
using TriggerCallback = void (Component::*)(Collider&);
/// Whether a type's trigger callback, found as `member`, is its own or a base's override.
template <class Member>
constexpr bool IsOverride(Member) {
    return !std::is_same_v<Member, TriggerCallback>;
}
}  // namespace detail

template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    // An override hidden from here (protected) counts as one.
    using C = Component;
    uint8_t calls = C::kTriggerEnter | C::kTriggerStay | C::kTriggerExit;
    if constexpr (requires { &T::OnTriggerEnter; })
        if (!detail::IsOverride(&T::OnTriggerEnter)) calls &= ~C::kTriggerEnter;
    if constexpr (requires { &T::OnTriggerStay; })
        if (!detail::IsOverride(&T::OnTriggerStay)) calls &= ~C::kTriggerStay;
    if constexpr (requires { &T::OnTriggerExit; })
        if (!detail::IsOverride(&T::OnTriggerExit)) calls &= ~C::kTriggerExit;
    component->triggerCalls_ = calls;
    return component;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return object_->GetComponentInParent<T>();
}

}  // namespace survival
