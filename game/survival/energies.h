/*
 * Defines the concrete energies on top of Energy, which owns the stored value and the recovery
 * timer. PersistentEnergy ties each one to a field of the character row, so loading and saving are
 * written once. The subclasses supply max() and recoveryPerTick(), which the base calls on every
 * clamp and tick, and keep the list of bonus components those sums run over.
 */
#pragma once
// The five energies. Each keeps its own column with the character.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/items/scriptable_item.h"
#include "game/persistence/character_persistence.h"
#include "game/player/move_state.h"
#include "game/survival/bonus_interfaces.h"
#include "game/survival/energy.h"

namespace survival {

/// Warms the temperature of whoever stands in its trigger volume.
class HeatSource : public Component {
  public:
    int32_t recoveryBonus = 100;
    template <class V>
    void Fields(V& v) {
        v("recoveryBonus", recoveryBonus);
    }
};

/// Stores the energy's value in its column of the character row.
template <int32_t CharacterRow::*Column>
class PersistentEnergy : public Energy, public ICharacterPersistence {
  public:
    // All the energies share this order, so none of them can count on another being loaded first.
    int persistenceOrder() const override { return 200; }
    // SetCurrent clamps to the maximum of this moment, so whatever raises it must already be in
    // place: a saved 150 against a maximum of 100 is cut to 100. Loading 0 while the stored value
    // is still 0 does not fire onEmpty.
    void LoadCharacter(Database&, const CharacterRow& row) override { SetCurrent(row.*Column); }
    // Saves the value limited to the present maximum, not the raw stored one.
    void FillCharacterRow(CharacterRow& row) const override { row.*Column = current(); }
    void InitializeNewCharacter() override { SetCurrent(max()); }
};

class Health : public PersistentEnergy<&CharacterRow::health> {
  public:
    int32_t baseRecoveryPerTick = 0;
    int32_t baseHealth = 100;
    template <class V>
    void Fields(V& v) {
        // Fields is a template and so cannot be virtual; this class's version hides the base one,
        // which has to be called by hand or settings such as onEmpty would be left out.
        Energy::Fields(v);
        v("baseRecoveryPerTick", baseRecoveryPerTick);
        v("baseHealth", baseHealth);
    }
    int32_t max() const override;
    int32_t recoveryPerTick() const override;

  private:
    // Mutable because the const getters fill the list on first use. The flag is separate since an
    // empty list is a valid result; bonus components added after that first use are not seen.
    mutable std::vector<IHealthBonus*> bonuses_;
    mutable bool bonusesFound_ = false;
};

class Hydration : public PersistentEnergy<&CharacterRow::hydration> {
  public:
    // Negative, so the value falls by itself: at one tick per second and without bonuses, 100
    // lasts 100 seconds. Later ticks go below 0 and pass on to underflowInto, if it is set.
    int32_t baseRecoveryPerTick = -1;
    int32_t baseHydration = 100;
    template <class V>
    void Fields(V& v) {
        Energy::Fields(v);
        v("baseRecoveryPerTick", baseRecoveryPerTick);
        v("baseHydration", baseHydration);
    }
    int32_t max() const override;
    int32_t recoveryPerTick() const override;

  private:
    mutable std::vector<IHydrationBonus*> bonuses_;
    mutable bool bonusesFound_ = false;
};

class Nutrition : public PersistentEnergy<&CharacterRow::nutrition> {
  public:
    int32_t baseRecoveryPerTick = -1;
    int32_t baseNutrition = 100;
    template <class V>
    void Fields(V& v) {
        Energy::Fields(v);
        v("baseRecoveryPerTick", baseRecoveryPerTick);
        v("baseNutrition", baseNutrition);
    }
    int32_t max() const override;
    int32_t recoveryPerTick() const override;

  private:
    mutable std::vector<INutritionBonus*> bonuses_;
    mutable bool bonusesFound_ = false;
};

/// Body temperature in hundredths of a degree Celsius; heat sources warm it while current.
class Temperature : public PersistentEnergy<&CharacterRow::temperature> {
  public:
    int32_t baseRecoveryPerTick = -1;
    // In hundredths, 3650 is 36.5 degrees. The content key is "max", unlike the member's name.
    int32_t maxTemperature = 3650;
    template <class V>
    void Fields(V& v) {
        Energy::Fields(v);
        v("baseRecoveryPerTick", baseRecoveryPerTick);
        v("max", maxTemperature);
    }
    int32_t max() const override { return maxTemperature; }
    int32_t recoveryPerTick() const override;
    /// The heat source that warms this temperature now, or none.
    HeatSource* currentHeatSource() const { return currentHeatSource_.Get(); }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    // Get() gives null once the source is destroyed, so a source that vanishes without an exit
    // callback stops warming.
    Ref<HeatSource> currentHeatSource_;
    mutable std::vector<ITemperatureBonus*> bonuses_;
    mutable bool bonusesFound_ = false;
};

// One row of the table that Endurance searches by move state.
struct DrainState {
    /// The move state (by its number) in which the endurance changes by `drain` per tick.
    MoveState state = MoveState::IDLE;
    int32_t drain = 0;

    template <class V>
    void Fields(V& v) {
        v("state", state);
        v("drain", drain);
    }
};

// Lets a list of these records be read and written as a field, through the Fields of DrainState.
template <>
struct FieldCodec<DrainState> : RecordFieldCodec<DrainState> {};

/// Falls while running or in the air, rises otherwise.
class Endurance : public PersistentEnergy<&CharacterRow::endurance> {
  public:
    int32_t recoveryPerTickWhenResting = 1;
    int32_t baseEndurance = 10;
    // With the default maximum of 10 and no bonuses, a full value is used up after 10 ticks of
    // running.
    std::vector<DrainState> drainStates{{MoveState::RUNNING, -1}, {MoveState::AIRBORNE, -1}};
    template <class V>
    void Fields(V& v) {
        Energy::Fields(v);
        // The content key is "recoveryPerTick", though the value counts only when no drain entry
        // matches.
        v("recoveryPerTick", recoveryPerTickWhenResting);
        v("baseEndurance", baseEndurance);
        v("drainStates", drainStates);
    }
    int32_t max() const override;
    int32_t recoveryPerTick() const override;

  private:
    mutable std::vector<IEnduranceBonus*> bonuses_;
    mutable bool bonusesFound_ = false;
};

}  // namespace survival
