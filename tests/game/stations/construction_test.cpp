/*
 * Follows a structure from the item to the world: grid rounding, preview pose, the rotation
 * command, the client's preview, the server's checks, and then what a placed structure does to
 * physics, drops and path finding. Calls on f.construction run directly on the server's object and
 * take effect at once. Calls on something obtained with CopyOn act as that client, and their
 * effect on the other side shows after some steps. The refusal tests build new worlds for each
 * case, so nothing left by one case can block the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/collider.h"
#include "engine/presentation/mesh_renderer.h"
#include "game/items/item_drop.h"
#include "game/survival/energies.h"
#include "tests/game/stations/construction_fixture.h"

namespace survival {
namespace {

using test::ConstructionWorlds;
using test::WallItem;

// The resolution is the number of cells per unit: the value is scaled up, rounded and scaled back.
// 1.3 at 2 is 2.6, rounds to 3 and gives 1.5; 1.125 at 4 is 4.5, a half, and goes to the even 4,
// which gives 1. Resolutions of zero and below must still give a finite answer: 2.5 at -3 gives 2,
// the same as at 1.
TEST(RoundToGrid, RoundsHalvesToTheEvenNeighbourAtEveryResolution) {
    struct Case {
        float value;
        int resolution;
        float expected;
    };
    const Case cases[] = {
        {2.5f, 1, 2},      {3.5f, 1, 4},     {-2.5f, 1, -2},  {-3.5f, 1, -4},  {0.4f, 1, 0},
        {1.3f, 2, 1.5f},   {0.25f, 2, 0},    {0.75f, 2, 1},   {-0.75f, 2, -1}, {1.125f, 4, 1},
        {1.375f, 4, 1.5f}, {0.2f, 10, 0.2f}, {7.0f, 0, 7.0f}, {2.5f, -3, 2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlayerConstruction::RoundToGrid(c.value, c.resolution), c.expected)
            << c.value << " at resolution " << c.resolution;
}

TEST(PreviewPose, LiesOnTheGridAtThePreviewDistanceWithTheRotationsOffset) {
    ConstructionWorlds f;
    StructureItem item = WallItem(2);
    item.previewDistance = 2;
    item.gridResolution = 1;
    item.availableRotations[1].positionOffset = {0, 0, 0.5f};
    // Two units along x from (0.4, 1.6, 0) is (2.4, 1.6, 0), which rounds to (2, 2, 0) on a grid
    // of one cell per unit.
    EXPECT_EQ(f.construction->CalculatePreviewPosition(item, {0.4f, 1.6f, 0}, {1, 0, 0}),
              Vec3(2, 2, 0));
    // The second rotation adds 0.5 in z. On this grid 0.5 would round to 0, so finding it in the
    // result shows that the offset is added after rounding.
    f.construction->rotationIndex = 1;
    EXPECT_EQ(f.construction->CalculatePreviewPosition(item, {0.4f, 1.6f, 0}, {1, 0, 0}),
              Vec3(2, 2, 0.5f));
    // A quarter turn about y takes the forward axis z to x. The tolerance covers the rounding
    // error of the rotation.
    const Vec3 forward = f.construction->CalculatePreviewRotation(item) * Vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    // An index left over from an item with more rotations is reduced and stored back.
    f.construction->rotationIndex = 5;
    // With two rotations, 5 becomes 5 % 2 = 1. The call is made for its side effect on
    // rotationIndex, so the returned rotation is ignored.
    f.construction->CalculatePreviewRotation(item);
    EXPECT_EQ(f.construction->rotationIndex.get(), 1);
}

TEST(RotationIndex, TheCommandStoresOnlyIndicesOfTheSelectedItemsRotations) {
    ConstructionWorlds f;
    f.construction->CmdSetRotationIndex(1);
    EXPECT_EQ(f.construction->rotationIndex.get(), 0) << "no structure item is selected";
    f.HoldWallKits(1);
    // The rows share one world, so their order matters: the refused values at the end expect 1
    // because the fourth row stored it. The smallest int32_t is included because it has no
    // positive counterpart.
    struct Case {
        int32_t sent;
        int32_t stored;
    };
    // The kit has three rotations; a client pressing R four times sends 1, 2, 0, 1.
    const Case cases[] = {
        {1, 1},   {2, 2}, {0, 0}, {1, 1}, {-1, 1}, {3, 1}, {std::numeric_limits<int32_t>::min(), 1},
        {1000, 1}};
    for (const Case& c : cases) {
        f.construction->CmdSetRotationIndex(c.sent);
        EXPECT_EQ(f.construction->rotationIndex.get(), c.stored) << c.sent;
    }
    // The index is stored on the server; the steps carry it to the client's copy.
    f.Step(2);
    EXPECT_EQ(f.CopyOn<PlayerConstruction>(0, *f.construction)->rotationIndex.get(), 1);
}

TEST(Placement, UsingAStructureFromTheHotbarPlacesOneAndTakesOne) {
    ConstructionWorlds f;
    f.HoldWallKits(2);
    PlayerHotbar& hotbar = *f.builder->hotbar();
    // The aim point only gives a direction. From the head at (0, 1.5, 0), 3 units towards (0, 0,
    // 2.5) ends near (0, -0.04, 2.57), and half-unit cells round that to (0, 0, 2.5).
    hotbar.CmdUseItem(0, {0, 0, 2.5f});
    EXPECT_EQ(f.StructureCount(), 1);
    EXPECT_EQ(hotbar.slots[0].amount, 1);
    // The same spot again is taken now: refused, nothing spent.
    f.Advance(1);
    hotbar.CmdUseItem(0, {0, 0, 2.5f});
    EXPECT_EQ(f.StructureCount(), 1);
    EXPECT_EQ(hotbar.slots[0].amount, 1);
    const auto* kit =
        dynamic_cast<const StructureItem*>(ItemDefinitionsOf(*f.server).Find("WallKit"));
    // A structure is used from the hotbar and never from the bag, whatever the slot holds.
    EXPECT_EQ(kit->CanUseInventory(*f.builder, 0), Usability::Never);
    // Slot 0 still holds one kit; the answer comes from the aim, which is straight ahead where a
    // wall would hang in the air.
    EXPECT_EQ(kit->CanUseHotbar(*f.builder, 0, {0, 1.5f, 3}), Usability::Empty);
}

TEST(Preview, FollowsTheSelectionTurnsWithTheRotationKeyAndIsTintedByThePlacementTest) {
    ConstructionWorlds f;
    f.HoldWallKits(2);
    auto input = std::make_shared<ScriptedInput>();
    // The scripted input belongs to client 0's world alone, so the key taps below reach the
    // builder's owner and nobody else.
    Input::Of(*f.clients[0]).SetBackend(input);
    auto* local = f.CopyOn<PlayerConstruction>(0, *f.construction);
    auto* look = local->GetComponent<test::TestLook>();
    // Looks the renderer up again on each call, because the preview object may have been replaced
    // since. A preview without a renderer gives a zero colour; without a preview the call would
    // dereference null, hence the ASSERT_NE before its first use.
    auto tint = [&] {
        const auto* renderer = local->preview()->GetComponentInChildren<MeshRenderer>();
        return renderer ? renderer->material.color : Vec4{};
    };
    look->direction = {0, 0, 1};  // straight ahead the wall would float
    f.Step(1);
    ASSERT_NE(local->preview(), nullptr);
    EXPECT_EQ(local->preview()->name(), "Wall");
    EXPECT_EQ(f.CopyOn<PlayerConstruction>(1, *f.construction)->preview(), nullptr)
        << "only the owner has one";
    EXPECT_FALSE(local->previewCanBuild());
    // Converting to Vec3 drops the alpha, which the preview sets for itself and which is checked
    // separately.
    EXPECT_EQ(Vec3(tint()), Vec3(local->cantBuildColor));
    EXPECT_LT(tint().a, 1) << "see-through";
    // Points from the head, 1.5 above the ground, to (0, 0, 2.5), the same spot the hotbar test
    // builds on.
    look->direction = glm::normalize(Vec3{0, -1.5f, 2.5f});  // down at the ground
    f.Step(1);
    EXPECT_TRUE(local->previewCanBuild());
    EXPECT_EQ(Vec3(tint()), Vec3(local->canBuildColor));
    EXPECT_EQ(local->preview()->transform().position(), Vec3(0, 0, 2.5f));
    EXPECT_TRUE(local->preview()->GetComponentsInChildren<Collider>(true).empty())
        << "purely visual";

    // Three rotations, so the fourth tap wraps from 2 to 0 and on to 1. The index is read from the
    // client's copy after a few steps, which leave time for the command to reach the server and
    // the new value to come back.
    for (int expected : {1, 2, 0, 1}) {
        input->Tap(KeyCode::R);
        f.Step(3);
        EXPECT_EQ(local->rotationIndex.get(), expected);
    }
    // The selection changes on the server, so the client drops its preview only after the change
    // has arrived.
    f.builder->hotbar()->selection = 1;  // an empty slot: the hands
    f.Step(3);
    EXPECT_EQ(local->preview(), nullptr);
}

// An aim point the server must turn down, with the text to show if it does not.
struct Refusal {
    const char* what;
    Vec3 lookAt;
};

// The far aim at (0, 0, 12) is cut to 3 units, about (0, 1.13, 2.98), and rounds to (0, 1, 3), one
// unit above the ground. Aiming at the head itself gives a zero vector, which has no direction to
// normalise.
TEST(Placement, TheServerRefusesEveryPlaceThatFailsItsChecks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The head is at (0, 1.5, 0); aiming at (0, 0, 2.5) puts a wall on the ground there.
    const Refusal refusals[] = {
        {"floating above empty ground", {0, 1.5f, 3}},
        {"a far aim still builds only at the preview distance, here in the air", {0, 0, 12}},
        {"not finite", {nan, 0, 2.5f}},
        {"infinite", {0, -inf, 2.5f}},
        {"at the head itself", {0, 1.5f, 0}},
    };
    for (const Refusal& r : refusals) {
        ConstructionWorlds f;
        const StructureItem item = WallItem();
        ASSERT_EQ(f.head(), Vec3(0, 1.5f, 0));
        EXPECT_FALSE(f.construction->CanPlace(item, r.lookAt)) << r.what;
        // Place is called although CanPlace has just said no, to show that it makes the checks
        // itself and does not rely on the caller.
        EXPECT_EQ(f.construction->Place(item, r.lookAt), nullptr) << r.what;
        EXPECT_EQ(f.StructureCount(), 0) << r.what;
    }
}

TEST(Placement, ObstaclesAndTheBuildersStateAreCheckedOnTheServer) {
    const Vec3 spot{0, 0, 2.5f};
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything and get the
        // worlds as their argument.
        void (*setUp)(ConstructionWorlds&);
    };
    const Case cases[] = {
        {"inside another structure",
         [](ConstructionWorlds& f) {
             // A failing ASSERT_NE leaves this lambda but not the test, which then goes on to its
             // own checks.
             ASSERT_NE(f.construction->Place(WallItem(), {0, 0, 2.5f}), nullptr);
         }},
        {"inside a player",
         [](ConstructionWorlds& f) {
             // Half a unit to the side is still inside the wall, which reaches 1 unit either way
             // from its middle.
             f.SpawnPlayer("Other", 1, {0.5f, 0, 2.5f}, "Builder");
         }},
        {"behind a wall",
         [](ConstructionWorlds& f) {
             // The server looks from the head to the middle of the wall. Halfway from (0, 1.5, 0)
             // to (0, 1, 2.5) is (0, 1.25, 1.25), where this box stands. A line to the wall's foot
             // would pass at a height of 0.75, below the box, and would not notice it.
             f.Place("Blocker", {0, 1.25f, 1.25f});
         }},
        {"a dead builder", [](ConstructionWorlds& f) { f.builder->health()->SetCurrent(0); }},
    };
    for (const Case& c : cases) {
        ConstructionWorlds f;
        c.setUp(f);
        // Taken after the set-up, since the first case has already placed a wall of its own.
        const int before = f.StructureCount();
        EXPECT_FALSE(f.construction->CanPlace(WallItem(), spot)) << c.what;
        EXPECT_EQ(f.construction->Place(WallItem(), spot), nullptr) << c.what;
        EXPECT_EQ(f.StructureCount(), before) << c.what;
    }
}

TEST(Placement, TheServerDecidesEvenWhereTheClientsOwnWorldWouldAllowIt) {
    ConstructionWorlds f;
    f.HoldWallKits(2);
    const Vec3 spot{0, 0, 2.5f};
    // Blocker has no NetworkIdentity, so the clients are never told about it.
    f.Place("Blocker", {0, 1, 2.5f});  // only the server has it
    auto* seen = f.CopyOn<PlayerConstruction>(0, *f.construction);
    ASSERT_NE(seen, nullptr);
    // GetCurrentStructure reads the client's own hotbar, which is filled because HoldWallKits ran
    // some steps.
    EXPECT_TRUE(seen->CanPlace(*seen->GetCurrentStructure(), spot)) << "the client sees room";
    // Goes over the network like a real key press, so nothing happens on the server until the
    // steps below.
    f.CopyOn<PlayerHotbar>(0, *f.builder->hotbar())
        ->CallCommand<&PlayerHotbar::CmdUseItem>(int32_t{0}, spot);
    f.Step(3);
    EXPECT_EQ(f.StructureCount(), 0);
    EXPECT_EQ(f.builder->hotbar()->slots[0].amount, 2);
}

TEST(Placement, APlacedStructureStandsOnTheGridForEveryClientAndBlocksThere) {
    ConstructionWorlds f;
    StructureItem item = WallItem(2);
    // Set directly on the server, without the command, which would refuse it because no structure
    // item is selected.
    f.construction->rotationIndex = 1;
    GameObject* wall = f.construction->Place(item, {0, 0, 2.5f});
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->name(), "Wall");
    EXPECT_EQ(wall->transform().position(), Vec3(0, 0, 2.5f));
    f.Step(3);
    ASSERT_EQ(f.StructureCount(), 1);
    const Structure* structure = wall->GetComponent<Structure>();
    for (std::size_t i = 0; i < f.clients.size(); ++i) {
        const Structure* copy = f.CopyOn<Structure>(i, *structure);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->transform().position(), Vec3(0, 0, 2.5f));
        EXPECT_NEAR((copy->transform().rotation() * Vec3(0, 0, 1)).x, 1, 1e-5f);
        // The client's physics has it too, so its own movement stops at it.
        std::array<Collider*, 2> found{};
        // Turned a quarter, the wall is thin in x and long in z, and the box lies within it. The
        // buffer has room for two colliders, so a count of 1 means there is just one and not that
        // the buffer was full. The box is also high enough to miss the ground.
        EXPECT_EQ(
            PhysicsWorld::Of(*f.clients[i]).OverlapBox({0, 1, 2.5f}, {0.05f, 0.5f, 0.5f}, found),
            1);
    }
}

TEST(Structure, AWoodenWallBrokenDownLeavesWoodAndIsNoLongerSaved) {
    ConstructionWorlds f;
    StructureItem item = WallItem();
    // Swaps the plain test wall for the real template loaded from the content directory, as that
    // one has a drop.
    item.structureTemplate = "WoodenWall";
    GameObject* wall = f.construction->Place(item, {0, 0, 2.5f});
    ASSERT_NE(wall, nullptr);
    f.Step(2);
    ASSERT_EQ(f.StructureCount(), 1);
    // Damage is skipped and health is set to zero on the server; the steps give the structure time
    // to die and leave its drop.
    wall->GetComponent<Structure>()->health()->SetCurrent(0);
    f.Step(2);
    EXPECT_EQ(f.StructureCount(), 0);
    EXPECT_TRUE(f.server->FindObjectsWithTag("Structure").empty());
    int wood = 0;
    // The comparison adds 1 for each drop of wood, so a drop of something else would not be
    // counted.
    for (ItemDrop* drop : f.server->FindObjectsOfType<ItemDrop>())
        wood += drop->itemData == "Wood";
    EXPECT_EQ(wood, 1);
}

TEST(Placement, MonstersPathAroundAStructurePlacedAfterTheMeshWasBuilt) {
    ConstructionWorlds f;
    // The mesh has to be built before the walls exist, since the test is about structures that
    // arrive later.
    ASSERT_NE(BuildNavMesh(*f.server), nullptr);
    const Vec3 from{-3, 0, 0}, to{3, 0, 0};
    // Nothing is in the way yet, so this is the straight 6 units.
    const float open = NavMesh::Find(*f.server)->CalculatePath(from, to).Length();
    // Three walls turned across the way.
    for (float z : {-2.0f, 0.0f, 2.0f}) {
        // Each wall is 2 long along z once turned, so the three centres at -2, 0 and 2 close the
        // line from z = -3 to 3 without a gap. Going round an end takes at least 2 * sqrt(9 + 9) =
        // 8.5 units, well above the 6 + 1.5 asked for below.
        GameObject& wall = f.Place("Wall", {0, 0, z});
        wall.transform().SetRotation(math::Euler(0, 90, 0));
    }
    f.Step(1);
    const NavMeshPath around = NavMesh::Find(*f.server)->CalculatePath(from, to);
    ASSERT_NE(around.status, NavMeshPathStatus::Invalid);
    EXPECT_GT(around.Length(), open + 1.5f);
    // No corner may lie in the walls, which are 0.1 thick on either side of x = 0; the band of 0.2
    // adds a little margin.
    for (const Vec3& corner : around.corners)
        EXPECT_FALSE(std::abs(corner.x) < 0.2f && std::abs(corner.z) < 3);
}

}  // namespace
}  // namespace survival
