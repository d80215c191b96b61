// Navigation mesh queries on a ground with a wall across its middle.

#include <gtest/gtest.h>

#include "engine/math/scalar.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "tests/support/physics_scene.h"

namespace survival {
namespace {

// Ground 20 x 20 with its top at y = 0; a wall 10 long and 2 high along x across z = 0.
struct WallScene : test::PhysicsScene {
    NavMesh* mesh;
    explicit WallScene(NavMeshSettings settings = {}) {
        Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
        Box({0, 1, 0}, {10, 2, 1}, {0, 0, 0}, "Wall");
        mesh = BuildNavMesh(world, settings);
    }
};

// Voxels are a sixth of a metre across and a tenth high.
constexpr float kCell = 0.17f;

TEST(NavMesh, PathGoesAroundTheWall) {
    WallScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    const NavMeshPath path = scene.mesh->CalculatePath({1, 0, -5}, {1, 0, 5});
    ASSERT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().z, -5, kCell);
    EXPECT_NEAR(path.corners.back().z, 5, kCell);
    // It turns at the wall's end, one agent radius clear of it.
    bool rounds = false;
    for (const Vec3& c : path.corners)
        rounds |= c.x >= 5.5f - kCell;
    EXPECT_TRUE(rounds);
    EXPECT_GT(path.Length(), 2 * std::sqrt(4.5f * 4.5f + 5 * 5.0f) - 0.5f);
    // Off the mesh there is no path.
    EXPECT_EQ(scene.mesh->CalculatePath({1, 0, -5}, {40, 0, 40}).status,
              NavMeshPathStatus::Invalid);
}

TEST(NavMesh, SamplePositionFindsTheNearestPointWithinReach) {
    WallScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    struct Case {
        const char* name;
        Vec3 query;
        float maxDistance;
        bool found;
        Vec3 expected;
    };
    const std::vector<Case> cases = {
        {"above the ground", {3, 1.5f, 3}, 2, true, {3, 0, 3}},
        {"on the ground", {-7, 0, 6}, 0.5f, true, {-7, 0, 6}},
        {"too high above", {3, 3, 3}, 2, false, {}},
        {"beside the mesh", {11, 0, 0}, 2, true, {9.5f, 0, 0}},
        {"far off", {40, 0, 40}, 5, false, {}},
    };
    for (const auto& c : cases) {
        auto p = scene.mesh->SamplePosition(c.query, c.maxDistance);
        ASSERT_EQ(p.has_value(), c.found) << c.name;
        if (!p) continue;
        EXPECT_NEAR(p->x, c.expected.x, kCell) << c.name;
        EXPECT_NEAR(p->y, c.expected.y, 0.15f) << c.name;
        EXPECT_NEAR(p->z, c.expected.z, kCell) << c.name;
    }
}

TEST(NavMesh, RaycastStopsAtTheWallAndPassesBesideIt) {
    WallScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    auto blocked = scene.mesh->Raycast({1, 0, -5}, {1, 0, 5});
    ASSERT_TRUE(blocked);
    // The mesh ends one agent radius before the wall's face at z = -0.5.
    EXPECT_NEAR(blocked->position.z, -1, kCell);
    EXPECT_NEAR(blocked->distance, 4, kCell);
    EXPECT_NEAR(blocked->normal.z, -1, 0.01f);
    EXPECT_FALSE(scene.mesh->Raycast({-8, 0, -5}, {-8, 0, 5}));
    // A start off the mesh is blocked where it stands.
    EXPECT_TRUE(scene.mesh->Raycast({40, 0, 40}, {41, 0, 40}));
}

TEST(NavMesh, RandomPointsInADiskLieOnTheMeshInsideTheDisk) {
    WallScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i) {
        auto p = scene.mesh->RandomPointInDisk({-6, 0, -6}, 3, random);
        ASSERT_TRUE(p);
        EXPECT_LE(glm::length(Vec2(p->x + 6, p->z + 6)), 3.0001f);
        EXPECT_NEAR(p->y, 0, 0.15f);
    }
    EXPECT_FALSE(scene.mesh->RandomPointInDisk({40, 0, 40}, 2, random));
}

TEST(NavMesh, SlopesAndStepsFollowTheAgentsLimits) {
    struct Case {
        const char* name;
        float slope;  // degrees of a ramp, or 0 for a step
        float step;   // height of a step
        bool walkable;
    };
    const std::vector<Case> cases = {
        {"30 degree ramp", 30, 0, true}, {"50 degree ramp", 50, 0, false},
        {"0.2 m step", 0, 0.2f, true},   {"0.35 m step", 0, 0.35f, true},
        {"0.6 m step", 0, 0.6f, false},
    };
    for (const auto& c : cases) {
        test::PhysicsScene scene;
        scene.Box({0, -0.5f, 0}, {30, 1, 10}, {0, 0, 0}, "Ground");
        Vec3 top;
        if (c.slope > 0) {
            // A ramp whose top face rises along +x from the ground to 2 m, then a landing.
            const float rad = c.slope * math::kDeg2Rad;
            const float run = 2 / std::tan(rad), length = 2 / std::sin(rad);
            scene.Box({run / 2 + 0.5f * std::sin(rad), 1 - 0.5f * std::cos(rad), 0}, {length, 1, 4},
                      {0, 0, c.slope});
            scene.Box({run + 3, 1.5f, 0}, {6, 1, 4}, {0, 0, 0}, "Landing");
            top = {run + 3, 2, 0};
        } else {
            scene.Box({3, c.step / 2, 0}, {6, c.step, 4}, {0, 0, 0}, "Step");
            top = {4, c.step, 0};
        }
        NavMesh* mesh = BuildNavMesh(scene.world);
        ASSERT_NE(mesh, nullptr) << c.name;
        const NavMeshPath path = mesh->CalculatePath({-8, 0, 0}, top);
        EXPECT_EQ(path.status == NavMeshPathStatus::Complete, c.walkable) << c.name;
    }
}

}  // namespace
}  // namespace survival
