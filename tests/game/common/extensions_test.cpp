/*
 * Checks duplicate search, listener replacement, the reset of a nav mesh agent, and the name cache
 * of data assets. Each test builds its own objects, so none depends on what another left behind.
 * The agent test relies on its order: ground first, then the mesh, then the agent and its
 * destination, because the reset proves nothing unless the agent was moving before it.
 */
#include "game/common/extensions.h"

#include <gtest/gtest.h>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "game/common/data_asset_non_alloc.h"
#include "tests/support/physics_scene.h"

namespace survival {
namespace {

TEST(Extensions, DuplicateChecks) {
    EXPECT_TRUE(Extensions::HasDuplicates(std::vector<int>{1, 2, 2}));
    EXPECT_FALSE(Extensions::HasDuplicates(std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Extensions::HasDuplicates(std::vector<int>{}));
    struct Named {
        std::string name;
        int id;
    };
    // "a" occurs three times and "b" twice, yet the expected list holds each of them once. The ids
    // all differ, so the same items searched by id give an empty list.
    const std::vector<Named> items = {{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}, {"b", 5}, {"a", 6}};
    EXPECT_EQ(Extensions::FindDuplicates(items, [](const Named& n) { return n.name; }),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Extensions::FindDuplicates(items, [](const Named& n) { return n.id; }).empty());
}

TEST(Extensions, SetListenerLeavesOnlyTheNewListener) {
    Event<> clicked;
    std::vector<std::string> calls;
    clicked.AddListener([&] { calls.push_back("old 1"); });
    clicked.AddListener([&] { calls.push_back("old 2"); });
    // Repeating the call shows that it replaces its own earlier listener too. If it only added,
    // Invoke would record "new" three times.
    for (int frame = 0; frame < 3; ++frame)
        Extensions::SetListener(clicked, [&] { calls.push_back("new"); });
    clicked.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"new"});
    Event<int> chosen;
    int got = 0;
    chosen.AddListener([&](int) { got = -1; });
    Extensions::SetListener(chosen, [&](int v) { got = v; });
    chosen.Invoke(4);
    EXPECT_EQ(got, 4);
}

TEST(Extensions, ResetMovementStopsTheAgent) {
    test::PhysicsScene scene;
    scene.Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
    ASSERT_NE(BuildNavMesh(scene.world), nullptr);
    auto& agent = scene.world.CreateObject("Monster").AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.SetDestination({8, 0, 8}));
    scene.world.Step(3);
    ASSERT_TRUE(agent.hasPath());
    ASSERT_NE(agent.velocity(), Vec3(0));
    Extensions::ResetMovement(agent);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.velocity(), Vec3(0));
    // Stepping on after the reset catches an agent that reports zero velocity at first but sets
    // off again on the next step.
    const Vec3 at = agent.transform().position();
    scene.world.Step(3);
    EXPECT_EQ(agent.transform().position(), at);
}

/// Counts how often the name is read from the asset.
class CountingAsset : public DataAssetNonAlloc {
  public:
    // Mutable because ReadAssetName is const and still has to count.
    mutable int reads = 0;

  protected:
    std::string ReadAssetName() const override {
        ++reads;
        return DataAssetNonAlloc::ReadAssetName();
    }
};

TEST(DataAssetNonAlloc, NameIsReadOnceThenCached) {
    CountingAsset asset;
    asset.assetName = "Wooden Sword";
    EXPECT_EQ(asset.name(), "Wooden Sword");
    // Comparing addresses rather than text shows that later calls hand out the same stored string,
    // not an equal copy.
    const std::string* first = &asset.name();
    EXPECT_EQ(&asset.name(), first);
    EXPECT_EQ(asset.reads, 1);
    // The cache is not refreshed by a rename made behind its back.
    asset.assetName = "Stone Sword";
    EXPECT_EQ(asset.name(), "Wooden Sword");
    // A blank name is no name: it is read again until there is one.
    CountingAsset blank;
    // Two spaces count as blank, so the two calls below cost two reads instead of one.
    blank.assetName = "  ";
    blank.name();
    blank.name();
    EXPECT_EQ(blank.reads, 2);
}

}  // namespace
}  // namespace survival
