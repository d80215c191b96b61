/*
 * Turns the small per-copy state of an item into answers that need its definition. A copy stores
 * just the definition's hash, so the property reads go through data(), which looks the hash up in
 * the registry passed in and throws MissingItemDefinition for an unknown one. Durability checks
 * and the tooltip combine those looked-up values with the copy's own ammo and durability.
 */
#include "game/items/item.h"

#include <cmath>

#include "engine/net/stable_hash.h"
#include "game/items/item_definitions.h"
#include "game/items/scriptable_item.h"

namespace survival {

// Keeps the hash beside the message so that a handler can read it without parsing the text.
MissingItemDefinition::MissingItemDefinition(int32_t hash)
    : std::out_of_range("There is no ScriptableItem with hash=" + std::to_string(hash) +
                        ". Make sure that all ScriptableItems are in the Resources folder so "
                        "they are loaded properly."),
      hash_(hash) {}

Item::Item(const ScriptableItem& data)
    : hash(GetStableHashCode(data.name())), ammo(0), durability(data.maxDurability) {}

const ScriptableItem& Item::data(const ItemDefinitions& definitions) const {
    return definitions.Get(hash);
}

const std::string& Item::name(const ItemDefinitions& definitions) const {
    return data(definitions).name();
}

int Item::maxStack(const ItemDefinitions& definitions) const {
    return data(definitions).maxStack;
}

int Item::maxDurability(const ItemDefinitions& definitions) const {
    return data(definitions).maxDurability;
}

bool Item::destroyable(const ItemDefinitions& definitions) const {
    return data(definitions).destroyable;
}

const std::string& Item::image(const ItemDefinitions& definitions) const {
    return data(definitions).image;
}

// A fraction rather than a number out of 100: 30 of 40 gives 0.75. The early return keeps a
// maxDurability of 0 out of the division.
float Item::DurabilityPercent(const ItemDefinitions& definitions) const {
    const int max = maxDurability(definitions);
    if (durability == 0 || max == 0) return 0;
    return static_cast<float>(durability) / static_cast<float>(max);
}

// A maxDurability of 0 means the item does not wear, so its copies pass even though their
// durability is 0.
bool Item::CheckDurability(const ItemDefinitions& definitions) const {
    return maxDurability(definitions) == 0 || durability > 0;
}

std::string Item::ToolTip(const ItemDefinitions& definitions) const {
    const ScriptableItem& definition = data(definitions);
    std::string text = definition.ToolTip();
    tooltip::Replace(text, "{AMMO}", std::to_string(ammo));
    // Items that do not wear keep the placeholder, so a designer sees it in the text.
    if (definition.maxDurability > 0) {
        // Rounded to the nearest whole percent: 1 of 3 shows 33, while 1 of 300 shows 0 although
        // CheckDurability still accepts that copy.
        const long percent = std::lround(DurabilityPercent(definitions) * 100.0f);
        tooltip::Replace(text, "{DURABILITY}", std::to_string(percent));
    }
    return text;
}

}  // namespace survival
