#pragma once
// What other components of an object contribute to its energies and combat values (worn
// equipment, the selected weapon). Maximum bonuses receive the base value so a contributor
// could give a share of it.

#include <cstdint>

namespace survival {

class IHealthBonus {
  public:
    virtual ~IHealthBonus() = default;
    virtual int32_t GetHealthBonus(int32_t baseHealth) const = 0;
    virtual int32_t GetHealthRecoveryBonus() const = 0;
};

class IHydrationBonus {
  public:
    virtual ~IHydrationBonus() = default;
    virtual int32_t GetHydrationBonus(int32_t baseHydration) const = 0;
    virtual int32_t GetHydrationRecoveryBonus() const = 0;
};

class INutritionBonus {
  public:
    virtual ~INutritionBonus() = default;
    virtual int32_t GetNutritionBonus(int32_t baseNutrition) const = 0;
    virtual int32_t GetNutritionRecoveryBonus() const = 0;
};

class IEnduranceBonus {
  public:
    virtual ~IEnduranceBonus() = default;
    virtual int32_t GetEnduranceBonus(int32_t baseEndurance) const = 0;
};

class ITemperatureBonus {
  public:
    virtual ~ITemperatureBonus() = default;
    virtual int32_t GetTemperatureRecoveryBonus() const = 0;
};

class ICombatBonus {
  public:
    virtual ~ICombatBonus() = default;
    virtual int32_t GetDamageBonus() const = 0;
    virtual int32_t GetDefenseBonus() const = 0;
};

}  // namespace survival
