/*
 * Builds the content and the worlds that the placement and door tests share. ConstructionContent
 * registers the component types, parses the templates and then makes the item definitions from the
 * finished template set. ConstructionWorlds passes that content to PlayerWorlds, lays ground in
 * the server's world and in each client's, and spawns the builder. A test then either hands a
 * WallItem straight to PlayerConstruction, or calls HoldWallKits first to go through the hotbar as
 * a player would.
 */
#pragma once
// A builder on flat ground in a server world with two remote clients, and structure
// templates to place: a wall and a doorway with its door.

#include <string>

#include "engine/presentation/register_presentation_components.h"
#include "game/items/item_definitions.h"
#include "game/items/register_item_components.h"
#include "game/items/structure_item.h"
#include "game/player/player_hotbar.h"
#include "game/stations/door.h"
#include "game/stations/player_construction.h"
#include "game/stations/register_station_components.h"
#include "game/stations/structure.h"
#include "tests/game/player/player_fixture.h"

namespace survival::test {

// Appends to the "components" array of the hero template, so the builder keeps whatever the hero
// has. The result goes back to text because ConstructionContent parses its templates from strings.
inline std::string BuilderTemplate() {
    Json hero = Json::parse(HeroTemplate());
    hero["components"].push_back({{"type", "PlayerConstruction"}});
    hero["components"].push_back({{"type", "PlayerHotbar"}, {"size", 3}});
    return hero.dump();
}

/// Walls of the test content: two cells per unit, placed 3 units from the head.
inline StructureItem WallItem(int rotations = 1) {
    StructureItem item;
    item.structureTemplate = "Wall";
    item.previewDistance = 3;
    item.gridResolution = 2;
    // Fills the list with default entries first, so the loop only has to set the angle. Three
    // rotations come out as 0, 90 and 180 degrees about y; the default of one gives a single
    // unturned entry.
    item.availableRotations.assign(static_cast<std::size_t>(rotations), CustomRotation{});
    for (int i = 0; i < rotations; ++i)
        item.availableRotations[static_cast<std::size_t>(i)].rotation = {0, 90.0f * i, 0};
    return item;
}

/// "WallKit" in the hotbar places walls with three rotations.
inline std::shared_ptr<Content> ConstructionContent() {
    // The component types have to be registered before the registry is moved into the content,
    // because ObjectTemplate::Parse below reads them from content->components().
    ComponentRegistry registry = PlayerTestRegistry();
    RegisterStationComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterItemComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    // Ground is 1 thick and centred at y = -0.5, so its top lies at y = 0. Wall is 2 high and
    // centred at y = 1, which puts its origin at its foot. The door's origin is at x = -0.75 and
    // its box is centred 0.75 further on, so closed it spans -0.75 to 0.75, and it turns about the
    // edge next to the post.
    const std::pair<std::string, std::string> templates[] = {
        {"Builder", BuilderTemplate()},
        {"Ground", R"({"components": [{"type": "BoxCollider", "size": [40, 1, 40],
            "center": [0, -0.5, 0]}]})"},
        {"Blocker", R"({"components": [{"type": "BoxCollider", "size": [1, 0.3, 0.1]}]})"},
        {"Wall", R"({"tag": "Structure", "components": [{"type": "NetworkIdentity"},
            {"type": "Structure"}, {"type": "Health", "baseHealth": 50},
            {"type": "BoxCollider", "size": [2, 2, 0.2], "center": [0, 1, 0]},
            {"type": "MeshRenderer", "shape": "box", "size": [2, 2, 0.2], "center": [0, 1, 0]}]})"},
        {"Doorway", R"({"tag": "Structure", "components": [{"type": "NetworkIdentity"},
            {"type": "Structure"}, {"type": "Health"}], "children": [
            {"name": "Post", "position": [-1, 0, 0], "components": [
                {"type": "BoxCollider", "size": [0.5, 2.5, 0.2], "center": [0, 1.25, 0]},
                {"type": "MeshRenderer", "size": [0.5, 2.5, 0.2], "center": [0, 1.25, 0]}]},
            {"name": "Door", "position": [-0.75, 0, 0], "components": [
                {"type": "Door"}, {"type": "Animator"},
                {"type": "BoxCollider", "size": [1.5, 2.2, 0.1], "center": [0.75, 1.1, 0]},
                {"type": "MeshRenderer", "size": [1.5, 2.2, 0.1], "center": [0.75, 1.1, 0]}]}]})"}};
    for (const auto& [name, json] : templates) {
        Json parsed = Json::parse(json);
        // The key in the table becomes the template's name, the one that Find("Ground") and
        // structureTemplate = "Wall" refer to.
        parsed["name"] = name;
        content->templates().Add(ObjectTemplate::Parse(parsed, name + ".json",
                                                       content->components(), content->layers()));
    }
    // The real wooden wall and what it leaves behind.
    for (const char* file : {"structures/WoodenWall.json", "drops/WoodDrop.json"}) {
        const auto path = ContentDir() / "templates" / file;
        content->templates().Add(ObjectTemplate::Parse(ReadJsonFile(path), path.string(),
                                                       content->components(), content->layers()));
    }
    // The kit is a WallItem with three rotations, so the rotation tests can step through 0, 1 and
    // 2 and see the index wrap.
    auto kit = std::make_shared<StructureItem>(WallItem(3));
    kit->assetName = "WallKit";
    kit->maxStack = 10;
    kit->maxDurability = 0;
    // Comes last because Build is given the template set, which has to contain the kit's "Wall" by
    // then.
    content->Set<ItemDefinitions>(ItemDefinitions::Build({kit}, &content->templates()));
    return content;
}

// The server's world, two clients and a builder who belongs to client 0. Client 1 is there to show
// what somebody else sees.
class ConstructionWorlds : public PlayerWorlds {
  public:
    ConstructionWorlds() : PlayerWorlds(2, false, ConstructionContent()) {
        // Ground everywhere: clients test the preview against their own worlds.
        Place("Ground", {0, 0, 0});
        // Ground has no NetworkIdentity, so placing it on the server does not bring it to the
        // clients; each one gets its own instance.
        for (auto& client : clients)
            Instantiate(*client, *content_->templates().Find("Ground"), &content_->templates(),
                        {0, 0, 0}, quat::identity);
        builder = &SpawnPlayer("Builder", 0, {0, 0, 0}, "Builder");
        construction = builder->GetComponent<PlayerConstruction>();
    }

    /// Puts `amount` wall kits into hotbar slot 0 and selects it.
    void HoldWallKits(int amount) {
        // Writes to the server's hotbar. Slots are added up to three so that slot 0 can be set and
        // a test can later select the empty slot 1. Calling it again replaces the stack in slot 0
        // and does not add to it. The two steps at the end let the clients receive the slots and
        // the selection.
        PlayerHotbar& hotbar = *builder->hotbar();
        const auto* kit = ItemDefinitionsOf(*server).Find("WallKit");
        while (hotbar.slots.size() < 3)
            hotbar.slots.Add(ItemSlot{});
        hotbar.slots.Set(0, ItemSlot{Item(*kit), amount});
        hotbar.selection = 0;
        Step(2);
    }

    // The point that aiming starts from: (0, 1.5, 0) while the builder stands at the origin.
    Vec3 head() const { return builder->look()->lookOrigin(); }
    // Counts on the server; what a client has must be looked up in that client's world.
    int StructureCount() const {
        return static_cast<int>(server->Registry<StructureRegistry>().structures.size());
    }

    // Both pointers refer to objects in the server's world and stay null until the constructor
    // body has run. For a client's version of them use CopyOn.
    Player* builder = nullptr;
    PlayerConstruction* construction = nullptr;
};

}  // namespace survival::test
