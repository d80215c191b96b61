#pragma once
// A recipe of the crafting window: up to six ingredient stacks make one result item with a
// chance of `probability`. In content (content/recipes/crafting/Axe.json):
//
//   { "result": "Axe", "probability": 1,
//     "ingredients": [ { "item": "Wood", "amount": 3 }, { "item": "Stone", "amount": 2 } ] }

#include <cstdint>
#include <vector>

#include "game/items/item_slot.h"
#include "game/items/scriptable_item.h"
#include "game/stations/scriptable_recipe.h"

namespace survival {

class CraftingRecipe : public ScriptableRecipe {
  public:
    /// Ingredient entries of a recipe and ingredient slots of the crafting window.
    static constexpr int32_t recipeSize = 6;

    /// Exactly `recipeSize` entries once resolved; an entry without item or with an amount of
    /// 0 or less is empty.
    std::vector<ScriptableItemAndAmount> ingredients;
    /// Chance that an attempt yields the result.
    float probability = 1;

    template <class V>
    void Fields(V& v) {
        ScriptableRecipe::Fields(v);
        v("ingredients", ingredients);
        v("probability", probability);
    }

    /// Pads or cuts the ingredients to `recipeSize` and clamps each set amount into
    /// 1 ... the item's maxStack.
    void ResolveReferences(const ItemDefinitions& definitions) override;

    /// Whether the entry counts: it has an item and an amount above 0.
    static bool IsSet(const ScriptableItemAndAmount& ingredient) {
        return !ingredient.item.empty() && ingredient.amount > 0;
    }
    /// At least one entry counts.
    bool IngredientsNotEmpty() const;
    /// Index of the first slot of `items` holding the ingredient's item with at least its
    /// amount; -1 if none.
    static int32_t FindMatchingStack(const std::vector<ItemSlot>& items,
                                     const ScriptableItemAndAmount& ingredient);
    /// Exactly one stack per set ingredient, each large enough, and nothing else; the order of
    /// the stacks does not matter, ammunition and durability are not compared.
    virtual bool CanCraftWith(const std::vector<ItemSlot>& items) const;
    /// For each set ingredient in order, the position in `items` of the stack the matching
    /// rule pairs it with; empty when the rule does not hold.
    std::vector<std::size_t> MatchStacks(const std::vector<ItemSlot>& items) const;
};

}  // namespace survival
