/*
 * Keeps the stored value within its bounds and drives it with a repeating server timer. Each tick
 * of Recover adds the per-tick change, stores the clamped result and hands what did not fit to
 * another energy of the same object.
 */
#include "game/survival/energy.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/survival/energies.h"

namespace survival {

void Energy::Awake() {
    onEmpty.Bind(*this);
}

// The maximum can drop below the stored value when a bonus goes: stored 120 with a maximum of 100
// reads as 100.
int32_t Energy::current() const {
    return std::min(current_.get(), max());
}

void Energy::SetCurrent(int32_t value) {
    const int32_t before = current_.get();
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
    const int32_t after = std::clamp(value, 0, std::max(0, max()));
    current_ = after;
    // Setting 0 again does not fire a second time, so a death is reported once.
    if (before != 0 && after == 0) onEmpty.Invoke();
}

float Energy::Percent() const {
    const int32_t value = current(), maximum = max();
    return value != 0 && maximum != 0 ? static_cast<float>(value) / static_cast<float>(maximum)
                                      : 0.0f;
}

Health* Energy::health() const {
    return GetComponent<Health>();
}

Energy* Energy::FindEnergy(const std::string& typeName) const {
    if (typeName.empty()) return nullptr;
    const Content* content = world().content();
    // With a registry entry the exact type must match, so a subclass is not found under its base's
    // name; otherwise the component's own type name decides.
    const auto* entry = content ? content->components().Find(typeName) : nullptr;
    for (const auto& c : gameObject().components())
        if (auto* energy = dynamic_cast<Energy*>(c.get());
            energy && (entry ? std::type_index(typeid(*energy)) == entry->type
                             : energy->TypeName() == typeName))
            return energy;
    return nullptr;
}

Energy* Energy::overflowTarget() const {
    return FindEnergy(overflowInto);
}
Energy* Energy::underflowTarget() const {
    return FindEnergy(underflowInto);
}

void Energy::OnStartServer() {
    if (spawnFull) SetCurrent(max());
    const float rate = static_cast<float>(recoveryTickRate);
    InvokeRepeating("Recover", rate, rate, [this] { Recover(); });
}

void Energy::Recover() {
    if (!RequireServer("Recover")) return;
    const Health* h = health();
    if (!enabled() || !h || h->current() <= 0) return;
    const int32_t v = current() + recoveryPerTick();
    SetCurrent(v);
    // The excess comes from the unclamped sum: at 0 with a change of -1, v is -1 and the target
    // loses 1.
    if (v < 0) {
        if (Energy* target = underflowTarget()) target->SetCurrent(target->current() + v);
        return;
    }
    if (v > max())
        if (Energy* target = overflowTarget()) target->SetCurrent(target->current() + (v - max()));
}

}  // namespace survival
