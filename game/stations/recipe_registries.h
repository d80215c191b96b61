#pragma once
// The recipe registries of the process's content, built once from content/recipes/:
// `dict` (every recipe by name), `dictCrafting` and `dictFurnace`. A registry whose names
// repeat is logged once per name and left empty, so every lookup in it fails until the
// content is fixed.
//
//   auto content = Content::Load(folder, components, {ItemDefinitionsLoader(), RecipesLoader()});
//   const RecipeRegistries& recipes = RecipesOf(world);
//   if (const CraftingRecipe* axe = recipes.FindCrafting("Axe")) ...

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/content.h"
#include "game/stations/crafting_recipe.h"
#include "game/stations/furnace_recipe.h"

namespace survival {

class ItemDefinitions;
class World;

class RecipeRegistries {
  public:
    /// Reads every *.json below `folder` in path order; "type" is "CraftingRecipe" (the
    /// default) or "FurnaceRecipe". Throws ContentError naming file and field.
    static std::vector<std::shared_ptr<ScriptableRecipe>> LoadFolder(
        const std::filesystem::path& folder);
    /// Resolves every recipe against `definitions` (ContentError naming the recipe's file)
    /// and builds the three registries in the recipes' order.
    static std::shared_ptr<const RecipeRegistries> Build(
        std::vector<std::shared_ptr<ScriptableRecipe>> recipes, const ItemDefinitions& definitions);

    const ScriptableRecipe* Find(std::string_view name) const;
    const CraftingRecipe* FindCrafting(std::string_view name) const;
    const FurnaceRecipe* FindFurnace(std::string_view name) const;

    /// The first crafting recipe, in registry order, that `items` can craft; nullptr if none.
    const CraftingRecipe* FindCraftingFor(const std::vector<ItemSlot>& items) const;
    /// The first furnace recipe, in registry order, that the two slots can bake; nullptr if none.
    const FurnaceRecipe* FindFurnaceFor(const ItemSlot& ingredientSlot,
                                        const ItemSlot& fuelSlot) const;

    const std::vector<const CraftingRecipe*>& crafting() const { return crafting_; }
    const std::vector<const FurnaceRecipe*>& furnace() const { return furnace_; }

  private:
    std::vector<std::shared_ptr<ScriptableRecipe>> owned_;
    std::map<std::string, const ScriptableRecipe*, std::less<>> dict_;
    std::map<std::string, const CraftingRecipe*, std::less<>> dictCrafting_;
    std::map<std::string, const FurnaceRecipe*, std::less<>> dictFurnace_;
    // Enumeration order: the order the recipes were loaded in.
    std::vector<const CraftingRecipe*> crafting_;
    std::vector<const FurnaceRecipe*> furnace_;
};

/// The loader for Content::Load that builds the registries from <content>/recipes; it must run
/// after the item definitions' loader.
Content::Loader RecipesLoader();

/// The recipe registries of a world's content; empty ones when none were loaded.
const RecipeRegistries& RecipesOf(const World& world);

}  // namespace survival
