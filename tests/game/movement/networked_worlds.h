#pragma once
// A server and its clients in one process over the in-memory transport, on one manual clock,
// for tests of what a player replicates; and the plain moving player those tests spawn.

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
            {"type": "NetworkIdentity"}, {"type": "Combat"}, {"type": "Health"},
            {"type": "CapsuleCollider", "center": [0, 1, 0]},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "CharacterControllerVelt", "center": [0, 1.08, 0]},
            {"type": "PlayerMovement"}]})"),
                              "mover.json", content->components(), content->layers()));
    return content;
}

class NetworkedWorlds {
  protected:
    static constexpr float kFrame = 0.02f;

    /// A server and `clientCount` ready clients of `worldContent` (call it under
    /// ASSERT_NO_FATAL_FAILURE).
    void StartWorlds(std::shared_ptr<Content> worldContent, int clientCount = 2) {
        content = std::move(worldContent);
        clock = std::make_shared<ManualClock>();
        network = std::make_shared<MemoryNetwork>(clock);
        server = NewWorld();
        serverNet = &server->AddSystem<NetworkServer>(*server);
        ASSERT_TRUE(serverNet->Start(network->Listen("server")));
        for (int i = 0; i < clientCount; ++i) {
            clients.push_back(NewWorld());
            auto& net = clients.back()->AddSystem<NetworkClient>(*clients.back());
            net.onConnected.AddListener([&net] { net.Ready(); });
            ASSERT_TRUE(net.Connect(network->Connect("server")));
            clientNets.push_back(&net);
        }
        Step(5);
    }
    std::unique_ptr<TestWorld> NewWorld() {
        auto world = std::make_unique<TestWorld>(content);
        world->SetClock(clock);
        auto& templates = world->Registry<SpawnableTemplates>();
        for (const auto& name : content->templates().names())
            EXPECT_TRUE(templates.Register(name, content->templates()));
        return world;
    }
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
    /// The copy of the spawned object `netId` on client `index`, by its component T.
    template <class T>
    T* CopyOn(std::size_t index, uint32_t netId) const {
        NetworkIdentity* identity = clientNets[index]->FindSpawned(netId);
        return identity ? identity->gameObject().GetComponent<T>() : nullptr;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(kFrame);
            server->Tick(kFrame);
            for (auto& c : clients)
                c->Tick(kFrame);
        }
    }

    std::shared_ptr<Content> content;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<MemoryNetwork> network;
    std::unique_ptr<TestWorld> server;
    NetworkServer* serverNet = nullptr;
    std::vector<std::unique_ptr<TestWorld>> clients;
    std::vector<NetworkClient*> clientNets;
};

}  // namespace survival::test
