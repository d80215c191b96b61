#pragma once
// A server world (no transport) whose objects are spawned, so that server-only behaviour runs;
// templates are given as JSON.

#include <memory>
#include <string>

#include "engine/core/content.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "game/survival/combat.h"
#include "game/survival/death_behaviours.h"
#include "game/survival/energies.h"
#include "game/survival/entity.h"
#include "tests/support/test_world.h"

namespace survival::test {

inline ComponentRegistry SurvivalRegistry() {
    ComponentRegistry registry;
    registry.Register<NetworkIdentity>("NetworkIdentity");
    RegisterPhysicsComponents(registry);
    RegisterSurvivalComponents(registry);
    return registry;
}

/// Content with the given templates (name -> JSON text).
inline std::shared_ptr<Content> ContentWith(
    const std::vector<std::pair<std::string, std::string>>& templates,
    ComponentRegistry registry = SurvivalRegistry()) {
    auto content = std::make_shared<Content>(std::move(registry));
    for (const auto& [name, json] : templates) {
        Json parsed = Json::parse(json);
        parsed["name"] = name;
        content->templates().Add(ObjectTemplate::Parse(parsed, name + ".json",
                                                       content->components(), content->layers()));
    }
    return content;
}

class ServerWorld {
  public:
    /// Starts the server without a transport, or with `transport` when given.
    explicit ServerWorld(std::shared_ptr<const Content> content,
                         std::unique_ptr<ServerTransport> transport = nullptr)
        : world(std::move(content)), server(world.AddSystem<NetworkServer>(world)) {
        PhysicsWorld::Of(world);
        for (const auto& name : world.content()->templates().names())
            world.Registry<SpawnableTemplates>().Register(name, world.content()->templates());
        if (!transport)
            server.StartLocalOnly();
        else if (!server.Start(std::move(transport)))
            throw std::runtime_error("server did not start");
    }
    /// Makes and spawns an object of a template.
    GameObject& Spawn(const std::string& name, Vec3 position = {}, Quat rotation = quat::identity) {
        GameObject* object =
            world.Registry<SpawnableTemplates>().Instantiate(world, name, position, rotation);
        if (!object || !server.Spawn(*object)) throw std::runtime_error("cannot spawn " + name);
        return *object;
    }

    TestWorld world;
    NetworkServer& server;
};

}  // namespace survival::test
