/*
 * Sets up a world whose database component keeps its file in a temporary folder, with class
 * templates parsed from generated JSON unless the caller supplies content. The constructor doesn't
 * open the database, so tests call Connect themselves.
 */
#pragma once
// A world with a connected database in a temporary folder and a player class template.

#include <memory>

#include "engine/app/application.h"
#include "engine/core/content.h"
#include "engine/net/network_identity.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/survival/death_behaviours.h"
#include "game/survival/energies.h"
#include "tests/support/test_world.h"

namespace survival::test {

/// The components of a player class: the record, its five energies and its combat.
inline Json PlayerComponents() {
    Json components =
        Json::array({{{"type", "NetworkIdentity"}}, {{"type", "Player"}}, {{"type", "Combat"}}});
    for (const char* energy : {"Health", "Hydration", "Nutrition", "Temperature", "Endurance"})
        components.push_back({{"type", energy}, {"spawnFull", false}});
    return components;
}

// Covers the types PlayerComponents names, since its JSON is parsed against this registry.
inline ComponentRegistry PlayerRegistry() {
    ComponentRegistry registry;
    registry.Register<NetworkIdentity>("NetworkIdentity");
    RegisterSurvivalComponents(registry);
    RegisterPlayerComponents(registry);
    return registry;
}

inline std::shared_ptr<Content> PlayerClassContent(const std::vector<std::string>& classes = {
                                                       "Warrior"}) {
    auto content = std::make_shared<Content>(PlayerRegistry());
    for (const auto& name : classes)
        content->templates().Add(
            ObjectTemplate::Parse(Json{{"name", name}, {"components", PlayerComponents()}},
                                  name + ".json", content->components(), content->layers()));
    return content;
}

class DatabaseFixture {
  public:
    explicit DatabaseFixture(std::shared_ptr<const Content> content = PlayerClassContent())
        : world(std::move(content)) {
        // The folder has to be set before Connect so that the database file is created there.
        world.Registry<app::Application>().dataFolder = folder.path();
        database = &world.CreateObject("Database").AddComponent<Database>();
        database->passwordIterations = 10;  // keeps tests quick
    }

    // Returns every template in the content, not only player classes. The pointers belong to the
    // content.
    std::vector<const ObjectTemplate*> classes() const {
        std::vector<const ObjectTemplate*> found;
        for (const auto& name : world.content()->templates().names())
            found.push_back(world.content()->templates().Find(name));
        return found;
    }

    /// A new character object (not saved).
    GameObject& MakeCharacter(const std::string& name, const std::string& account,
                              Vec3 position = {}, float yaw = 0,
                              const std::string& className = "Warrior") {
        // The class must exist in the content, because the result is dereferenced. Name, account
        // and class are set before the creation defaults run.
        const ObjectTemplate* t = world.content()->templates().Find(className);
        GameObject& object =
            Instantiate(world, *t, &world.content()->templates(), position, math::Euler(0, yaw, 0));
        object.SetName(name);
        auto* player = object.GetComponent<Player>();
        player->account = account;
        player->className = className;
        InitializeNewCharacter(object);
        return object;
    }

    std::filesystem::path file() const { return folder.path() / "Database.sqlite"; }

    // Members are destroyed in reverse order, so the world and its database go before the folder
    // they write to.
    TempDir folder;
    TestWorld world;
    // The world's object owns the component; this is only a pointer to it.
    Database* database = nullptr;
};

}  // namespace survival::test
