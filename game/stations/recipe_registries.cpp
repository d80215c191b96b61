/*
 * Loads recipes from JSON files and builds lookups by name and by the items at hand. LoadFolder
 * parses each file into a crafting or furnace recipe, then Build resolves item references, sorts
 * the recipes by kind and indexes them. RecipesLoader runs both steps for a Content, and RecipesOf
 * reads the result back from a World. The lookups hand out raw pointers owned by the registry, so
 * they are valid only while it lives.
 */
#include "game/stations/recipe_registries.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/extensions.h"
#include "game/items/item_definitions.h"

namespace survival {

namespace {

std::shared_ptr<ScriptableRecipe> ParseRecipe(const Json& json, const std::filesystem::path& file) {
    const std::string path = file.string();
    if (!json.is_object()) throw ContentError(path, "", "expected an object");
    // A file with no type entry is read as a CraftingRecipe; one whose type is not a string is
    // rejected.
    std::string type = "CraftingRecipe";
    if (auto it = json.find("type"); it != json.end()) {
        if (!it->is_string()) throw ContentError(path, "type", "expected a recipe kind");
        type = it->get<std::string>();
    }
    std::shared_ptr<ScriptableRecipe> recipe;
    try {
        JsonFieldReader reader(json, "", {"type"});
        if (type == "CraftingRecipe") {
            auto crafting = std::make_shared<CraftingRecipe>();
            crafting->Fields(reader);
            recipe = crafting;
        } else if (type == "FurnaceRecipe") {
            auto furnace = std::make_shared<FurnaceRecipe>();
            furnace->Fields(reader);
            recipe = furnace;
        } else {
            throw ContentError(path, "type", "unknown recipe kind \"" + type + "\"");
        }
        // Comes after Fields has read its values, and stays inside the try so that an error raised
        // here is also given the file path.
        reader.Finish();
    } catch (const ContentError& e) {
        // An error that already names its file, such as the unknown kind above, passes through
        // unchanged. Others get the path added and lose one leading dot from the field, so ".time"
        // is reported as "time".
        if (!e.file().empty()) throw;
        std::string field = e.field();
        if (!field.empty() && field.front() == '.') field.erase(0, 1);
        throw ContentError(path, field, e.message());
    }
    // Only the file name without folder or extension is kept here: "recipes/tools/Axe.json" gives
    // "Axe".
    recipe->assetName = file.stem().string();
    recipe->assetFile = path;
    return recipe;
}

/// The registry of `recipes` by name, or an empty one (each repeated name logged) when names
/// repeat.
template <class T>
std::map<std::string, const T*, std::less<>> ByName(const std::vector<const T*>& recipes,
                                                    const char* kind) {
    const auto duplicates =
        Extensions::FindDuplicates(recipes, [](const T* r) { return r->name(); });
    for (const std::string& name : duplicates)
        log::Error(std::string("Resources folder contains multiple ") + kind + " with the name " +
                   name +
                   ". If you are using subfolders like 'Warrior/Ring' and 'Archer/Ring', then "
                   "rename them to 'Warrior/(Warrior)Ring' and 'Archer/(Archer)Ring' instead.");
    std::map<std::string, const T*, std::less<>> byName;
    // One repeated name empties the whole map, not just the entries that clash, so no lookup
    // silently picks one of them.
    if (!duplicates.empty()) return byName;
    for (const T* recipe : recipes)
        byName.emplace(recipe->name(), recipe);
    return byName;
}

// Works for maps whose values are pointers, since a miss returns nullptr. The maps use
// std::less<>, so a string_view is looked up without building a string.
template <class Map>
auto FindIn(const Map& map, std::string_view name) -> typename Map::mapped_type {
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

const RecipeRegistries& EmptyRecipes() {
    // A function-local static lives until the program ends, so references to it stay valid.
    static const RecipeRegistries empty;
    return empty;
}

}  // namespace

std::vector<std::shared_ptr<ScriptableRecipe>> RecipeRegistries::LoadFolder(
    const std::filesystem::path& folder) {
    std::vector<std::shared_ptr<ScriptableRecipe>> recipes;
    for (const auto& file : JsonFilesBelow(folder))
        recipes.push_back(ParseRecipe(ReadJsonFile(file), file));
    return recipes;
}

std::shared_ptr<const RecipeRegistries> RecipeRegistries::Build(
    std::vector<std::shared_ptr<ScriptableRecipe>> recipes, const ItemDefinitions& definitions) {
    // Null entries are dropped first because the loop dereferences every recipe.
    std::erase(recipes, nullptr);
    auto registries = std::make_shared<RecipeRegistries>();
    std::vector<const ScriptableRecipe*> all;
    std::vector<const CraftingRecipe*> crafting;
    std::vector<const FurnaceRecipe*> furnace;
    for (const auto& recipe : recipes) {
        try {
            recipe->ResolveReferences(definitions);
        } catch (const ContentError& e) {
            throw ContentError(recipe->assetFile, e.field(), e.message());
        }
        all.push_back(recipe.get());
        if (auto* c = dynamic_cast<const CraftingRecipe*>(recipe.get())) crafting.push_back(c);
        if (auto* f = dynamic_cast<const FurnaceRecipe*>(recipe.get())) furnace.push_back(f);
    }
    // Names are checked separately for each list. A crafting and a furnace recipe that share a
    // name empty dict_ alone; two crafting recipes that share one empty dict_ and dictCrafting_
    // but leave the furnace side intact.
    registries->dict_ = ByName(all, "ScriptableRecipes");
    registries->dictCrafting_ = ByName(crafting, "CraftingRecipes");
    registries->dictFurnace_ = ByName(furnace, "FurnaceRecipes");
    // The list is kept only if its map was filled, so a kind with repeated names is not found by
    // items either.
    if (!registries->dictCrafting_.empty()) registries->crafting_ = std::move(crafting);
    if (!registries->dictFurnace_.empty()) registries->furnace_ = std::move(furnace);
    // Moving the vector moves the shared_ptrs, not the recipes, so the raw pointers collected
    // above remain valid and owned_ keeps their targets alive.
    registries->owned_ = std::move(recipes);
    return registries;
}

const ScriptableRecipe* RecipeRegistries::Find(std::string_view name) const {
    return FindIn(dict_, name);
}
const CraftingRecipe* RecipeRegistries::FindCrafting(std::string_view name) const {
    return FindIn(dictCrafting_, name);
}
const FurnaceRecipe* RecipeRegistries::FindFurnace(std::string_view name) const {
    return FindIn(dictFurnace_, name);
}

const CraftingRecipe* RecipeRegistries::FindCraftingFor(const std::vector<ItemSlot>& items) const {
    // The first match wins, in the order given to Build, so that order decides between recipes
    // that accept the same items.
    for (const CraftingRecipe* recipe : crafting_)
        if (recipe->CanCraftWith(items)) return recipe;
    return nullptr;
}

const FurnaceRecipe* RecipeRegistries::FindFurnaceFor(const ItemSlot& ingredientSlot,
                                                      const ItemSlot& fuelSlot) const {
    for (const FurnaceRecipe* recipe : furnace_)
        if (recipe->CanCraftWith(ingredientSlot, fuelSlot)) return recipe;
    return nullptr;
}

Content::Loader RecipesLoader() {
    return [](Content& content) {
        // Item definitions must already be in the Content when this runs; otherwise the recipes
        // are resolved against an empty set.
        const ItemDefinitions* items = content.Find<ItemDefinitions>();
        const ItemDefinitions empty;
        content.Set<RecipeRegistries>(RecipeRegistries::Build(
            RecipeRegistries::LoadFolder(content.root() / "recipes"), items ? *items : empty));
    };
}

const RecipeRegistries& RecipesOf(const World& world) {
    const Content* content = world.content();
    // A world without content and content without recipes both fall back to the shared empty
    // registry, so callers always get a usable reference.
    const RecipeRegistries* found = content ? content->Find<RecipeRegistries>() : nullptr;
    return found ? *found : EmptyRecipes();
}

}  // namespace survival
