/*
 * Checks the parts of presentation that need no window: the triangles built for a shape, the
 * bounds that go with them, reading a renderer from JSON, and the camera's projection. The shape
 * test sends one set of settings through BuildMesh and through a MeshRenderer's bounds, then
 * compares the two. The other tests place objects in a TestWorld and question their components
 * directly, so no frame is drawn and the world is not stepped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/content.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/register_presentation_components.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// Fills in the fields of all kinds at once, so one function serves the whole loop. The height
// field's 3 by 2 samples need exactly 6 heights.
ShapeSettings Shape(MeshShape kind) {
    ShapeSettings s;
    s.shape = kind;
    s.size = {2, 3, 4};
    s.radius = 0.5f;
    s.height = 2;
    s.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.triangles = {0, 1, 2};
    s.samplesX = 3;
    s.samplesZ = 2;
    s.heights = {0, 1, 0, 0, 0.5f, 0};
    return s;
}

TEST(MeshShapes, EveryShapeBuildsTrianglesInsideItsBounds) {
    test::TestWorld world;
    for (MeshShape kind :
         {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder,
          MeshShape::Plane, MeshShape::TriangleMesh, MeshShape::HeightField}) {
        SCOPED_TRACE(MeshShapeName(kind));
        auto& renderer = world.CreateObject().AddComponent<MeshRenderer>();
        renderer.shape = Shape(kind);
        const MeshData mesh = BuildMesh(renderer.shape);
        ASSERT_FALSE(mesh.indices.empty());
        EXPECT_EQ(mesh.indices.size() % 3, 0u);
        EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
        // Fatal on purpose: together with the non-empty check above it proves that positions[0]
        // exists below.
        for (uint32_t i : mesh.indices)
            ASSERT_LT(i, mesh.positions.size());
        const RenderBounds b = renderer.localBounds();
        // Starts from a real vertex, not from zero, so a mesh that lies away from the origin is
        // still measured correctly.
        Vec3 lo = mesh.positions[0], hi = lo;
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            lo = glm::min(lo, mesh.positions[i]);
            hi = glm::max(hi, mesh.positions[i]);
            EXPECT_NEAR(glm::length(mesh.normals[i]), 1, 1e-3f);
        }
        // The bounds hold the mesh snugly.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[axis], b.min[axis], 1e-3f) << "axis " << axis;
            EXPECT_NEAR(hi[axis], b.max[axis], 1e-3f) << "axis " << axis;
        }
    }
}

TEST(MeshShapes, BadMeshDataIsDroppedNotDrawnWrong) {
    ShapeSettings mesh = Shape(MeshShape::TriangleMesh);
    // With three vertices, 0 to 2 are valid indices. The first triple stays, the second names
    // vertex 7 and goes, and the trailing 2, 1 make no full triangle, so 3 indices remain.
    mesh.triangles = {0, 1, 2, 0, 1, 7, 2, 1};
    EXPECT_EQ(BuildMesh(mesh).indices.size(), 3u);
    ShapeSettings field = Shape(MeshShape::HeightField);
    // Leaves 5 heights for 3 * 2 = 6 samples; the whole field is refused, not just the cell that
    // lacks a corner.
    field.heights.pop_back();
    EXPECT_TRUE(BuildMesh(field).indices.empty());
}

TEST(MeshRenderer, WorldBoundsFollowTheTransform) {
    test::TestWorld world;
    GameObject& object = world.CreateObject();
    object.transform().SetPosition({10, 0, 0});
    object.transform().SetEulerAngles({0, 90, 0});
    object.transform().SetLocalScale({2, 2, 2});
    auto& renderer = object.AddComponent<MeshRenderer>();
    // Scaled by 2, the box measures 2 by 2 by 8. The quarter turn about y lays its long side along
    // x, hence 8 in x and 2 in z.
    renderer.shape.size = {1, 1, 4};
    const RenderBounds b = renderer.bounds();
    EXPECT_NEAR(b.size().x, 8, 1e-4f);
    EXPECT_NEAR(b.size().z, 2, 1e-4f);
    EXPECT_NEAR(b.center().x, 10, 1e-4f);
}

TEST(MeshRenderer, ReadsItsShapeFromContent) {
    ComponentRegistry registry;
    RegisterPresentationComponents(registry);
    LayerTable layers;
    const auto node = ObjectTemplate::ParseNode(
        Json::parse(R"({"components": [{"type": "MeshRenderer", "shape": "capsule", "radius": 0.3,
                        "color": [1, 0, 0, 1], "texture": "wood.png"}]})"),
        "node", registry, layers);
    test::TestWorld world;
    GameObject& object = Instantiate(world, node, nullptr);
    auto* renderer = object.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->shape.shape, MeshShape::Capsule);
    EXPECT_FLOAT_EQ(renderer->shape.radius, 0.3f);
    EXPECT_EQ(renderer->material.texture, "wood.png");

    // An unknown shape name must fail while the content is parsed, before any object is made from
    // it.
    EXPECT_THROW(ObjectTemplate::ParseNode(
                     Json::parse(R"({"components": [{"type": "MeshRenderer", "shape": "cone"}]})"),
                     "node", registry, layers),
                 ContentError);
}

TEST(Camera, ProjectsWhatLiesAheadToTheScreenCentre) {
    test::TestWorld world;
    GameObject& eye = world.CreateObject();
    eye.transform().SetPosition({0, 2, -10});
    auto& camera = eye.AddComponent<Camera>();
    const Vec2 screen{800, 600};
    // The unturned camera looks along +z, so a point 10 units ahead lands at half of 800 by 600,
    // and z carries the distance.
    const Vec3 centre = camera.WorldToScreenPoint({0, 2, 0}, screen);
    EXPECT_NEAR(centre.x, 400, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-3f);
    // Right is right and up is up on screen.
    EXPECT_GT(camera.WorldToScreenPoint({1, 2, 0}, screen).x, 400);
    // Screen y grows downwards, so a higher point has a smaller y.
    EXPECT_LT(camera.WorldToScreenPoint({0, 3, 0}, screen).y, 300);
    // And back again.
    const Vec3 back = camera.ScreenToWorldPoint({600, 100}, screen, 10);
    const Vec3 again = camera.WorldToScreenPoint(back, screen);
    EXPECT_NEAR(again.x, 600, 1e-2f);
    EXPECT_NEAR(again.y, 100, 1e-2f);

    // The enabled camera with the highest depth is the main one.
    auto& other = world.CreateObject().AddComponent<Camera>();
    other.depth = 1;
    EXPECT_EQ(Camera::Main(world), &other);
    other.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), &camera);
}

}  // namespace
}  // namespace survival
