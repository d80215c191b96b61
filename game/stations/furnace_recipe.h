#pragma once
// A furnace recipe: one ingredient and one fuel bake one result in `bakingTime` seconds. In
// content (content/recipes/furnace/IronIngot.json):
//
//   { "type": "FurnaceRecipe", "result": "IronIngot", "ingredient": "IronOre",
//     "fuel": "Coal", "bakingTime": 5 }

#include <string>

#include "game/items/item_slot.h"
#include "game/stations/scriptable_recipe.h"

namespace survival {

class FurnaceRecipe : public ScriptableRecipe {
  public:
    /// Definition names of what is baked and what burns for it.
    std::string ingredientName;
    std::string fuelName;
    /// Seconds one bake lasts.
    float bakingTime = 5;

    template <class V>
    void Fields(V& v) {
        ScriptableRecipe::Fields(v);
        v("ingredient", ingredientName);
        v("fuel", fuelName);
        v("bakingTime", bakingTime);
    }

    const ScriptableItem* ingredient() const { return ingredient_; }
    const ScriptableItem* fuel() const { return fuel_; }

    void ResolveReferences(const ItemDefinitions& definitions) override;

    /// Both slots hold items, the ingredient slot this recipe's ingredient and the fuel slot
    /// its fuel.
    bool CanCraftWith(const ItemSlot& ingredientSlot, const ItemSlot& fuelSlot) const;

  private:
    const ScriptableItem* ingredient_ = nullptr;
    const ScriptableItem* fuel_ = nullptr;
};

}  // namespace survival
