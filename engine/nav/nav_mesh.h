#pragma once
// A navigation mesh: walkable polygons built with Recast, queried with Detour. A world holds
// at most one (see BuildNavMesh); every query works on the mesh's upper surface.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_settings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace survival {

class World;

/// Where a mesh ray test was stopped by the mesh's border.
struct NavMeshHit {
    Vec3 position{0, 0, 0};
    /// Normal of the border edge that stopped it, in the horizontal plane.
    Vec3 normal{0, 0, 0};
    /// Distance from the start to `position`.
    float distance = 0;
};

enum class NavMeshPathStatus : uint8_t {
    /// The path ends at the requested point.
    Complete,
    /// The point cannot be reached; the path ends as near to it as the mesh allows.
    Partial,
    /// No path: the start or the end is off the mesh.
    Invalid,
};

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    /// The straightened path from start to end, both included.
    std::vector<Vec3> corners;
    float Length() const;
};

class NavMesh {
  public:
    /// Builds a mesh from world-space triangles (index triples) whose front face, the side
    /// cross(b - a, c - a) points to, is the walkable side; nullptr when nothing is walkable.
    static std::unique_ptr<NavMesh> Build(std::span<const Vec3> vertices,
                                          std::span<const int> indices,
                                          const NavMeshSettings& settings);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// The mesh of a world, or nullptr when none was built.
    static NavMesh* Find(World& world);
    /// Gives a world its mesh (nullptr removes it).
    static void Set(World& world, std::unique_ptr<NavMesh> mesh);
    /// Counts the meshes a world was given, so agents notice a rebuilt mesh.
    static uint64_t Generation(World& world);

    const NavMeshSettings& settings() const { return settings_; }
    int polygonCount() const;

    /// The nearest point on the mesh within `maxDistance` of `position`.
    std::optional<Vec3> SamplePosition(const Vec3& position, float maxDistance) const;
    /// Walks the mesh surface straight from `source` towards `target`; the point where a
    /// border stops it, or nullopt when the way is clear. A source off the mesh is blocked at once.
    std::optional<NavMeshHit> Raycast(const Vec3& source, const Vec3& target) const;
    NavMeshPath CalculatePath(const Vec3& from, const Vec3& to) const;
    /// A point on the mesh within `radius` (horizontally) of `center`, uniformly drawn;
    /// nullopt when no attempt lands on the mesh.
    std::optional<Vec3> RandomPointInDisk(const Vec3& center, float radius,
                                          std::mt19937& random) const;

    /// Path-finding iterations all agents of a world may spend per frame together; it outlives
    /// a rebuilt mesh. Starts at the settings' value of the first mesh built.
    static int PathfindingIterationsPerFrame(World& world);
    static void SetPathfindingIterationsPerFrame(World& world, int iterations);

    /// Takes up to `wanted` path-finding iterations from this frame's budget.
    int TakeIterations(uint64_t frame, int wanted);
    /// Gives back iterations taken but not used.
    void ReturnIterations(int unused) { budgetLeft_ += unused; }

    // --- for agents ---
    dtNavMesh* detour() const { return mesh_; }
    const dtQueryFilter& filter() const { return *filter_; }
    /// Box half size used to find the polygon under a point.
    Vec3 searchExtents() const;

  private:
    NavMesh() = default;

    NavMeshSettings settings_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    int iterationsPerFrame_ = 100;
    uint64_t budgetFrame_ = ~uint64_t{0};
    int budgetLeft_ = 0;
};

}  // namespace survival
