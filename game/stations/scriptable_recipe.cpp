/*
 * Turns the item name a recipe carries into a pointer to its definition, so ResolveReferences has
 * to run before result() can return an item.
 */
#include "game/stations/scriptable_recipe.h"

#include "engine/core/fields.h"
#include "game/items/item_definitions.h"

namespace survival {

const ScriptableItem* ScriptableRecipe::Resolve(const ItemDefinitions& definitions,
                                                const std::string& name, const std::string& field) {
    if (name.empty()) return nullptr;
    const ScriptableItem* found = definitions.Find(name);
    if (!found) throw ContentError("", field, "unknown item \"" + name + "\"");
    return found;
}

void ScriptableRecipe::ResolveReferences(const ItemDefinitions& definitions) {
    // Kept as a plain pointer, so the definition must outlive the recipe.
    result_ = Resolve(definitions, resultName, "result");
}

}  // namespace survival
