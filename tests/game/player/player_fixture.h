#pragma once
// Player objects in small networked worlds on one manual clock: a server with remote clients
// over the in-memory transport, or a host (server and its own client in one world).

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/register_anim_components.h"
#include "engine/audio/register_audio_components.h"
#include "engine/core/content.h"
#include "engine/core/object_template.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/register_net_components.h"
#include "engine/net/spawnable_templates.h"
#include "engine/net/start_positions.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "game/player/interactable.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/survival/death_behaviours.h"
#include "game/survival/energies.h"
#include "tests/support/test_world.h"

namespace survival::test {

/// A look that stands at the object's position raised by `eyeHeight` and looks along
/// `direction` (set by the test).
class TestLook : public Component, public ILookSource {
  public:
    float eyeHeight = 1.5f;
    Vec3 direction{0, 0, 1};
    template <class V>
    void Fields(V& v) {
        v("eyeHeight", eyeHeight);
    }
    Vec3 lookOrigin() const override { return transform().position() + Vec3(0, eyeHeight, 0); }
    Vec3 lookDirectionRaycasted() const override { return direction; }
    Vec3 lookPositionRaycasted() const override { return lookOrigin() + direction * 2.0f; }
    LayerMask raycastLayers() const override {
        return LayerMask{~LayerMask::Of(kIgnoreRaycastLayer).value};
    }
};

/// An interactable that counts what reached it.
class TestDoor : public Component, public Interactable {
  public:
    std::string text = "Open door";
    int clientUses = 0;
    int serverUses = 0;
    template <class V>
    void Fields(V& v) {
        v("text", text);
    }
    std::string GetInteractionText() override { return text; }
    void OnInteractClient(Player&) override { ++clientUses; }
    void OnInteractServer(Player&) override { ++serverUses; }
};

inline ComponentRegistry PlayerTestRegistry() {
    ComponentRegistry registry;
    RegisterNetComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    RegisterSurvivalComponents(registry);
    RegisterPlayerComponents(registry);
    registry.Register<TestLook>("TestLook");
    registry.Register<TestDoor>("TestDoor");
    return registry;
}

/// The parts of a player class that this module builds on: health with the respawn wired in.
inline std::string HeroTemplate(int baseHealth = 100) {
    return R"({"tag": "Player", "components": [
        {"type": "NetworkIdentity"}, {"type": "Player"}, {"type": "Combat"},
        {"type": "Health", "baseHealth": )" +
           std::to_string(baseHealth) + R"(, "onEmpty": ["PlayerRespawning.OnDeath"]},
        {"type": "Hydration"}, {"type": "Nutrition"}, {"type": "Endurance"},
        {"type": "PlayerRespawning", "onRespawn": ["PlayerRespawning.OnRespawn"]},
        {"type": "PlayerInteraction"}, {"type": "TestLook"},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2},
        {"type": "Animator"}, {"type": "PlayerHeartbeat", "audioSourcePath": "Heartbeat"}],
        "children": [{"name": "Heartbeat", "components": [{"type": "AudioSource", "loop": true}]}]})";
}

/// Adds templates given as (name, JSON) to `content`.
inline void AddTemplates(Content& content,
                         const std::vector<std::pair<std::string, std::string>>& templates) {
    for (const auto& [name, json] : templates) {
        Json parsed = Json::parse(json);
        parsed["name"] = name;
        content.templates().Add(
            ObjectTemplate::Parse(parsed, name + ".json", content.components(), content.layers()));
    }
}

inline std::shared_ptr<Content> PlayerTestContent(
    std::vector<std::pair<std::string, std::string>> extra = {}) {
    auto content = std::make_shared<Content>(PlayerTestRegistry());
    extra.insert(extra.begin(), {{"Hero", HeroTemplate()}, {"Tank", HeroTemplate(150)}});
    AddTemplates(*content, extra);
    return content;
}

/// One server world and client worlds; with `host` the server world also has its own client.
class PlayerWorlds {
  public:
    explicit PlayerWorlds(int remoteClients, bool host = false,
                          std::shared_ptr<Content> content = PlayerTestContent())
        : content_(std::move(content)) {
        clock = std::make_shared<ManualClock>();
        network = std::make_shared<MemoryNetwork>(clock);
        server = NewWorld();
        serverNet = &server->AddSystem<NetworkServer>(*server);
        EXPECT_TRUE(serverNet->Start(network->Listen("server")));
        if (host) {
            auto& own = server->AddSystem<NetworkClient>(*server);
            own.onConnected.AddListener([&own] { own.Ready(); });
            EXPECT_TRUE(own.ConnectHost(*serverNet));
        }
        for (int i = 0; i < remoteClients; ++i) {
            clients.push_back(NewWorld());
            auto& client = clients.back()->AddSystem<NetworkClient>(*clients.back());
            client.onConnected.AddListener([&client] { client.Ready(); });
            EXPECT_TRUE(client.Connect(network->Connect("server")));
            clientNets.push_back(&client);
        }
        Step(5);
    }

    std::unique_ptr<TestWorld> NewWorld() {
        auto world = std::make_unique<TestWorld>(content_);
        world->SetClock(clock);
        PhysicsWorld::Of(*world);
        for (const auto& name : content_->templates().names())
            EXPECT_TRUE(
                world->Registry<SpawnableTemplates>().Register(name, content_->templates()));
        return world;
    }

    /// Runs frames on every world, the server first; input of each world begins its frame.
    void Step(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(dt);
            Input::Of(*server).BeginFrame(dt);
            server->Tick(dt);
            for (auto& client : clients) {
                Input::Of(*client).BeginFrame(dt);
                client->Tick(dt);
            }
        }
    }
    void Advance(double seconds, float dt = 0.02f) {
        Step(static_cast<int>(std::llround(seconds / dt)), dt);
    }

    /// A player of `templateName` named `name`, spawned as the player of `owner` (a remote
    /// client's index, or -1 for the host's own client, or -2 for no owner).
    Player& SpawnPlayer(const std::string& name, int owner, Vec3 position = {0, 0, 0},
                        const std::string& templateName = "Hero") {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, templateName, position, quat::identity);
        EXPECT_NE(object, nullptr);
        object->SetName(name);
        object->GetComponent<Player>()->className = templateName;
        NetworkConnection* connection =
            owner == -1  ? serverNet->localConnection()
            : owner >= 0 ? serverNet->FindConnection(static_cast<ConnectionId>(owner + 1))
                         : nullptr;
        if (connection)
            EXPECT_TRUE(serverNet->SpawnPlayer(*object, *connection));
        else
            EXPECT_TRUE(serverNet->Spawn(*object));
        Step(2);
        return *object->GetComponent<Player>();
    }

    /// Client `index`'s copy of a server object's component, or nullptr.
    template <class T>
    T* CopyOn(std::size_t index, const Component& onServer) const {
        const uint32_t netId = onServer.gameObject().GetComponent<NetworkIdentity>()->netId();
        NetworkIdentity* identity = clientNets[index]->FindSpawned(netId);
        return identity ? identity->gameObject().GetComponent<T>() : nullptr;
    }

    /// A plain object of a template in the server world (doors, start positions).
    GameObject& Place(const std::string& templateName, Vec3 position) {
        return Instantiate(*server, *content_->templates().Find(templateName),
                           &content_->templates(), position, quat::identity);
    }

    std::shared_ptr<Content> content_;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<MemoryNetwork> network;
    std::unique_ptr<TestWorld> server;
    NetworkServer* serverNet = nullptr;
    std::vector<std::unique_ptr<TestWorld>> clients;
    std::vector<NetworkClient*> clientNets;
};

}  // namespace survival::test
