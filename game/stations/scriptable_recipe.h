#pragma once
// The base of every recipe definition: the item it makes. Recipes are read-only content,
// loaded from content/recipes/ (one JSON file per recipe, named after the file) and found
// through RecipeRegistries.

#include <string>

#include "game/common/data_asset_non_alloc.h"

namespace survival {

class ItemDefinitions;
class ScriptableItem;

class ScriptableRecipe : public DataAssetNonAlloc {
  public:
    /// Definition name of the item the recipe makes (content field "result").
    std::string resultName;
    /// The file the recipe was loaded from (for error messages).
    std::string assetFile;

    template <class V>
    void Fields(V& v) {
        v("result", resultName);
    }

    /// The item made; nullptr until resolved (or for a recipe without a result).
    const ScriptableItem* result() const { return result_; }

    /// Finds the definitions the recipe names once every item is loaded; throws ContentError
    /// (without file) for an unknown name.
    virtual void ResolveReferences(const ItemDefinitions& definitions);

  protected:
    /// The named definition; nullptr for an empty name; throws for an unknown one.
    static const ScriptableItem* Resolve(const ItemDefinitions& definitions,
                                         const std::string& name, const std::string& field);

  private:
    const ScriptableItem* result_ = nullptr;
};

}  // namespace survival
