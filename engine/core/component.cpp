/*
 * Implements what components share: delivering enable and disable, queueing the start, and handing
 * timers and routines to the world. Timers are filed under the component that asked for them, so
 * the cancel calls reach only its own. SetEnabled uses `enableDelivered_` to send OnDisable only
 * after an enable was delivered.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/world.h"

namespace survival {

Component::Component() : lifetime_(std::make_shared<int>(0)) {}

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}
const Time& Component::time() const {
    return object_->world().time();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before awakening, after destruction or on an inactive object only the flag changes, and no
    // callback runs here.
    if (!awoken_ || destroyed_ || !object_->activeInHierarchy()) return;
    if (enabled && !enableDelivered_) {
        DeliverEnable();
    } else if (!enabled && enableDelivered_) {
        // Cleared before the callback, so an OnDisable that calls SetEnabled(true) still gets its
        // OnEnable.
        enableDelivered_ = false;
        OnDisable();
    }
}

void Component::ResumeUpdates() {
    // Callers such as AudioSource::Play resume without asking first; a component with nothing
    // paused skips the relisting.
    if (pausedPhases_ == 0) return;
    pausedPhases_ = 0;
    world().Relist(*this);
}

void Component::DeliverEnable() {
    enableDelivered_ = true;
    OnEnable();
    QueueStart();
    world().Relist(*this);
}

void Component::QueueStart() {
    if (started_ || startQueued_) return;
    startQueued_ = true;
    world().QueueStart(*this);
}

std::string Component::TypeName() const {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
    // The demangled text is allocated with malloc and is copied into `name` before this; on
    // failure the pointer is null, which free accepts.
    std::free(demangled);
    // Keeps what follows the last "::", so survival::AudioSource becomes AudioSource.
    const auto colon = name.rfind("::");
    if (colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

void Component::Invoke(std::string name, float delay, std::function<void()> callback) {
    // Timers take an absolute time: a delay of 2 at time 10 gives 12.
    world().timers().Add(*this, std::move(name), time().time() + delay, 0, std::move(callback));
}

void Component::InvokeRepeating(std::string name, float delay, float rate,
                                std::function<void()> callback) {
    world().timers().Add(*this, std::move(name), time().time() + delay, rate, std::move(callback));
}

void Component::CancelInvoke(std::string_view name) {
    world().timers().Cancel(*this, name);
}
void Component::CancelInvoke() {
    world().timers().CancelAll(*this);
}
bool Component::IsInvoking(std::string_view name) const {
    return world().timers().Has(*this, name);
}
bool Component::IsInvoking() const {
    return world().timers().HasAny(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (destroyed_) return 0;
    return world().routines().Start(*this, std::move(routine), time());
}

void Component::StopRoutine(RoutineId id) {
    world().routines().Stop(id);
}
void Component::StopAllRoutines() {
    world().routines().StopAll(*this);
}

}  // namespace survival
