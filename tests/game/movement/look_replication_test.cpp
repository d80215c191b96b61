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
#include "engine/presentation/camera.h"
#include "engine/presentation/register_presentation_components.h"
#include "game/player/player_look.h"
#include "game/player/register_movement_components.h"
#include "tests/game/movement/networked_worlds.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// Both templates are parsed against the component registry held by the Content, so the three
// registrations have to happen before the registry is moved into it. The templates differ only in
// their name and in SlowLooker's syncInterval of 0.1.
std::shared_ptr<Content> LookContent() {
    ComponentRegistry registry;
    RegisterNetComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterMovementComponents(registry);
    auto looks = std::make_shared<Content>(std::move(registry));
    looks->templates().Add(ObjectTemplate::Parse(
        Json::parse(R"({"name": "Looker", "components": [{"type": "NetworkIdentity"},
            {"type": "PlayerLook"}], "children": [{"name": "Head", "position": [0, 1.6, 0]},
            {"name": "Camera", "components": [{"type": "Camera"}]}]})"),
        "look_test.json", looks->components(), looks->layers()));
    looks->templates().Add(ObjectTemplate::Parse(
        Json::parse(R"({"name": "SlowLooker", "components": [{"type": "NetworkIdentity"},
            {"type": "PlayerLook", "syncInterval": 0.1}], "children": [{"name": "Head",
            "position": [0, 1.6, 0]}, {"name": "Camera", "components": [{"type": "Camera"}]}]})"),
        "look_test.json", looks->components(), looks->layers()));
    return looks;
}

// serverLook is the server's own instance, and CopyOn finds the matching component in a client's
// world. Client 0 owns the player and client 1 only watches it.
class LookReplication : public ::testing::Test, protected test::NetworkedWorlds {
  protected:
    LookReplication() : NetworkedWorlds(LookContent()) {}
    // SetUp calls this after construction has finished, so a derived fixture's override is the one
    // chosen. A call from the constructor would still get this base version.
    virtual const char* TemplateName() const { return "Looker"; }
    // The five steps give the spawn time to reach both clients, so CopyOn must not be used before
    // them. If the spawn fails, the fatal assertion ends SetUp and gtest skips the test body.
    void SetUp() override {
        GameObject* object = SpawnPlayerObject(TemplateName());
        ASSERT_NE(object, nullptr);
        serverLook = object->GetComponent<PlayerLook>();
        Step(5);
    }
    // The result is null when that client has no copy, which is why the tests assert on it before
    // use.
    PlayerLook* CopyOn(std::size_t index) {
        return PlayerWorlds::CopyOn<PlayerLook>(index, *serverLook);
    }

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
    // The change has two legs to travel, from the owner to the server and from there to the other
    // client.
    Step(10);
    const Vec3 expected = math::Euler(0, 30, 0) * vec3::forward;
    // Between unit vectors a distance of 1e-4 is an angle of about 0.006 degrees, so a turn that
    // arrived only in part would fail.
    EXPECT_NEAR(glm::distance(serverLook->syncedLookDirectionFar.get(), expected), 0, 1e-4f);
    EXPECT_TRUE(serverLook->syncedIsFreeLooking.get());
    EXPECT_NEAR(glm::distance(other->lookDirectionFar(), expected), 0, 1e-4f);
    EXPECT_TRUE(other->IsFreeLooking());
    EXPECT_NEAR(glm::distance(other->firstPersonParent()->forward(), expected), 0, 1e-4f)
        << "the other client's copy turns its head to the replicated direction";
}

class SlowLookReplication : public LookReplication {
  protected:
    const char* TemplateName() const override { return "SlowLooker"; }
};

// With a replication interval the owner's turning reaches the others in steps of that interval,
// and where it stopped reaches them in the end.
TEST_F(SlowLookReplication, ATurnEveryFrameIsPassedOnEveryIntervalAndItsEndArrives) {
    PlayerLook* owner = CopyOn(0);
    PlayerLook* other = CopyOn(1);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(other, nullptr);
    int serverChanges = 0, otherChanges = 0;
    // Starting from the current values keeps whatever the spawn replicated out of the counts.
    Vec3 onServer = serverLook->syncedLookDirectionFar.get(), seen = other->lookDirectionFar();
    // Fifty steps of 0.02 s make the second, and 0.1 s is five of them, so about ten changes are
    // expected, each worth some 5 degrees. The limits of 9 and 11 allow for where the interval
    // starts.
    for (int frame = 0; frame < 50; ++frame) {  // one second
        owner->transform().Rotate(vec3::up, 1, Space::Self);
        Step(1);
        if (serverLook->syncedLookDirectionFar.get() != onServer) ++serverChanges;
        if (other->lookDirectionFar() != seen) ++otherChanges;
        onServer = serverLook->syncedLookDirectionFar.get();
        seen = other->lookDirectionFar();
    }
    EXPECT_GE(serverChanges, 9);
    EXPECT_LE(serverChanges, 11) << "about ten sends a second, not fifty";
    EXPECT_GE(otherChanges, 9);
    EXPECT_LE(otherChanges, 11);
    // These 0.3 s cover three intervals without any turning. A direction held back when the loop
    // ended must still go out, although no newer change follows it.
    Step(15);
    const Vec3 expected = owner->lookDirectionFar();
    EXPECT_NEAR(glm::distance(serverLook->syncedLookDirectionFar.get(), expected), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(other->lookDirectionFar(), expected), 0, 1e-4f)
        << "the last turn reaches the other client";
}

}  // namespace
}  // namespace survival
