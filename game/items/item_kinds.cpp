// Tooltips and small reads of the definition kinds.

#include "engine/core/log.h"
#include "game/items/equipment_item.h"
#include "game/items/potion_item.h"
#include "game/items/structure_item.h"
#include "game/items/weapon_item.h"

namespace survival {

// A blank category falls back to the item's own name, so items without one do not share a category
// with differently named items.
const std::string& UsableItem::cooldownCategory() const {
    return IsNullOrWhiteSpace(_cooldownCategory) ? name() : _cooldownCategory;
}

// Each override starts from its parent's text and fills in its own placeholders, so a derived kind
// supports those of its ancestors too.
std::string UsableItem::ToolTip() const {
    std::string text = ScriptableItem::ToolTip();
    tooltip::Replace(text, "{COOLDOWN}", tooltip::Number(cooldown));
    return text;
}

std::string PotionItem::ToolTip() const {
    std::string text = UsableItem::ToolTip();
    tooltip::Replace(text, "{USAGEHEALTH}", std::to_string(usageHealth));
    tooltip::Replace(text, "{USAGEHYDRATION}", std::to_string(usageHydration));
    tooltip::Replace(text, "{USAGENUTRITION}", std::to_string(usageNutrition));
    return text;
}

// Bonuses are printed as plain signed integers: 5 appears as "5" without a plus sign, -5 as "-5".
std::string EquipmentItem::ToolTip() const {
    std::string text = UsableItem::ToolTip();
    tooltip::Replace(text, "{CATEGORY}", category);
    tooltip::Replace(text, "{HEALTHBONUS}", std::to_string(healthBonus));
    tooltip::Replace(text, "{HYDRATIONBONUS}", std::to_string(hydrationBonus));
    tooltip::Replace(text, "{NUTRITIONBONUS}", std::to_string(nutritionBonus));
    tooltip::Replace(text, "{DAMAGEBONUS}", std::to_string(damageBonus));
    tooltip::Replace(text, "{DEFENSEBONUS}", std::to_string(defenseBonus));
    return text;
}

// The range goes through tooltip::Number like the cooldown, while the integer damage is converted
// directly.
std::string WeaponItem::ToolTip() const {
    std::string text = UsableItem::ToolTip();
    tooltip::Replace(text, "{ATTACKRANGE}", tooltip::Number(attackRange));
    tooltip::Replace(text, "{DAMAGE}", std::to_string(damage));
    return text;
}

std::string RangedWeaponItem::ToolTip() const {
    std::string text = WeaponItem::ToolTip();
    // A weapon without required ammo has the placeholder replaced by nothing, so the null pointer
    // is not dereferenced and no raw {REQUIREDAMMO} is left for it.
    tooltip::Replace(text, "{REQUIREDAMMO}", requiredAmmo ? requiredAmmo->name() : std::string());
    tooltip::Replace(text, "{MAGAZINESIZE}", std::to_string(magazineSize));
    return text;
}

}  // namespace survival
