/*
 * Keeps named parameters and a playback position for one object. Awake fills the list from the
 * declarations, and the first valid one closes the set of names. Setters go through Writable,
 * which logs refused writes; getters go through Readable, which quietly answers false or 0 for an
 * unknown name or another type. Apart from the parameters, Play sets the state and its position,
 * and Update moves that position on through Advance.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace survival {

namespace {
const char* ParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

// Splits each declaration at its first colon, so "Speed:float" gives the name "Speed" and the type
// "float". An entry without a known type is logged and skipped.
void Animator::Awake() {
    for (const auto& declaration : parameters) {
        const auto colon = declaration.find(':');
        const std::string name = declaration.substr(0, colon);
        const std::string type = colon == std::string::npos ? "" : declaration.substr(colon + 1);
        AnimatorParameterType t;
        if (type == "bool")
            t = AnimatorParameterType::Bool;
        else if (type == "float")
            t = AnimatorParameterType::Float;
        else if (type == "trigger")
            t = AnimatorParameterType::Trigger;
        else {
            log::Warning("animator parameter " + declaration +
                         " has no type bool, float or trigger");
            continue;
        }
        // A value written under this name before Awake is reset to 0 with the declared type; of
        // two declarations of one name the later wins.
        if (Parameter* existing = Find(name))
            *existing = {t, 0};
        else
            values_.push_back({name, {t, 0}});
        // Reached only by valid entries: if all are malformed, parameters are still created on
        // first write.
        declared_ = true;
    }
    // A state started before Awake is kept.
    if (state_.empty()) Play(defaultState);
}

Animator::Parameter* Animator::Find(std::string_view name) {
    for (Named& named : values_)
        if (named.name == name) return &named.parameter;
    return nullptr;
}

const Animator::Parameter* Animator::Find(std::string_view name) const {
    return const_cast<Animator*>(this)->Find(name);
}

// The result points into `values_`, and adding a parameter can move the list, so use the pointer
// at once and don't store it.
Animator::Parameter* Animator::Writable(std::string_view name, AnimatorParameterType type) {
    Parameter* p = Find(name);
    if (!p) {
        if (declared_) {
            log::Warning("animator of " + gameObject().name() + " has no parameter " +
                         std::string(name));
            return nullptr;
        }
        values_.push_back({std::string(name), {type, 0}});
        p = &values_.back().parameter;
    }
    if (p->type != type) {
        log::Warning("Parameter '" + std::string(name) + "' is a " + ParameterTypeName(p->type) +
                     ", not a " + ParameterTypeName(type) + ".");
        return nullptr;
    }
    return p;
}

const Animator::Parameter* Animator::Readable(std::string_view name,
                                              AnimatorParameterType type) const {
    const Parameter* p = Find(name);
    return p && p->type == type ? p : nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = Writable(name, AnimatorParameterType::Bool)) p->value = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const auto* p = Readable(name, AnimatorParameterType::Bool);
    return p && p->value != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    // A NaN or infinite value is dropped and the old one stays.
    if (!std::isfinite(value)) return;
    if (auto* p = Writable(name, AnimatorParameterType::Float)) p->value = value;
}
float Animator::GetFloat(std::string_view name) const {
    const auto* p = Readable(name, AnimatorParameterType::Float);
    return p ? p->value : 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    if (auto* p = Writable(name, AnimatorParameterType::Trigger)) p->value = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (auto* p = Writable(name, AnimatorParameterType::Trigger)) p->value = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const auto* p = Readable(name, AnimatorParameterType::Trigger);
    return p && p->value != 0;
}
// Uses Find instead of Writable, so polling for an absent trigger neither creates nor logs it. The
// first caller to get true clears it for the others.
bool Animator::ConsumeTrigger(std::string_view name) {
    Parameter* p = Find(name);
    if (!p || p->type != AnimatorParameterType::Trigger || p->value == 0) return false;
    p->value = 0;
    return true;
}
bool Animator::HasParameter(std::string_view name) const {
    return Find(name) != nullptr;
}

void Animator::Play(std::string state, float normalizedTime) {
    state_ = std::move(state);
    normalizedTime_ = std::max(0.0f, normalizedTime);
}

// With dt 0.5, speed 2 and stateLength 4 the position moves by 0.25 passes. A negative speed runs
// back to 0 and holds there, even for a looping state.
void Animator::Advance(float dt) {
    if (stateLength <= 0 || dt <= 0) return;
    normalizedTime_ += dt * speed / stateLength;
    if (normalizedTime_ < 0) normalizedTime_ = 0;
    if (!loop) normalizedTime_ = std::min(normalizedTime_, 1.0f);
}

void Animator::Update() {
    Advance(time().deltaTime());
}

}  // namespace survival
