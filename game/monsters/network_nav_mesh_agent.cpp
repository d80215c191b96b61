/*
 * Mirrors a server agent's movement on clients. On the server, `LateUpdate` compares the agent
 * with the values `OnSerialize` last wrote and marks the component dirty, or sends a warp when the
 * object has jumped. On a client, `OnDeserialize` either gives the local agent the destination or
 * stores a velocity, which `Update` applies again each frame until a later message replaces it. A
 * host skips the client side, since its agent is the server's own.
 */
#include "game/monsters/network_nav_mesh_agent.h"

#include <string>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/net/network_reader.h"
#include "engine/net/network_writer.h"
#include "game/common/extensions.h"

namespace survival {

namespace {
std::string Text(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}
}  // namespace

NetworkNavMeshAgent::NetworkNavMeshAgent() {
    RegisterObserverCall<&NetworkNavMeshAgent::RpcWarped>("RpcWarped");
}

NavMeshAgent* NetworkNavMeshAgent::agent() const {
    // Asked several times a frame; a search of the object costs a cast per component.
    if (NavMeshAgent* found = agent_.Get()) return found;
    NavMeshAgent* found = GetComponent<NavMeshAgent>();
    agent_ = found;
    return found;
}

bool NetworkNavMeshAgent::HasPath() const {
    const NavMeshAgent* a = agent();
    return a && (a->hasPath() || a->pathPending());
}

void NetworkNavMeshAgent::LookAtY(const Vec3& position) {
    TurnAboutY(transform(), position);
}

void NetworkNavMeshAgent::TurnAboutY(Transform& transform, const Vec3& position) {
    const Vec3 here = transform.position();
    const Vec3 flat(position.x - here.x, 0, position.z - here.z);
    // A point straight above or below gives no direction to face, so the object keeps its heading.
    if (glm::length(flat) > 1e-5f) transform.SetForward(flat);
}

void NetworkNavMeshAgent::Start() {
    lastUpdatePosition_ = transform().position();
}

void NetworkNavMeshAgent::LateUpdate() {
    // After every Update, so the monster's decision and the agent's step of this frame are in.
    if (!isServer()) return;
    NavMeshAgent* a = agent();
    if (!a) return;
    const bool hasPath = HasPath();
    const Vec3 position = transform().position();
    bool send = false;
    if (hasPath) {
        send = a->destination() != lastSerializedDestination_;
    } else if (a->velocity() != lastSerializedVelocity_) {
        send = true;
    } else if (math::Distance(position, lastUpdatePosition_) > a->speed) {
        // Reached without a path and with unchanged velocity, when one frame moved the object more
        // than `speed` metres. Walking at speed 1 covers 0.02 metres in a frame of 0.02 seconds,
        // so a jump of over 1 metre is far beyond walking.
        CallObservers<&NetworkNavMeshAgent::RpcWarped>(position);
    } else {
        send = hadPath_;  // the path has just ended
    }
    if (send) SetDirtyBits(1);
    lastUpdatePosition_ = position;
    hadPath_ = hasPath;
}

void NetworkNavMeshAgent::Update() {
    if (isServer() || !isClient()) return;
    if (requiredVelocity_ == Vec3(0)) return;
    NavMeshAgent* a = agent();
    if (!a) return;
    Extensions::ResetMovement(*a);
    a->SetVelocity(requiredVelocity_);
    LookAtY(transform().position() + requiredVelocity_);
}

void NetworkNavMeshAgent::RpcWarped(Vec3 position) {
    if (isServer()) return;  // a host's agent is already there
    if (NavMeshAgent* a = agent()) a->Warp(position);
}

// Writing also records what was sent, for `LateUpdate` to compare with. The order of the fields
// must match `OnDeserialize`, and `hasPath` decides which of the two endings follows.
void NetworkNavMeshAgent::OnSerialize(NetworkWriter& writer, bool /*initialState*/) {
    NavMeshAgent* a = agent();
    const bool hasPath = HasPath();
    writer.WriteVec3(transform().position());
    writer.WriteFloat(a ? a->speed : 0);
    writer.WriteBool(hasPath);
    if (hasPath) {
        lastSerializedDestination_ = a->destination();
        writer.WriteVec3(lastSerializedDestination_);
        writer.WriteFloat(a->stoppingDistance);
    } else {
        lastSerializedVelocity_ = a ? a->velocity() : Vec3(0);
        writer.WriteVec3(lastSerializedVelocity_);
    }
}

void NetworkNavMeshAgent::OnDeserialize(NetworkReader& reader, bool /*initialState*/) {
    // The whole message is read before any return, so the reader stands at its end even on a host
    // or without an agent.
    const Vec3 position = reader.ReadVec3();
    const float speed = reader.ReadFloat();
    const bool hasPath = reader.ReadBool();
    Vec3 destination{0, 0, 0}, velocity{0, 0, 0};
    float stoppingDistance = 0;
    if (hasPath) {
        destination = reader.ReadVec3();
        stoppingDistance = reader.ReadFloat();
    } else {
        velocity = reader.ReadVec3();
    }
    NavMeshAgent* a = agent();
    if (!a || isServer()) return;  // a host's own agent is the server's
    a->speed = speed;
    if (hasPath) {
        if (a->isOnNavMesh()) {
            a->stoppingDistance = stoppingDistance;
            a->SetDestination(destination);
        } else {
            log::Warning("NetworkNavMeshAgent.OnDeserialize: agent not on NavMesh, name=" + name() +
                         " position=" + Text(transform().position()) +
                         " destination=" + Text(destination));
        }
        // A velocity left over from before would make `Update` reset the agent's movement on the
        // next frame and lose the path just given.
        requiredVelocity_ = Vec3(0);
    } else {
        a->ResetPath();
        requiredVelocity_ = velocity;
    }
    // Small lag is left for the agent to walk off; a gap of more than twice the speed is closed by
    // a warp, which at speed 5 means beyond 10 metres.
    if (math::Distance(transform().position(), position) > 2 * speed && a->isOnNavMesh())
        a->Warp(position);
}

}  // namespace survival
