/*
 * Builds the content and the worlds that the station tests run on. StationContent registers
 * components, then builds items, recipes and templates in that order, since recipes resolve
 * against the items and templates are parsed against the registered components. StationWorlds
 * passes the content to PlayerWorlds, connects a database if asked, spawns the player and the
 * stations, and keeps pointers to their server-side components. Tests change those directly and
 * step the worlds when the client has to catch up.
 */
#pragma once
// A server and one client world with a player who crafts, a furnace and a storage box, the
// items and recipes they use, and (when asked) a database in a temporary folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/application.h"
#include "game/persistence/database.h"
#include "game/player/player_inventory.h"
#include "game/stations/furnace.h"
#include "game/stations/player_crafting.h"
#include "game/stations/player_furnace_usage.h"
#include "game/stations/player_storage_usage.h"
#include "game/stations/recipe_registries.h"
#include "game/stations/register_station_components.h"
#include "game/stations/station_touches.h"
#include "game/stations/storage.h"
#include "tests/game/items/item_fixture.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/log_capture.h"

namespace survival::test {

// Fills in names and amounts only; ResolveReferences or RecipeRegistries::Build has to run before
// the recipe can be matched. The ingredients are copied unchecked, with duplicates and negative
// amounts, so tests can feed in such input on purpose.
inline std::shared_ptr<CraftingRecipe> Crafting(
    const std::string& name, const std::string& result,
    std::vector<std::pair<std::string, int>> ingredients, float probability = 1) {
    auto recipe = std::make_shared<CraftingRecipe>();
    recipe->assetName = name;
    recipe->resultName = result;
    recipe->probability = probability;
    for (const auto& [item, amount] : ingredients)
        recipe->ingredients.push_back({item, amount});
    return recipe;
}

// The furnace counterpart of Crafting, with one ingredient and one fuel, and likewise unresolved
// until the registries are built.
inline std::shared_ptr<FurnaceRecipe> Baking(const std::string& name, const std::string& result,
                                             const std::string& ingredient, const std::string& fuel,
                                             float bakingTime = 5) {
    auto recipe = std::make_shared<FurnaceRecipe>();
    recipe->assetName = name;
    recipe->resultName = result;
    recipe->ingredientName = ingredient;
    recipe->fuelName = fuel;
    recipe->bakingTime = bakingTime;
    return recipe;
}

/// Items: Wood and Stone (stacks of 50), Ore and Coal (20), Ingot (5), Plank (20), Axe
/// (wears, 100), Spear (wears, 100), each with the icon "icons/NAME.png". Without `recipes`:
/// Plank (3 Wood), Spear (Axe and Stone), Gamble (1 Stone, chance 0.5), Never (2 Stone, chance
/// 0) and Smelt (Ore on Coal, 5 s).
inline std::shared_ptr<Content> StationContent(
    std::vector<std::shared_ptr<ScriptableRecipe>> recipes = {}) {
    // The station types are added before the registry is moved into the content, because the
    // templates below are parsed with content->components() and name those types.
    ComponentRegistry registry = PlayerTestRegistry();
    RegisterStationComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    std::vector<std::shared_ptr<ScriptableItem>> definitions = {
        Material("Wood", 50), Material("Stone", 50), Material("Ore", 20), Material("Coal", 20),
        Material("Ingot", 5), Material("Plank", 20), Tool("Axe", 100),    Tool("Spear", 100)};
    for (auto& definition : definitions)
        definition->image = "icons/" + definition->name() + ".png";
    // Kept in a local as well, since the recipes below must resolve against the very definitions
    // that the content hands out.
    auto items = ItemDefinitions::Build(std::move(definitions));
    content->Set<ItemDefinitions>(items);
    // An empty list stands for the default set, so a caller cannot get content without recipes
    // through this parameter.
    if (recipes.empty())
        recipes = {Crafting("Plank", "Plank", {{"Wood", 3}}),
                   Crafting("Spear", "Spear", {{"Axe", 1}, {"Stone", 1}}),
                   Crafting("Gamble", "Plank", {{"Stone", 1}}, 0.5f),
                   Crafting("Never", "Plank", {{"Stone", 2}}, 0),
                   Baking("Smelt", "Ingot", "Ore", "Coal", 5)};
    content->Set<RecipeRegistries>(RecipeRegistries::Build(std::move(recipes), *items));
    // Both station colliders are centred at height 1 with height 2, so they stand on their origin
    // and reach from y 0 to 2, half a unit to each side.
    const char* templates[][2] = {
        {"Crafter", R"({"tag": "Player", "components": [
            {"type": "NetworkIdentity"}, {"type": "Player"}, {"type": "Health"},
            {"type": "PlayerInventory", "size": 6}, {"type": "PlayerInteraction"},
            {"type": "TestLook"}, {"type": "PlayerCrafting"}, {"type": "PlayerFurnaceUsage"},
            {"type": "PlayerStorageUsage"}]})"},
        {"Furnace", R"({"components": [{"type": "NetworkIdentity"}, {"type": "Furnace"},
            {"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}]})"},
        {"Box", R"({"components": [{"type": "NetworkIdentity"}, {"type": "Storage"},
            {"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}]})"},
    };
    // The JSON above carries no name; it is put in here so that the template's name and its file
    // name, such as Furnace.json, come from the same table entry.
    for (const auto& [name, json] : templates) {
        Json parsed = Json::parse(json);
        parsed["name"] = name;
        content->templates().Add(ObjectTemplate::Parse(parsed, std::string(name) + ".json",
                                                       content->components(), content->layers()));
    }
    return content;
}

// The pointers refer to objects owned by the server world. A test that destroys a station must go
// on with the object SpawnStation returns for its replacement, because the old pointer is not
// updated.
class StationWorlds : public PlayerWorlds {
  public:
    /// With `withDatabase` the server world connects a database before the stations start.
    explicit StationWorlds(bool withDatabase = false,
                           std::shared_ptr<Content> content = StationContent())
        : PlayerWorlds(1, false, std::move(content)) {
        if (withDatabase) ConnectDatabase();
        player = &SpawnPlayer("Ann", 0, {0, 0, 0}, "Crafter");
        bag = player->GetComponent<PlayerInventory>();
        // Gives the bag its slots, 6 for the Crafter template, so that tests can set an index
        // right away.
        bag->ResetSlots(bag->size);
        // The player stands at the origin, so the furnace lies straight ahead along z and the box
        // one unit to its right. The targeting test aims by these positions, so moving a station
        // means changing its look directions too.
        furnace = SpawnStation("Furnace", "Furnace1", {0, 0, 2})->GetComponent<Furnace>();
        storage = SpawnStation("Box", "Box1", {1, 0, 2})->GetComponent<Storage>();
        // Lets start-up and the spawn messages run before the test body begins.
        Step(2);
    }

    // A function of its own because ASSERT_TRUE needs one that returns void and cannot be used in
    // a constructor. On failure it leaves only this function; the constructor carries on with the
    // test already marked as failed.
    void ConnectDatabase() {
        // Set before Connect so that the database file is created in the temporary folder.
        server->Registry<app::Application>().dataFolder = folder.path();
        database = &server->CreateObject("Database").AddComponent<Database>();
        ASSERT_TRUE(database->Connect());
    }

    GameObject* SpawnStation(const std::string& templateName, const std::string& name, Vec3 at) {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, templateName, at, quat::identity);
        // The name has to be in place before Spawn, because a starting station uses it: a storage
        // registers under it, and saved rows are found by it.
        object->SetName(name);
        // A failed spawn is reported but does not stop the test, and the object is still returned.
        EXPECT_TRUE(serverNet->Spawn(*object));
        return object;
    }

    const ItemDefinitions& items() const { return ItemDefinitionsOf(*server); }
    Item Make(const std::string& name) const { return Item(*items().Find(name)); }
    ItemSlot Stack(const std::string& name, int amount) const { return {Make(name), amount}; }

    void Kill() { player->health()->SetCurrent(0); }
    void Walk(Vec3 to) { player->transform().SetPosition(to); }

    // T is the component type to look up on client 0, the only client these worlds have.
    template <class T>
    T* OnClient(const Component& onServer) const {
        return CopyOn<T>(0, onServer);
    }

    TempDir folder;
    // Stays null unless ConnectDatabase has run.
    Database* database = nullptr;
    Player* player = nullptr;
    PlayerInventory* bag = nullptr;
    Furnace* furnace = nullptr;
    Storage* storage = nullptr;
};

}  // namespace survival::test
