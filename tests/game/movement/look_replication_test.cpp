// The look between a server and two clients over the in-memory transport: the owner's look
// direction and free-look flag reach the other client, whose copy's head turns to it.

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/register_net_components.h"
#include "engine/net/spawnable_templates.h"
#include "engine/render/camera.h"
#include "engine/render/register_render_components.h"
#include "game/player/player_look.h"
#include "game/player/register_movement_components.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

class LookReplication : public ::testing::Test {
  protected:
    void SetUp() override {
        ComponentRegistry registry;
        RegisterNetComponents(registry);
        RegisterRenderComponents(registry);
        RegisterMovementComponents(registry);
        content = std::make_shared<Content>(std::move(registry));
        content->templates().Add(ObjectTemplate::Parse(
            Json::parse(R"({"name": "Looker", "components": [{"type": "NetworkIdentity"},
                {"type": "PlayerLook"}], "children": [{"name": "Head", "position": [0, 1.6, 0]},
                {"name": "Camera", "components": [{"type": "Camera"}]}]})"),
            "look_test.json", content->components(), content->layers()));
        clock = std::make_shared<ManualClock>();
        network = std::make_shared<MemoryNetwork>(clock);
        server = NewWorld();
        serverNet = &server->AddSystem<NetworkServer>(*server);
        ASSERT_TRUE(serverNet->Start(network->Listen("server")));
        for (int i = 0; i < 2; ++i) {
            clients.push_back(NewWorld());
            auto& net = clients.back()->AddSystem<NetworkClient>(*clients.back());
            net.onConnected.AddListener([&net] { net.Ready(); });
            ASSERT_TRUE(net.Connect(network->Connect("server")));
            clientNets.push_back(&net);
        }
        Step(5);
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, "Looker", {0, 0, 0}, quat::identity);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(serverNet->SpawnPlayer(*object, *serverNet->FindConnection(1)));
        serverLook = object->GetComponent<PlayerLook>();
        Step(5);
    }
    std::unique_ptr<test::TestWorld> NewWorld() {
        auto world = std::make_unique<test::TestWorld>(content);
        world->SetClock(clock);
        auto& templates = world->Registry<SpawnableTemplates>();
        for (const auto& name : content->templates().names())
            EXPECT_TRUE(templates.Register(name, content->templates()));
        return world;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(0.02);
            server->Tick(0.02f);
            for (auto& c : clients)
                c->Tick(0.02f);
        }
    }
    PlayerLook* CopyOn(std::size_t index) {
        NetworkIdentity* identity = clientNets[index]->FindSpawned(serverLook->netId());
        return identity ? identity->gameObject().GetComponent<PlayerLook>() : nullptr;
    }

    std::shared_ptr<Content> content;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<MemoryNetwork> network;
    std::unique_ptr<test::TestWorld> server;
    NetworkServer* serverNet = nullptr;
    std::vector<std::unique_ptr<test::TestWorld>> clients;
    std::vector<NetworkClient*> clientNets;
    PlayerLook* serverLook = nullptr;
};

TEST_F(LookReplication, OthersSeeTheOwnersLookAndFreeLook) {
    PlayerLook* owner = CopyOn(0);
    PlayerLook* other = CopyOn(1);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(owner->isLocal());
    ASSERT_FALSE(other->isLocal());
    EXPECT_TRUE(owner->camera()->enabled()) << "the owner's camera draws";
    EXPECT_FALSE(other->camera()->enabled()) << "another player's camera stays off";

    // The owner looks 30 degrees to the right and free looks.
    owner->transform().Rotate(vec3::up, 30, Space::Self);
    owner->InitializeFreeLook();
    Step(10);
    const Vec3 expected = math::Euler(0, 30, 0) * vec3::forward;
    EXPECT_NEAR(glm::distance(serverLook->syncedLookDirectionFar.get(), expected), 0, 1e-4f);
    EXPECT_TRUE(serverLook->syncedIsFreeLooking.get());
    EXPECT_NEAR(glm::distance(other->lookDirectionFar(), expected), 0, 1e-4f);
    EXPECT_TRUE(other->IsFreeLooking());
    EXPECT_NEAR(glm::distance(other->firstPersonParent()->forward(), expected), 0, 1e-4f)
        << "the other client's copy turns its head to the replicated direction";
}

}  // namespace
}  // namespace survival
