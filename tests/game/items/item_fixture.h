#pragma once
// Item definitions made in code and a world whose content holds them.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "game/items/ammo_item.h"
#include "game/items/equipment_item.h"
#include "game/items/item_definitions.h"
#include "game/items/potion_item.h"
#include "game/items/weapon_item.h"
#include "tests/support/test_world.h"

namespace survival::test {

/// A definition of kind T named `name`, configured by `setup`.
template <class T, class Setup>
std::shared_ptr<ScriptableItem> Define(const std::string& name, Setup setup) {
    auto definition = std::make_shared<T>();
    definition->assetName = name;
    setup(*definition);
    return definition;
}

/// A stackable material without durability.
inline std::shared_ptr<ScriptableItem> Material(const std::string& name, int maxStack) {
    return Define<ScriptableItem>(name, [&](ScriptableItem& d) {
        d.maxStack = maxStack;
        d.maxDurability = 0;
    });
}

/// A single item that wears.
inline std::shared_ptr<ScriptableItem> Tool(const std::string& name, int maxDurability) {
    return Define<MeleeWeaponItem>(name, [&](MeleeWeaponItem& d) {
        d.maxStack = 1;
        d.maxDurability = maxDurability;
    });
}

inline std::shared_ptr<ScriptableItem> Wearable(const std::string& name,
                                                const std::string& category, int defenseBonus,
                                                int maxDurability = 100) {
    return Define<EquipmentItem>(name, [&](EquipmentItem& d) {
        d.category = category;
        d.defenseBonus = defenseBonus;
        d.maxDurability = maxDurability;
    });
}

/// Content holding only these definitions.
inline std::shared_ptr<Content> ItemContent(std::vector<std::shared_ptr<ScriptableItem>> items,
                                            ComponentRegistry components = {}) {
    auto content = std::make_shared<Content>(std::move(components));
    auto registry = ItemDefinitions::Build(std::move(items));
    if (registry) content->Set<ItemDefinitions>(registry);
    return content;
}

}  // namespace survival::test
