/*
 * Builds collider objects for physics tests and strips scene JSON down to the parts a registry
 * knows. Each shape helper creates one object, places it, sets the collider's dimensions and then
 * refreshes it, while meshes hand their data over through SetMesh. The returned references point
 * at components of objects created in the scene's own world.
 */
#include "tests/support/physics_scene.h"

namespace survival::test {

// The header declares world before physics, so the world is already built when its physics is
// looked up.
PhysicsScene::PhysicsScene() : physics(PhysicsWorld::Of(world)) {}

BoxCollider& PhysicsScene::Box(const Vec3& position, const Vec3& size, const Vec3& euler,
                               const std::string& name, int layer) {
    GameObject& object = world.CreateObject(name);
    object.SetLayer(layer);
    object.transform().SetPosition(position);
    object.transform().SetEulerAngles(euler);
    auto& box = object.AddComponent<BoxCollider>();
    box.size = size;
    box.Refresh();
    return box;
}

BoxCollider& PhysicsScene::TriggerBox(const Vec3& position, const Vec3& size,
                                      const std::string& name) {
    // Box has already refreshed the collider as a solid one, so it is refreshed again once the
    // trigger flag is set.
    BoxCollider& box = Box(position, size, {0, 0, 0}, name);
    box.isTrigger = true;
    box.Refresh();
    return box;
}

SphereCollider& PhysicsScene::Sphere(const Vec3& position, float radius, const std::string& name) {
    GameObject& object = world.CreateObject(name);
    object.transform().SetPosition(position);
    auto& sphere = object.AddComponent<SphereCollider>();
    sphere.radius = radius;
    sphere.Refresh();
    return sphere;
}

CapsuleCollider& PhysicsScene::Capsule(const Vec3& position, float radius, float height,
                                       const std::string& name) {
    GameObject& object = world.CreateObject(name);
    object.transform().SetPosition(position);
    auto& capsule = object.AddComponent<CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = height;
    capsule.Refresh();
    return capsule;
}

MeshCollider& PhysicsScene::Mesh(std::vector<Vec3> vertices, std::vector<int> triangles,
                                 const Vec3& position, const std::string& name) {
    GameObject& object = world.CreateObject(name);
    object.transform().SetPosition(position);
    auto& mesh = object.AddComponent<MeshCollider>();
    mesh.SetMesh(std::move(vertices), std::move(triangles));
    return mesh;
}

MeshCollider& PhysicsScene::TwoTriangleFloor(float size, float y) {
    const float h = size / 2;
    // The height goes into the vertices while the object stays at the origin. Size 10 gives
    // corners at -5 and 5. Both triangles share the diagonal 0-2 and are wound so that (b - a) x
    // (c - a) points up; swapping two indices would turn a face downwards.
    return Mesh({{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}}, {0, 2, 1, 0, 3, 2}, {0, 0, 0},
                "Floor");
}

// Works on a copy and recurses through "children" and "objects"; other keys are carried over
// unchanged. A child with a "template" key is dropped with its whole subtree, but the node passed
// in is not tested for one.
Json GeometryOnly(const Json& node, const ComponentRegistry& registry) {
    Json out = Json::object();
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (it.key() == "components") {
            Json kept = Json::array();
            for (const Json& c : *it)
                if (registry.Find(c.value("type", ""))) kept.push_back(c);
            out["components"] = kept;
        } else if (it.key() == "children" || it.key() == "objects") {
            Json kept = Json::array();
            for (const Json& child : *it)
                if (!child.contains("template")) kept.push_back(GeometryOnly(child, registry));
            out[it.key()] = kept;
        } else {
            out[it.key()] = *it;
        }
    }
    return out;
}

}  // namespace survival::test
