// The look: pitch limits, camera placement against walls, free look and the replicated bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/net/network_reader.h"
#include "engine/net/network_writer.h"
#include "engine/physics/box_collider.h"
#include "engine/presentation/camera.h"
#include "game/player/zoom.h"
#include "tests/game/movement/movement_scene.h"

namespace survival {
namespace {

using test::MovementScene;

TEST(Look, PitchStaysWithinNinetyDegrees) {
    MovementScene s;
    s.Player({0, 0, -30});
    // The second push starts from the limit the first one reached, so the pitch crosses its whole
    // range. Without roll, up().y is the cosine of the pitch: 0 at ninety degrees and negative
    // beyond, and the 1e-3 only absorbs rounding.
    for (float push : {-4000.0f, 4000.0f}) {
        for (int i = 0; i < 10; ++i) {
            s.input->MoveMouseBy({0, push});
            s.Frame();
            const Transform& cam = s.look->camera()->transform();
            EXPECT_GE(cam.up().y, -1e-3f) << "the camera never turns over";
        }
        // The height of forward is the sine of the pitch, so a value within 1e-3 of 1 means within
        // about 2.6 degrees of vertical.
        const Vec3 f = s.look->camera()->transform().forward();
        EXPECT_NEAR(std::abs(f.y), 1, 1e-3f) << "the limit is reached";
    }
}

TEST(Look, WallBehindTheTargetPullsTheCameraIn) {
    struct Case {
        float wallBehind;
        float expected;
    };
    // The camera stops 0.1 short of the wall: a gap of 1 leaves 0.9, and a gap of 0.05 would leave
    // less than nothing and gives 0. At 5 the wall is out of reach and the full distance of 1.5
    // remains.
    for (const Case c : {Case{1, 0.9f}, Case{0.05f, 0}, Case{5, 1.5f}}) {
        // Each case builds its own world without the scene, so no earlier wall or other geometry
        // can block the camera.
        MovementScene s(false);
        GameObject& floor = s.world->CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {20, 1, 20};
        floor.GetComponent<BoxCollider>()->Refresh();
        s.Player({0, 0, 0});
        const Vec3 target =
            s.look->transform().TransformPoint(s.look->originalCameraPosition + Vec3{0, 1, 0});
        GameObject& wall = s.world->CreateObject("Wall");
        // The wall is 0.5 thick, so the extra 0.25 puts its near face exactly wallBehind from the
        // target. Sharing the target's height puts it in the way of a camera moving straight back.
        wall.transform().SetPosition({0, target.y, target.z - c.wallBehind - 0.25f});
        // Thin, so that it stays clear of the player's capsule below.
        wall.AddComponent<BoxCollider>().size = {4, 0.6f, 0.5f};
        wall.GetComponent<BoxCollider>()->Refresh();
        s.Frames(2);
        const Vec3 camera = s.look->camera()->transform().position();
        EXPECT_NEAR(glm::distance(camera, target), c.expected, 1e-3f) << c.wallBehind;
        // The distance alone would also accept a camera on the wrong side of the target.
        EXPECT_LE(camera.z, target.z + 1e-4f) << "never in front of the target";
    }
}

TEST(Look, AWheelNotchInGoesToFirstPersonAndOneOutBackToThirdPerson) {
    MovementScene s;
    s.Player({0, 0, -30});
    s.Frame();
    ASSERT_FALSE(s.look->InFirstPerson());
    s.input->Scroll(1);
    s.Frame();
    EXPECT_TRUE(s.look->InFirstPerson());
    s.Frame();
    EXPECT_TRUE(s.look->InFirstPerson()) << "it stays";
    s.input->Scroll(-1);
    s.Frame();
    EXPECT_FALSE(s.look->InFirstPerson());
    EXPECT_EQ(s.look->distance, 1.5f);
}

TEST(Look, FreeLookNeedsThirdPerson) {
    MovementScene s;
    s.Player({0, 0, -30});
    s.input->Press(KeyCode::LeftAlt);
    s.Frame();
    EXPECT_TRUE(s.look->IsFreeLooking());
    // The key is not released in between, so it is the lost distance that ends free look.
    s.look->distance = 0;
    s.Frame();
    EXPECT_FALSE(s.look->IsFreeLooking());
    EXPECT_TRUE(s.look->InFirstPerson());
}

TEST(Look, ReplicatedFieldsHaveTheirBytes) {
    MovementScene s;
    s.Player({0, 0, -30});
    PlayerLook& look = *s.look;
    // Calling the commands directly runs their bodies on this object at once, with no connection
    // involved. The direction of length 2 is stored with length 1, which is what the expected
    // bytes hold.
    look.CmdSetFreeLooking(true);
    look.CmdSetLookDirection({0, 0, 2});
    NetworkWriter full;
    look.SerializeFields(full, true);
    // A full write has no mask: one byte for the flag and three floats of four bytes, 13 in all.
    std::vector<uint8_t> expected{1};
    for (float f : {0.0f, 0.0f, 1.0f}) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        expected.insert(expected.end(), b, b + 4);
    }
    EXPECT_EQ(std::vector<uint8_t>(full.data().begin(), full.data().end()), expected);

    // A delta is the 64-bit mask, then only the fields whose bits are set: bit 1 the direction.
    std::vector<uint8_t> delta{2, 0, 0, 0, 0, 0, 0, 0};
    for (float f : {1.0f, 0.0f, 0.0f}) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        delta.insert(delta.end(), b, b + 4);
    }
    NetworkReader reader(delta);
    look.DeserializeFields(reader, false);
    EXPECT_EQ(look.syncedLookDirectionFar.get(), Vec3(1, 0, 0));
    EXPECT_TRUE(look.syncedIsFreeLooking.get());
}

TEST(Look, LookDirectionCommandKeepsAUnitVector) {
    MovementScene s;
    s.Player({0, 0, -30});
    PlayerLook& look = *s.look;
    // The length of (3, 0, 4) is 5, so the stored direction is (0.6, 0, 0.8). The rejected inputs
    // below must leave that z of 0.8 in place, and EXPECT_NEAR would also fail on a NaN.
    look.CmdSetLookDirection({3, 0, 4});
    EXPECT_NEAR(look.syncedLookDirectionFar.get().x, 0.6f, 1e-6f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec3 bad : {Vec3{nan, 0, 1}, Vec3{0, inf, 0}, Vec3{0, 0, 0}}) {
        look.CmdSetLookDirection(bad);
        EXPECT_NEAR(look.syncedLookDirectionFar.get().z, 0.8f, 1e-6f) << "dropped";
    }
}

// Plain subtraction covers the first case, 60 - 20 = 40, but would give 0 and -440 for the other
// two, so the result needs a lower bound above zero.
TEST(Look, ZoomNeverLeavesAFieldOfViewOfZeroOrLess) {
    EXPECT_FLOAT_EQ(Zoom::ZoomedFieldOfView(60, 20), 40);
    EXPECT_GT(Zoom::ZoomedFieldOfView(60, 60), 0);
    EXPECT_GT(Zoom::ZoomedFieldOfView(60, 500), 0);
}

}  // namespace
}  // namespace survival
