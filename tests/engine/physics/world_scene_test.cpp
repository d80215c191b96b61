// The default scene: loaded through the content loader, instantiated into a world and
// measured with the physics and navigation queries.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/content.h"
#include "engine/math/scalar.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/physics_components.h"
#include "tests/support/physics_scene.h"

namespace survival {
namespace {

// Slack for lengths and heights in metres: 1 mm. The slope angle, which is in degrees, has its own
// slack of 0.01.
constexpr float kTolerance = 1e-3f;

/// The content folder's scenes through the content loader, with this module's components.
std::shared_ptr<const Content> LoadScenes(const test::TempDir& dir) {
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    RegisterNavComponents(registry);
    const auto source = test::ContentDir();
    // Built before the loop because an ofstream creates a file but never its parent folders; the
    // writes below would otherwise fail silently.
    std::filesystem::create_directories(dir.path() / "scenes");
    for (const auto& entry : std::filesystem::directory_iterator(source / "scenes")) {
        Json scene = ReadJsonFile(entry.path());
        // The registry holds just the physics and navigation components, and each scene goes
        // through GeometryOnly against it. build.json is not a scene, so its JSON is written back
        // as it was read.
        if (entry.path().filename() != "build.json") scene = test::GeometryOnly(scene, registry);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Content::Load reads the folder.
        std::ofstream(dir.path() / "scenes" / entry.path().filename()) << scene.dump(1);
    }
    if (std::filesystem::exists(source / "layers.json"))
        std::filesystem::copy_file(source / "layers.json", dir.path() / "layers.json");
    // The registry is moved away here, so this has to stay after the loop that still reads it.
    return Content::Load(dir.path(), std::move(registry));
}

// Gives each test its own content folder, content and populated world. Members are destroyed in
// reverse order, so the world goes before the content it was made from, and the temporary folder
// goes last.
class WorldScene : public ::testing::Test {
  protected:
    void SetUp() override {
        content = LoadScenes(dir);
        world = std::make_unique<test::TestWorld>(content);
        Populate(*world);
        physics = &PhysicsWorld::Of(*world);
    }
    // Takes the target as a parameter so that a test can fill a second world from the same
    // content. The ASSERTs leave just this function; a failure during SetUp still keeps the test
    // body from running.
    void Populate(World& target) {
        const SceneDescription* scene = content->FindScene("World");
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(content->BuildIndexOf("World"), 0);
        for (const TemplateNode& node : scene->objects)
            Instantiate(target, node, &content->templates());
    }
    /// Height of the first surface below (x, z), triggers as asked.
    float GroundAt(float x, float z,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) {
        // The ray covers heights from 20 down to -20. A miss records a failure and returns NAN,
        // which fails a following EXPECT_NEAR too, since no comparison with NAN holds.
        auto hit = physics->Raycast({x, 20, z}, {0, -1, 0}, 40, LayerMask::Everything(), triggers);
        EXPECT_TRUE(hit) << x << ", " << z;
        return hit ? hit->point.y : NAN;
    }

    test::TempDir dir;
    std::shared_ptr<const Content> content;
    std::unique_ptr<test::TestWorld> world;
    // Not owned: it refers to the physics of the world above and is set once that world is
    // populated.
    PhysicsWorld* physics = nullptr;
};

TEST_F(WorldScene, SlopesStepsAndBeamHaveTheirSizes) {
    struct Slope {
        const char* name;
        float degrees, z;
    };
    for (const Slope s : {Slope{"Slope30", 30, 22}, Slope{"Slope50", 50, 32}}) {
        // Horizontal length of a ramp that climbs 3 m: about 5.20 m at 30 degrees and 2.52 m at
        // 50. Both ramps start at x = 10, so the ray at half the run should meet the surface at
        // half the height, 1.5 m.
        const float run = 3 / std::tan(s.degrees * math::kDeg2Rad);
        auto hit = physics->Raycast({10 + run / 2, 20, s.z}, {0, -1, 0});
        ASSERT_TRUE(hit) << s.name;
        EXPECT_EQ(hit->collider->gameObject().name(), s.name);
        EXPECT_NEAR(math::Angle(hit->normal, vec3::up), s.degrees, 0.01f) << s.name;
        EXPECT_NEAR(hit->point.y, 1.5f, kTolerance) << s.name;
        // Samples 3 m beyond the ramp's top edge, at x = 18.20 for the 30 degree slope, to land
        // well on the flat part.
        EXPECT_NEAR(GroundAt(10 + run + 3, s.z), 3, kTolerance) << s.name << " landing";
    }
    EXPECT_NEAR(GroundAt(-8, 22), 0.2f, kTolerance);
    EXPECT_NEAR(GroundAt(-8, 32), 0.35f, kTolerance);
    // The beam's underside is 1.2 m above the ground.
    auto beam = physics->Raycast({-20, 0.1f, 0}, {0, 1, 0});
    ASSERT_TRUE(beam);
    EXPECT_EQ(beam->collider->gameObject().name(), "LowBeam");
    EXPECT_NEAR(beam->point.y, 1.2f, kTolerance);
    auto wall = physics->Raycast({-25, 1, 0}, {-1, 0, 0});
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->collider->gameObject().name(), "Wall");
}

TEST_F(WorldScene, WaterIsATaggedTriggerVolume1Point9MetresDeep) {
    GameObject* water = world->FindWithTag("Water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->layer(), world->layers().NameToLayer("Water"));
    Collider* volume = water->GetComponent<Collider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
    const Vec3 centre = water->transform().position();
    // The same vertical ray twice: with triggers it stops at the water's top, without them it
    // passes through to the solid bottom. The bounds check below then shows that the volume fills
    // the whole 1.9 m, leaving no gap above the bed.
    const float surface = GroundAt(centre.x, centre.z, QueryTriggerInteraction::Collide);
    const float bottom = GroundAt(centre.x, centre.z, QueryTriggerInteraction::Ignore);
    EXPECT_NEAR(surface, 0, kTolerance);
    EXPECT_NEAR(surface - bottom, 1.9f, kTolerance);
    EXPECT_NEAR(volume->bounds().size().y, 1.9f, kTolerance);

    GameObject* ladder = world->FindWithTag("Ladder");
    ASSERT_NE(ladder, nullptr);
    ASSERT_NE(ladder->GetComponent<Collider>(), nullptr);
    EXPECT_TRUE(ladder->GetComponent<Collider>()->isTrigger);
    // The ladder runs the tower's full height, against its face.
    const Bounds climb = ladder->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(climb.max().y, GroundAt(30, -20), kTolerance);
    // Ignoring triggers keeps the ladder's own volume out of the result, so the hit is the solid
    // face behind it. That face must lie exactly at the volume's +x side.
    auto face = physics->Raycast(climb.center, {1, 0, 0}, 5, LayerMask::Everything(),
                                 QueryTriggerInteraction::Ignore);
    ASSERT_TRUE(face);
    EXPECT_NEAR(face->point.x, climb.max().x, kTolerance);
}

TEST_F(WorldScene, HousesHaveDoorwaysAndStartPositionsStandOnTheGround) {
    const auto houses = world->FindObjectsWithTag("Building");
    ASSERT_EQ(houses.size(), 3u) << "the default world has three houses";
    for (GameObject* house : houses) {
        Transform* doorway = house->transform().Find("Doorway");
        ASSERT_NE(doorway, nullptr) << house->name();
        // A house's forward axis points from the door into the room. Rays and offsets are built
        // from the house's own axes, so the checks hold whichever way it is turned.
        const Vec3 inward = house->transform().forward();
        const Vec3 outside = doorway->position() - inward * 3.0f;
        // Through the doorway at 1 m up, the ray crosses the room to the back wall's inner
        // face; at 2.5 m it meets the lintel; beside the door, the front wall.
        auto through = physics->Raycast(outside + Vec3(0, 1, 0), inward);
        ASSERT_TRUE(through) << house->name();
        EXPECT_EQ(through->collider->gameObject().name(), "BackWall") << house->name();
        // 3 m to the doorway point, 0.15 m to the wall's inner face and 7.4 m of room: 10.55 m.
        // The lintel's outer face lies 0.15 m before the doorway point, hence 2.85 m below.
        EXPECT_NEAR(through->distance, 3 + 0.15f + 7.4f, kTolerance) << house->name();
        auto lintel = physics->Raycast(outside + Vec3(0, 2.5f, 0), inward);
        ASSERT_TRUE(lintel);
        EXPECT_EQ(lintel->collider->gameObject().name(), "Lintel") << house->name();
        EXPECT_NEAR(lintel->distance, 2.85f, kTolerance) << house->name();
        const Vec3 beside = outside + house->transform().right() * 1.5f + Vec3(0, 1, 0);
        auto wall = physics->Raycast(beside, inward);
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->collider->gameObject().name(), "FrontWallRight") << house->name();
    }
    const auto starts = world->FindObjectsWithTag("StartPosition");
    ASSERT_EQ(starts.size(), 4u) << "and four start positions";
    for (GameObject* start : starts) {
        const Vec3 p = start->transform().position();
        EXPECT_NEAR(GroundAt(p.x, p.z), p.y, kTolerance) << start->name();
        // Room to stand: nothing but the ground within a player's capsule.
        Collider* found[4];
        // The capsule's axis starts 0.5 m above the ground and its radius is 0.45 m, which leaves
        // 5 cm clear. The ground itself therefore does not count as an overlap.
        EXPECT_EQ(physics->OverlapCapsule(p + Vec3(0, 0.5f, 0), p + Vec3(0, 1.5f, 0), 0.45f, found),
                  0)
            << start->name();
    }
}

TEST_F(WorldScene, NavMeshFollowsTheGeometryAndIsTheSameInEveryWorld) {
    NavMesh* mesh = BuildNavMesh(*world);
    ASSERT_NE(mesh, nullptr);
    const Vec3 start = world->FindByName("StartPosition1")->transform().position();
    const float run30 = 3 / std::tan(30 * math::kDeg2Rad);
    const float run50 = 3 / std::tan(50 * math::kDeg2Rad);
    struct Goal {
        const char* name;
        Vec3 at;
        NavMeshPathStatus status;
    };
    // Complete means the path reaches the goal, Partial that it stops short. Together the goals
    // bracket the walkable limits: 30 degrees passes and 50 does not, a 0.35 m step can be
    // climbed, and the tower top at 6 m has no walkable way up.
    const std::vector<Goal> goals = {
        {"inside a house", {-10, 0, -14}, NavMeshPathStatus::Complete},
        {"up the 30 degree slope", {10 + run30 + 3, 3, 22}, NavMeshPathStatus::Complete},
        {"up the 50 degree slope", {10 + run50 + 3, 3, 32}, NavMeshPathStatus::Partial},
        {"onto the 0.35 m step", {-8, 0.35f, 32}, NavMeshPathStatus::Complete},
        {"onto the tower", {30, 6, -20}, NavMeshPathStatus::Partial},
    };
    for (const auto& g : goals)
        EXPECT_EQ(mesh->CalculatePath(start, g.at).status, g.status) << g.name;
    // Under the 1.2 m beam there is no room to stand.
    EXPECT_FALSE(mesh->SamplePosition({-20, 0, 0}, 0.3f));

    // A second world from the same content (another peer) builds the same mesh.
    test::TestWorld other(content);
    Populate(other);
    NavMesh* copy = BuildNavMesh(other);
    ASSERT_NE(copy, nullptr);
    // Equal counts alone could hide differently shaped polygons, so the corners of one path across
    // each mesh are compared as well.
    EXPECT_EQ(copy->polygonCount(), mesh->polygonCount());
    const NavMeshPath a = mesh->CalculatePath(start, {15, 0, -14});
    const NavMeshPath b = copy->CalculatePath(start, {15, 0, -14});
    EXPECT_EQ(a.corners, b.corners);
}

}  // namespace
}  // namespace survival
