#include <gtest/gtest.h>

#include "engine/presentation/mesh_renderer.h"
#include "game/player/first_person_clipping.h"
#include "game/player/player_look.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// The renderers are found once and then kept: a part that comes later, a weapon taken out of
// the mount and a return to third person must still show as they should.
TEST(FirstPersonClipping, HidesTheBodyButNotTheHeldWeaponAsThePartsChange) {
    test::TestWorld world;
    GameObject& player = world.CreateObject("player");
    auto& look = player.AddComponent<PlayerLook>();
    look.distance = 0;
    auto& clipping = player.AddComponent<FirstPersonClipping>();
    clipping.hideRenderers = {"Body"};
    clipping.weaponMount = "Body/Hand";
    GameObject& body = world.CreateObject("Body", &player.transform());
    auto& torso = body.AddComponent<MeshRenderer>();
    GameObject& hand = world.CreateObject("Hand", &body.transform());
    GameObject& sword = world.CreateObject("Sword", &hand.transform());
    auto& blade = sword.AddComponent<MeshRenderer>();
    world.Tick(0.02f);
    EXPECT_TRUE(torso.shadowsOnly) << "the body is hidden in first person";
    EXPECT_FALSE(blade.shadowsOnly) << "what the hand holds stays in view";

    auto& legs = world.CreateObject("Legs", &body.transform()).AddComponent<MeshRenderer>();
    world.Tick(0.02f);
    EXPECT_TRUE(legs.shadowsOnly) << "a part that came later is hidden too";

    sword.transform().SetParent(&body.transform());
    world.Tick(0.02f);
    EXPECT_TRUE(blade.shadowsOnly) << "a weapon out of the hand is part of the body";

    look.distance = 2;
    world.Tick(0.02f);
    EXPECT_FALSE(torso.shadowsOnly || legs.shadowsOnly || blade.shadowsOnly)
        << "everything shows in third person";
}

}  // namespace
}  // namespace survival
