/*
 * Follows one door through opening and closing on the server and on a client that did not use it.
 * The open flag, the text, the angle and the collider must agree in both worlds after time has
 * passed, and the same interaction on a client's copy must leave the server's door as it was.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "tests/game/stations/construction_fixture.h"

namespace survival {
namespace {

TEST(Door, InteractingTogglesItForEveryoneAndItsColliderSwingsEverywhere) {
    test::ConstructionWorlds f;
    GameObject* doorway = f.server->Registry<SpawnableTemplates>().Instantiate(
        *f.server, "Doorway", {0, 0, 2}, quat::identity);
    ASSERT_NE(doorway, nullptr);
    ASSERT_TRUE(f.serverNet->Spawn(*doorway));
    f.Step(2);
    Door* door = doorway->GetComponentInChildren<Door>();
    ASSERT_NE(door, nullptr);
    // The door is a child without a NetworkIdentity of its own, so the client's door is reached
    // through the structure at the root.
    const Structure* copy = f.CopyOn<Structure>(1, *doorway->GetComponent<Structure>());
    ASSERT_NE(copy, nullptr);
    Door* seen = copy->GetComponentInChildren<Door>();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(door->GetInteractionText(), "Open door");
    EXPECT_EQ(seen->GetInteractionText(), "Open door");

    // The closed door fills the opening on the server.
    std::array<Collider*, 4> found{};
    // Probes the middle of the opening, clear of the post, which ends at x = -0.75, and of the
    // ground. Only the door can be hit there.
    auto blocked = [&](World& world) {
        return PhysicsWorld::Of(world).OverlapBox({0, 1, 2}, {0.3f, 0.3f, 0.3f}, found) > 0;
    };
    EXPECT_TRUE(blocked(*f.server));

    door->OnInteractServer(*f.builder);
    // One second is enough for the full swing to 90 degrees as well as for the client to hear of
    // it.
    f.Advance(1);
    for (Door* d : {door, seen}) {
        EXPECT_TRUE(d->open.get());
        EXPECT_EQ(d->GetInteractionText(), "Close door");
        EXPECT_FLOAT_EQ(d->angle(), 90);
        EXPECT_TRUE(d->GetComponent<Animator>()->GetBool("Open"));
    }
    EXPECT_FALSE(blocked(*f.server));
    EXPECT_FALSE(blocked(*f.clients[1]));

    // Called directly on the client's object, so no command is sent; the wait would give a wrong
    // change time to show.
    seen->OnInteractServer(*f.builder);  // a client cannot decide it
    f.Advance(0.5);
    EXPECT_TRUE(door->open.get());
    door->OnInteractServer(*f.builder);
    f.Advance(1);
    EXPECT_FALSE(seen->open.get());
    EXPECT_FLOAT_EQ(seen->angle(), 0);
    EXPECT_TRUE(blocked(*f.clients[1]));
}

}  // namespace
}  // namespace survival
