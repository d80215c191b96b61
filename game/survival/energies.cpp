/*
 * Works out the maximum and the per-tick change of each energy, which the base class uses to clamp
 * and to recover. Most values are a base plus what the bonus components of the same object add,
 * summed afresh on each call. Temperature also follows the heat source its trigger callbacks
 * choose, and Endurance takes its change from the move state.
 */
#include "game/survival/energies.h"

#include "engine/physics/collider.h"

namespace survival {

int32_t Health::max() const {
    int32_t value = baseHealth;
    // Each bonus is given the base and not the running sum, so the order of the components does
    // not change the result.
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetHealthBonus(baseHealth);
    return value;
}
int32_t Health::recoveryPerTick() const {
    int32_t value = baseRecoveryPerTick;
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetHealthRecoveryBonus();
    return value;
}

int32_t Hydration::max() const {
    int32_t value = baseHydration;
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetHydrationBonus(baseHydration);
    return value;
}
// Bonuses can turn the drain into a gain: a base of -1 with a bonus of 2 gives 1 per tick.
int32_t Hydration::recoveryPerTick() const {
    int32_t value = baseRecoveryPerTick;
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetHydrationRecoveryBonus();
    return value;
}

int32_t Nutrition::max() const {
    int32_t value = baseNutrition;
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetNutritionBonus(baseNutrition);
    return value;
}
int32_t Nutrition::recoveryPerTick() const {
    int32_t value = baseRecoveryPerTick;
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetNutritionRecoveryBonus();
    return value;
}

int32_t Temperature::recoveryPerTick() const {
    int32_t value = baseRecoveryPerTick;
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetTemperatureRecoveryBonus();
    // With the defaults and no bonuses, a source turns -1 per tick into -1 + 100 = 99.
    if (const HeatSource* source = currentHeatSource_.Get()) value += source->recoveryBonus;
    return value;
}

// Only one source counts at a time. A newcomer replaces the current one only if it is strictly
// nearer at the moment of entry; at equal distance the current one stays.
void Temperature::OnTriggerEnter(Collider& other) {
    HeatSource* source = other.GetComponent<HeatSource>();
    if (!source) return;
    HeatSource* current = currentHeatSource_.Get();
    if (!current) {
        currentHeatSource_ = source;
        return;
    }
    if (source == current) return;
    const Vec3 here = transform().position();
    if (math::Distance(here, source->transform().position()) <
        math::Distance(here, current->transform().position()))
        currentHeatSource_ = source;
}

// Leaving a source that is not the current one changes nothing.
void Temperature::OnTriggerExit(Collider& other) {
    HeatSource* current = currentHeatSource_.Get();
    if (current && &other.transform() == &current->transform()) currentHeatSource_ = nullptr;
}

int32_t Endurance::max() const {
    int32_t value = baseEndurance;
    for (const auto* b : Contributors(bonuses_, bonusesFound_))
        value += b->GetEnduranceBonus(baseEndurance);
    return value;
}

int32_t Endurance::recoveryPerTick() const {
    if (const auto* movement = GetComponent<IMoveStateSource>()) {
        const MoveState state = movement->moveState();
        // The first matching entry wins, and its drain replaces the resting value instead of
        // adding to it. Without a movement component or a match, the resting value applies.
        for (const DrainState& entry : drainStates)
            if (entry.state == state) return entry.drain;
    }
    return recoveryPerTickWhenResting;
}

}  // namespace survival
