/*
 * Turns the recipe's ingredient and fuel names into item definitions, then matches slots against
 * them by the stable hash of each definition's name.
 */
#include "game/stations/furnace_recipe.h"

#include "engine/net/stable_hash.h"
#include "game/items/scriptable_item.h"

namespace survival {

void FurnaceRecipe::ResolveReferences(const ItemDefinitions& definitions) {
    ScriptableRecipe::ResolveReferences(definitions);
    ingredient_ = Resolve(definitions, ingredientName, "ingredient");
    fuel_ = Resolve(definitions, fuelName, "fuel");
}

bool FurnaceRecipe::CanCraftWith(const ItemSlot& ingredientSlot, const ItemSlot& fuelSlot) const {
    // An unresolved reference matches nothing, and testing it first keeps the name() calls off a
    // null pointer.
    return ingredient_ && fuel_ && ingredientSlot.amount > 0 && fuelSlot.amount > 0 &&
           ingredientSlot.item.hash == GetStableHashCode(ingredient_->name()) &&
           fuelSlot.item.hash == GetStableHashCode(fuel_->name());
}

}  // namespace survival
