/*
 * Checks how a start position is chosen among three spots 10 m apart, and how a character standing
 * inside another is moved to a free one. Players are placed by hand near the spots, and since the
 * spots differ in x alone, that coordinate tells which one was picked.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/net/start_positions.h"
#include "game/player/free_start_position.h"
#include "tests/game/controller/controller_scene.h"

namespace survival::test {
namespace {

struct Spots {
    ControllerScene scene;
    Spots() {
        scene.Ground();
        for (const float x : {0.0f, 10.0f, 20.0f}) {
            GameObject& spot = scene.world.CreateObject("Start");
            spot.transform().SetPosition({x, 0, 0});
            spot.AddComponent<NetworkStartPosition>();
        }
    }
    // The arriving player, if given, is left out of the crowding.
    float Pick(const GameObject* arriving = nullptr) {
        return FreeStartPosition(scene.world, arriving)->position().x;
    }
};

TEST(FreeStartPosition, NeverPicksASpotWithAPlayerOnItWhileAnotherIsFree) {
    Spots s;
    s.scene.Controller({0, 0, 0});
    s.scene.Controller({21.5f, 0, 0});  // within two diameters of the third spot
    // Repeated because one lucky pick would prove little if the choice varies between calls.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s.Pick(), 10);
}

TEST(FreeStartPosition, AllTakenFallsBackToTheLeastCrowdedAndIgnoresTheArrivingPlayer) {
    Spots s;
    s.scene.Controller({0, 0, 0});
    s.scene.Controller({10.5f, 0, 0});
    auto& arriving = s.scene.Controller({21.0f, 0, 0});
    // The nearest players are 0, 0.5 and 1 m from their spots, so the third is the least crowded.
    EXPECT_EQ(s.Pick(), 20) << "the third spot's player is the farthest off";
    std::set<float> picked;
    for (int i = 0; i < 20; ++i)
        picked.insert(s.Pick(&arriving.gameObject()));
    EXPECT_EQ(picked, std::set<float>{20}) << "its own body does not crowd the respawn";
}

TEST(StepOutOfOthers, MovesOnlyACharacterInsideAnotherToAFreeSpot) {
    Spots s;
    s.scene.Controller({0, 0, 0});
    auto& beside = s.scene.Controller({10.9f, 0, 0});  // touching the second spot's player
    EXPECT_FALSE(StepOutOfOthers(s.scene.world, beside.gameObject()));
    // Compared exactly, as a character left alone must not shift at all.
    EXPECT_EQ(beside.transform().position().x, 10.9f);
    // Only 0.6 m from the character at 10.9, so the two bodies overlap.
    auto& inside = s.scene.Controller({10.3f, 0, 0});
    EXPECT_TRUE(StepOutOfOthers(s.scene.world, inside.gameObject()));
    EXPECT_EQ(inside.transform().position().x, 20) << "the one free spot";
}

}  // namespace
}  // namespace survival::test
