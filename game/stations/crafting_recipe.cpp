/*
 * Matches item stacks against a recipe's ingredients. Resolving first normalises the entries;
 * MatchStacks then pairs each set entry with a distinct stack, and CanCraftWith only asks whether
 * that pairing came out non-empty.
 */
#include "game/stations/crafting_recipe.h"

#include <algorithm>

#include "engine/net/stable_hash.h"
#include "game/items/item_definitions.h"

namespace survival {

void CraftingRecipe::ResolveReferences(const ItemDefinitions& definitions) {
    ScriptableRecipe::ResolveReferences(definitions);
    ingredients.resize(recipeSize);
    for (std::size_t i = 0; i < ingredients.size(); ++i) {
        ScriptableItemAndAmount& ingredient = ingredients[i];
        const ScriptableItem* item =
            Resolve(definitions, ingredient.item, "ingredients[" + std::to_string(i) + "].item");
        // Amounts of 0 or less stay as they are, so an empty entry isn't raised to 1. With a
        // maxStack of 5, an amount of 8 becomes 5; the inner max keeps the upper bound from
        // falling below 1, which std::clamp doesn't allow.
        if (item && ingredient.amount > 0)
            ingredient.amount = std::clamp(ingredient.amount, 1, std::max(1, item->maxStack));
    }
}

bool CraftingRecipe::IngredientsNotEmpty() const {
    return std::any_of(ingredients.begin(), ingredients.end(), IsSet);
}

int32_t CraftingRecipe::FindMatchingStack(const std::vector<ItemSlot>& items,
                                          const ScriptableItemAndAmount& ingredient) {
    const int32_t hash = GetStableHashCode(ingredient.item);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].amount >= ingredient.amount && items[i].item.hash == hash)
            return static_cast<int32_t>(i);
    return -1;
}

std::vector<std::size_t> CraftingRecipe::MatchStacks(const std::vector<ItemSlot>& items) const {
    // The working list keeps each occupied stack with its position in `items`.
    std::vector<ItemSlot> working;
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].amount > 0) {
            working.push_back(items[i]);
            positions.push_back(i);
        }
    // A recipe without set ingredients matches nothing, not even an empty window, since an empty
    // result means no match.
    if (!IngredientsNotEmpty()) return {};
    std::vector<std::size_t> matched;
    for (const ScriptableItemAndAmount& ingredient : ingredients) {
        if (!IsSet(ingredient)) continue;
        const int32_t found = FindMatchingStack(working, ingredient);
        if (found < 0) return {};
        matched.push_back(positions[static_cast<std::size_t>(found)]);
        // Both lists drop the same index so they stay parallel, and a used stack can't serve a
        // second ingredient.
        working.erase(working.begin() + found);
        positions.erase(positions.begin() + found);
    }
    if (!working.empty()) return {};
    return matched;
}

bool CraftingRecipe::CanCraftWith(const std::vector<ItemSlot>& items) const {
    return !MatchStacks(items).empty();
}

}  // namespace survival
