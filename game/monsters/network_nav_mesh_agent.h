#pragma once
// Keeps each client's copy of a navigation agent in step with the server's by sending, only
// when it changes, the destination while the agent follows a path and its velocity otherwise;
// the client's own agent does the walking. Jumps that walking cannot explain go as warps.
//
// State message (full and delta alike): position (Vec3), speed (float), has path (bool), then
// destination (Vec3) and stopping distance (float) with a path, or velocity (Vec3) without.

#include "engine/math/vector.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class NavMeshAgent;
class Transform;

class NetworkNavMeshAgent : public NetworkComponentNonAlloc {
  public:
    NetworkNavMeshAgent();

    /// The agent has a path, or one is being computed.
    bool HasPath() const;
    /// Turns the object about the vertical axis to face `position`.
    void LookAtY(const Vec3& position);
    /// Turns `transform` about the vertical axis to face `position`'s x and z.
    static void TurnAboutY(Transform& transform, const Vec3& position);
    /// Observer call: places every client's agent at `position` without walking.
    void RpcWarped(Vec3 position);

    void OnSerialize(NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(NetworkReader& reader, bool initialState) override;

    /// Client: the velocity held while the server's agent has no path.
    const Vec3& requiredVelocity() const { return requiredVelocity_; }

  protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

  private:
    NavMeshAgent* agent() const;

    mutable Ref<NavMeshAgent> agent_;
    Vec3 requiredVelocity_{0, 0, 0};
    Vec3 lastUpdatePosition_{0, 0, 0};
    Vec3 lastSerializedDestination_{0, 0, 0};
    Vec3 lastSerializedVelocity_{0, 0, 0};
    bool hadPath_ = false;
};

}  // namespace survival
