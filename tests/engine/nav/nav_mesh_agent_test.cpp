// The agent on a ground with a wall across its middle.

#include <gtest/gtest.h>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "tests/support/physics_scene.h"

namespace survival {
namespace {

// Drives a navigation agent through a physics world step by step and checks where it ends up. A
// fresh scene places the boxes first, then builds the mesh from them, then adds the agent at (1,
// 0, -5). The usual destination, (1, 0, 5), is 10 m straight ahead behind the wall, so the path
// has to bend round one of its ends. Setting a destination may leave the search pending, and world
// steps finish it and move the agent, so the tests step before they look at path, velocity or
// position.
struct AgentScene : test::PhysicsScene {
    NavMesh* mesh;
    NavMeshAgent* agent;
    explicit AgentScene(NavMeshSettings settings = {}) {
        Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
        Box({0, 1, 0}, {10, 2, 1}, {0, 0, 0}, "Wall");
        mesh = BuildNavMesh(world, settings);
        GameObject& monster = world.CreateObject("Monster");
        monster.transform().SetPosition({1, 0, -5});
        agent = &monster.AddComponent<NavMeshAgent>();
    }
    /// Set when the agent ever stood inside the wall's footprint.
    bool wentThroughWall = false;
    /// Steps until the agent has neither a path nor a pending one; the frames it took.
    int WalkUntilDone(int limit = 1000) {
        // Counts from 1, so the result is the number of steps taken. A walk that never ends
        // returns the limit, the same as one ending on the last step; only the agent's state tells
        // them apart.
        for (int frame = 1; frame <= limit; ++frame) {
            world.Step();
            const Vec3 p = agent->transform().position();
            // Sampled once a step. At 6 m/s a 0.02 s step covers 0.12 m, so a crossing of the 1 m
            // thick wall would be seen about eight times.
            wentThroughWall |= std::abs(p.x) < 5 && std::abs(p.z) < 0.5f;
            if (!agent->hasPath() && !agent->pathPending()) return frame;
        }
        return limit;
    }
};

TEST(NavMeshAgent, ReachesItsDestinationWithinStoppingDistanceAroundTheWall) {
    struct Case {
        float stoppingDistance;
        float speed;
    };
    for (const Case c : {Case{0, 3.5f}, Case{0.5f, 3.5f}, Case{1.5f, 6}}) {
        AgentScene scene;
        ASSERT_NE(scene.mesh, nullptr);
        NavMeshAgent& agent = *scene.agent;
        agent.stoppingDistance = c.stoppingDistance;
        agent.speed = c.speed;
        const Vec3 destination{1, 0, 5};
        ASSERT_TRUE(agent.SetDestination(destination));
        EXPECT_EQ(agent.destination(), destination);
        scene.world.Step();
        ASSERT_TRUE(agent.hasPath());
        EXPECT_NEAR(math::Magnitude(agent.velocity()), c.speed, 0.01f);
        EXPECT_GT(agent.remainingDistance(), 10.0f);
        const int frames = scene.WalkUntilDone();
        const Vec3 at = agent.transform().position();
        // Along the ground: the mesh surface lies a voxel height above the boxes.
        const float left = glm::length(Vec2(at.x - destination.x, at.z - destination.z));
        EXPECT_LE(left, c.stoppingDistance + 0.05f) << c.stoppingDistance;
        // Stopping too close fails as well: with 1.5 the agent must halt between 1.45 and 1.55 m
        // away. With 0 this bound is negative and only the upper one counts.
        EXPECT_GE(left, c.stoppingDistance - 0.05f) << c.stoppingDistance;
        EXPECT_FALSE(agent.hasPath());
        EXPECT_EQ(agent.velocity(), Vec3(0));
        // It went round the wall, so it took longer than the straight line would.
        EXPECT_GT(frames * 0.02f * c.speed, 10 - c.stoppingDistance + 1);
        EXPECT_FALSE(scene.wentThroughWall);
    }
}

TEST(NavMeshAgent, PathSearchSpendsThePerFrameBudget) {
    NavMeshSettings settings;
    settings.pathfindingIterationsPerFrame = 1;
    AgentScene scene(settings);
    ASSERT_NE(scene.mesh, nullptr);
    NavMeshAgent& agent = *scene.agent;
    ASSERT_TRUE(agent.SetDestination({1, 0, 5}));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_EQ(agent.remainingDistance(), std::numeric_limits<float>::infinity());
    int frames = 0;
    // The cap turns a search that never ends into a failed expectation instead of a hang.
    while (agent.pathPending() && frames < 500) {
        scene.world.Step();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
}

TEST(NavMeshAgent, WarpAndReset) {
    AgentScene scene;
    ASSERT_NE(scene.mesh, nullptr);
    NavMeshAgent& agent = *scene.agent;
    ASSERT_TRUE(agent.SetDestination({1, 0, 5}));
    scene.world.Step(5);
    ASSERT_TRUE(agent.hasPath());
    // The height of 0.5 is not kept: the agent is put down on the mesh, near y = 0.
    ASSERT_TRUE(agent.Warp({-8, 0.5f, 8}));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_NEAR(agent.transform().position().x, -8, 0.01f);
    EXPECT_NEAR(agent.transform().position().y, 0, 0.15f);
    EXPECT_NEAR(agent.transform().position().z, 8, 0.01f);
    scene.world.Step(5);
    EXPECT_NEAR(agent.transform().position().x, -8, 0.01f);  // stays put
    // The ground reaches only 10 m from the centre, so there is no mesh near this point to warp
    // to.
    EXPECT_FALSE(agent.Warp({60, 0, 60}));

    ASSERT_TRUE(agent.Warp({-8, 0, 8}));
    ASSERT_TRUE(agent.SetDestination({8, 0, 8}));
    scene.world.Step(5);
    // Taken while the agent is under way, so the exact comparison below shows that it does not
    // coast on after the reset.
    const Vec3 before = agent.transform().position();
    agent.ResetPath();
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0);
    scene.world.Step(5);
    EXPECT_EQ(agent.transform().position(), before);
    EXPECT_EQ(agent.velocity(), Vec3(0));
}

TEST(NavMeshAgent, AMeshRebuiltUnderTheAgentIsPickedUp) {
    AgentScene scene;
    NavMeshAgent& agent = *scene.agent;
    ASSERT_TRUE(agent.SetDestination({1, 0, 5}));
    scene.world.Step(10);
    // A rebuild (a scene reload) drops what the agent knew of the old mesh, path included.
    ASSERT_NE(BuildNavMesh(scene.world), nullptr);
    // The agent notices the new mesh during a step, so its state is read only after one.
    scene.world.Step();
    EXPECT_FALSE(agent.hasPath());
    EXPECT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({1, 0, 5}));
    scene.WalkUntilDone();
    const Vec3 at = agent.transform().position();
    EXPECT_LE(glm::length(Vec2(at.x - 1, at.z - 5)), 0.05f);
}

}  // namespace
}  // namespace survival
