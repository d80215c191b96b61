#include "engine/nav/nav_mesh_builder.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/world_system.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/height_field_collider.h"
#include "engine/physics/mesh_collider.h"

namespace survival {

NavMesh* BuildNavMesh(World& world, const NavMeshSettings& settings) {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    // Creation order, so that every peer that loads the scene feeds Recast the same input.
    for (Collider* collider : world.FindObjectsOfType<Collider>()) {
        if (!collider->isActiveAndEnabled() || collider->isTrigger) continue;
        if (collider->attachedRigidbody()) continue;  // moves, so not part of the ground
        if (!settings.walkableLayers.Contains(collider->gameObject().layer())) continue;
        const std::size_t first = indices.size();
        collider->AppendTriangles(vertices, indices);
        // Meshes and terrain are open surfaces whose winding nobody promises: face them up.
        // Boxes, spheres and capsules come wound outwards, so their undersides stay unwalkable.
        if (dynamic_cast<MeshCollider*>(collider) || dynamic_cast<HeightFieldCollider*>(collider))
            for (std::size_t i = first; i + 2 < indices.size(); i += 3) {
                const Vec3& a = vertices[indices[i]];
                const Vec3 n =
                    math::Cross(vertices[indices[i + 1]] - a, vertices[indices[i + 2]] - a);
                if (n.y < 0) std::swap(indices[i + 1], indices[i + 2]);
            }
    }
    std::unique_ptr<NavMesh> mesh = NavMesh::Build(vertices, indices, settings);
    if (!mesh)
        log::Warning("navigation mesh: nothing walkable among " +
                     std::to_string(indices.size() / 3) + " triangle(s)");
    NavMesh* result = mesh.get();
    NavMesh::Set(world, std::move(mesh));
    return result;
}

namespace {

class NavMeshRebuild final : public WorldSystem {
  public:
    explicit NavMeshRebuild(World& world) : world_(world) {}
    bool pending = false;

    // After deferred destruction, so removed colliders are gone from the input.
    void EndFrame() override {
        if (!pending) return;
        pending = false;
        if (const NavMesh* mesh = NavMesh::Find(world_)) BuildNavMesh(world_, mesh->settings());
    }

  private:
    World& world_;
};

}  // namespace

void RebuildNavMeshAtEndOfFrame(World& world) {
    if (!NavMesh::Find(world)) return;
    auto* rebuild = world.GetSystem<NavMeshRebuild>();
    if (!rebuild) rebuild = &world.AddSystem<NavMeshRebuild>(world);
    rebuild->pending = true;
}

}  // namespace survival
