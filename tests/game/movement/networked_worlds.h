#pragma once
// The networked worlds of the movement tests and the plain moving player they spawn.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/register_net_components.h"
#include "engine/net/spawnable_templates.h"
#include "engine/physics/physics_components.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/register_movement_components.h"
#include "game/survival/death_behaviours.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/test_world.h"

namespace survival::test {

/// Content with "Mover": a networked capsule player with health, combat and movement.
inline std::shared_ptr<Content> MoverContent() {
    ComponentRegistry registry;
    RegisterNetComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterControllerComponents(registry);
    RegisterSurvivalComponents(registry);
    RegisterMovementComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    content->templates().Add(
        ObjectTemplate::Parse(Json::parse(R"({"name": "Mover", "tag": "Player", "components": [
            {"type": "NetworkIdentity"}, {"type": "Combat"}, {"type": "Health"}, {"type": "Endurance"},
            {"type": "CapsuleCollider", "center": [0, 1, 0]},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "CharacterControllerVelt", "center": [0, 1.08, 0]},
            {"type": "PlayerMovement"}]})"),
                              "mover.json", content->components(), content->layers()));
    return content;
}

/// The player worlds of the player tests, with client 0 owning objects that are not Players.
class NetworkedWorlds : public PlayerWorlds {
  public:
    explicit NetworkedWorlds(std::shared_ptr<Content> content, int remoteClients = 2)
        : PlayerWorlds(remoteClients, false, std::move(content)) {}

    /// A server object of `templateName` made the player of `connection` (client 0's when
    /// null); nullptr (a failure) when that does not work.
    GameObject* SpawnPlayerObject(const std::string& templateName,
                                  NetworkConnection* connection = nullptr) {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, templateName, {0, 0, 0}, quat::identity);
        EXPECT_NE(object, nullptr);
        if (!object) return nullptr;
        const bool spawned = serverNet->SpawnPlayer(
            *object, connection ? *connection : *serverNet->FindConnection(1));
        EXPECT_TRUE(spawned);
        return spawned ? object : nullptr;
    }
};

}  // namespace survival::test
