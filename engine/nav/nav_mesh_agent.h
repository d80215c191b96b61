#pragma once
// An agent that walks its object over the world's navigation mesh. Paths are found a slice at
// a time within the mesh's per-frame iteration budget, so `pathPending` may stay true for a few
// frames; the agent then follows a Detour path corridor at `speed` and stops within
// `stoppingDistance` of the destination, which ends its path.

#include <limits>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class dtNavMeshQuery;
class dtPathCorridor;

namespace survival {

class NavMesh;

class NavMeshAgent : public Component {
  public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    /// Metres per second along the path.
    float speed = 3.5f;
    /// The agent stops and ends its path once this close to the destination.
    float stoppingDistance = 0;
    /// Stops walking without dropping the path.
    bool isStopped = false;

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("stoppingDistance", stoppingDistance);
        v("isStopped", isStopped);
    }

    /// Asks for a path to `target`; false when no point of the mesh is near it (or no mesh).
    bool SetDestination(const Vec3& target);
    /// The last destination asked for.
    const Vec3& destination() const { return destination_; }
    /// A path was asked for and is still being searched.
    bool pathPending() const { return pathPending_; }
    /// The agent has a path it is following.
    bool hasPath() const { return hasPath_; }
    /// Distance left along the path; infinity while the path is pending, 0 without a path.
    float remainingDistance() const;
    /// Velocity of the last frame's move.
    const Vec3& velocity() const { return velocity_; }
    /// Whether the agent stands on the mesh.
    bool isOnNavMesh() const { return onMesh_; }
    /// Moves the agent to the mesh point nearest `position` at once, dropping its path.
    bool Warp(const Vec3& position);
    /// Drops the path; the agent stands still.
    void ResetPath();
    /// Moves the agent along the mesh at `velocity` while it has no path, until the velocity or
    /// the path is changed (zero stops it at once).
    void SetVelocity(const Vec3& velocity);

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    bool Attach();
    bool PlaceAt(const Vec3& position);
    bool StartSearch();
    void ContinueSearch();
    void Walk(float dt);
    void Slide(float dt);

    NavMesh* mesh_ = nullptr;
    uint64_t meshGeneration_ = 0;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtPathCorridor> corridor_;
    Vec3 destination_{0, 0, 0};
    Vec3 target_{0, 0, 0};  // the destination on the mesh
    Vec3 velocity_{0, 0, 0};
    Vec3 placed_{0, 0, 0};  // where the agent last put its transform
    float remaining_ = 0;
    bool onMesh_ = false;
    bool pathPending_ = false;
    bool hasPath_ = false;
    bool heldVelocity_ = false;  // a velocity given with SetVelocity, not a walk's
};

}  // namespace survival
