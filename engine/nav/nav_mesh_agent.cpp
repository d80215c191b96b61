/*
 * Moves an object over a navigation mesh with its own Detour query for searching and a path
 * corridor for following the result. SetDestination opens a sliced search, ContinueSearch advances
 * it and loads the finished polygon path into the corridor, and Update then picks Walk for a path
 * or Slide for a held velocity. OnEnable, SetDestination, Warp and Update call Attach before they
 * use the query, since polygon references only hold for the mesh they came from. placed_ mirrors
 * the transform, which is how Update spots a move made elsewhere.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"

namespace survival {

namespace {
constexpr int kMaxPath = 256;
constexpr int kMaxNodes = 1024;
constexpr int kMaxCorners = 4;
// Closer than this to the destination counts as there when the stopping distance is 0.
constexpr float kArrival = 1e-3f;
// A transform moved further than this by someone else is placed on the mesh again.
constexpr float kMovedElsewhere = 1e-3f;

const float* Ptr(const Vec3& v) {
    return &v.x;
}
}  // namespace

NavMeshAgent::NavMeshAgent() : corridor_(std::make_unique<dtPathCorridor>()) {
    corridor_->init(kMaxPath);
}

NavMeshAgent::~NavMeshAgent() {
    dtFreeNavMeshQuery(query_);
}

float NavMeshAgent::remainingDistance() const {
    // Tested first, because an older path can still be walked while its replacement is searched.
    if (pathPending_) return std::numeric_limits<float>::infinity();
    return hasPath_ ? remaining_ : 0.0f;
}

bool NavMeshAgent::Attach() {
    NavMesh* mesh = NavMesh::Find(world());
    const uint64_t generation = NavMesh::Generation(world());
    // The generation is compared too, because a rebuilt mesh can be allocated at the address of
    // the old one.
    if (mesh == mesh_ && generation == meshGeneration_ && query_) return true;
    // A new (or rebuilt) mesh: everything the agent knew pointed into the old one.
    mesh_ = mesh;
    meshGeneration_ = generation;
    onMesh_ = pathPending_ = hasPath_ = false;
    dtFreeNavMeshQuery(query_);
    query_ = nullptr;
    if (!mesh_) return false;
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_->detour(), kMaxNodes))) {
        dtFreeNavMeshQuery(query_);
        query_ = nullptr;
        mesh_ = nullptr;
        return false;
    }
    return true;
}

bool NavMeshAgent::PlaceAt(const Vec3& position) {
    dtPolyRef ref = 0;
    Vec3 nearest;
    const Vec3 extents = mesh_->searchExtents();
    query_->findNearestPoly(Ptr(position), Ptr(extents), &mesh_->filter(), &ref, &nearest.x);
    if (!ref) {
        onMesh_ = false;
        return false;
    }
    corridor_->reset(ref, Ptr(nearest));
    onMesh_ = true;
    placed_ = nearest;
    transform().SetPosition(nearest);
    return true;
}

void NavMeshAgent::OnEnable() {
    if (Attach()) PlaceAt(transform().position());
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    destination_ = target;
    heldVelocity_ = false;
    if (!Attach()) return false;
    if (!onMesh_ && !PlaceAt(transform().position())) return false;
    dtPolyRef endRef = 0;
    const Vec3 extents = mesh_->searchExtents();
    query_->findNearestPoly(Ptr(target), Ptr(extents), &mesh_->filter(), &endRef, &target_.x);
    if (!endRef) return false;
    // A destination that stays on the path's last polygon (a chase renewed every frame) only
    // moves the path's end: no search, so it costs none of the frame's budget.
    if (hasPath_ && !pathPending_ && endRef == corridor_->getLastPoly() &&
        corridor_->moveTargetPosition(Ptr(target_), query_, &mesh_->filter())) {
        // The corridor may have clamped the end to its surface, so the point is read back for the
        // distance sums in Walk.
        const float* end = corridor_->getTarget();
        target_ = Vec3(end[0], end[1], end[2]);
        return true;
    }
    if (dtStatusFailed(query_->initSlicedFindPath(corridor_->getFirstPoly(), endRef,
                                                  corridor_->getPos(), Ptr(target_),
                                                  &mesh_->filter())))
        return false;
    pathPending_ = true;
    // The first slice runs at once, so a short path can be ready on return; true only says that
    // the search began, not that a path was found.
    ContinueSearch();
    return true;
}

void NavMeshAgent::ContinueSearch() {
    const int granted = mesh_->TakeIterations(time().frameCount(), kMaxNodes);
    // With the frame's budget spent, the search stays pending and Update tries again next frame.
    if (granted <= 0) return;
    int used = 0;
    dtStatus status = query_->updateSlicedFindPath(granted, &used);
    // Granted 100 and done after 30, the search hands 70 back for other agents.
    mesh_->ReturnIterations(granted - used);
    if (dtStatusInProgress(status)) return;
    pathPending_ = false;
    dtPolyRef path[kMaxPath];
    int count = 0;
    if (dtStatusSucceed(status)) status = query_->finalizeSlicedFindPath(path, &count, kMaxPath);
    if (dtStatusFailed(status) || count == 0) {
        hasPath_ = false;
        return;
    }
    // A partial path ends as near to the destination as its last polygon allows.
    Vec3 end = target_;
    query_->closestPointOnPoly(path[count - 1], Ptr(target_), &end.x, nullptr);
    corridor_->setCorridor(Ptr(end), path, count);
    hasPath_ = true;
    // Straight-line estimate that stands until Walk measures the corners.
    remaining_ = math::Distance(placed_, end);
}

void NavMeshAgent::SetVelocity(const Vec3& velocity) {
    velocity_ = velocity;
    heldVelocity_ = velocity != Vec3(0);
}

void NavMeshAgent::ResetPath() {
    pathPending_ = hasPath_ = heldVelocity_ = false;
    velocity_ = Vec3(0);
    remaining_ = 0;
    if (onMesh_) corridor_->reset(corridor_->getFirstPoly(), corridor_->getPos());
}

bool NavMeshAgent::Warp(const Vec3& position) {
    ResetPath();
    if (!Attach()) return false;
    return PlaceAt(position);
}

void NavMeshAgent::Update() {
    if (!Attach()) return;
    const Vec3 here = transform().position();
    if (!onMesh_ || math::Distance(here, placed_) > kMovedElsewhere) {
        // Moved by someone else: follow along the surface, or start again from there.
        if (onMesh_ && hasPath_ && corridor_->movePosition(Ptr(here), query_, &mesh_->filter())) {
            placed_ = here;
        } else if (!PlaceAt(here)) {
            return;
        }
    }
    // Comes before the move so that a path finished in this slice is walked in the same frame.
    if (pathPending_) ContinueSearch();
    if (hasPath_ && !isStopped) {
        Walk(time().deltaTime());
    } else if (heldVelocity_ && !isStopped) {
        Slide(time().deltaTime());
    } else {
        velocity_ = Vec3(0);
    }
}

void NavMeshAgent::Slide(float dt) {
    const Vec3 goal = placed_ + velocity_ * dt;
    dtPolyRef visited[16];
    int count = 0;
    Vec3 now = placed_;
    // moveAlongSurface stops at borders but does not fit the height of the result, hence the
    // getPolyHeight call after it. The last visited polygon is the one under the new point and
    // becomes the whole corridor.
    if (dtStatusFailed(query_->moveAlongSurface(corridor_->getFirstPoly(), Ptr(placed_), Ptr(goal),
                                                &mesh_->filter(), &now.x, visited, &count, 16)) ||
        count == 0)
        return;
    float height;
    if (dtStatusSucceed(query_->getPolyHeight(visited[count - 1], Ptr(now), &height)))
        now.y = height;
    corridor_->reset(visited[count - 1], Ptr(now));
    placed_ = now;
    transform().SetPosition(now);
}

void NavMeshAgent::Walk(float dt) {
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    const int count =
        corridor_->findCorners(corners, flags, polys, kMaxCorners, query_, &mesh_->filter());
    const Vec3 from(corridor_->getPos()[0], corridor_->getPos()[1], corridor_->getPos()[2]);
    // At most kMaxCorners corners are returned, so the end flag on the last one tells whether they
    // reach the end of the path.
    const bool endInSight = count > 0 && (flags[count - 1] & DT_STRAIGHTPATH_END);
    float remaining = 0;
    Vec3 previous = from;
    for (int i = 0; i < count; ++i) {
        const Vec3 corner(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        remaining += math::Distance(previous, corner);
        previous = corner;
    }
    // Beyond the corners in sight the rest is at least the straight line to the end.
    if (!endInSight) remaining += math::Distance(previous, target_);
    const float stop = std::max(stoppingDistance, kArrival);
    if (count == 0 || (endInSight && remaining <= stop)) {
        remaining_ = remaining;
        hasPath_ = false;
        velocity_ = Vec3(0);
        return;
    }
    // Walk along the corner polyline, never past the stopping point.
    float step = speed * dt;
    // With 2.05 left and a stopping distance of 2, a step of 0.07 is cut to 0.05.
    if (endInSight) step = std::min(step, remaining - stoppingDistance);
    Vec3 goal = from;
    float left = step;
    previous = from;
    // With corners 2 and then 3 apart and a step of 3, the first corner uses up 2 and the goal
    // lies a third of the way along the second leg.
    for (int i = 0; i < count && left > 0; ++i) {
        const Vec3 corner(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        const float length = math::Distance(previous, corner);
        if (length >= left) {
            goal = previous + (corner - previous) * (left / length);
            left = 0;
        } else {
            goal = corner;
            left -= length;
        }
        previous = corner;
    }
    corridor_->movePosition(Ptr(goal), query_, &mesh_->filter());
    Vec3 now(corridor_->getPos()[0], corridor_->getPos()[1], corridor_->getPos()[2]);
    float height;
    if (dtStatusSucceed(query_->getPolyHeight(corridor_->getFirstPoly(), Ptr(now), &height)))
        now.y = height;
    // Taken from the distance really covered, so a border that cuts the move short shows in the
    // velocity; a zero dt would divide by zero.
    velocity_ = dt > 0 ? (now - placed_) / dt : Vec3(0);
    // Must match the transform set below, or the next Update takes this move for someone else's.
    placed_ = now;
    transform().SetPosition(now);
    remaining_ = std::max(remaining - math::Distance(from, now), 0.0f);
    // Tested again after the move, so the path ends in the frame of arrival.
    if (endInSight && remaining_ <= stop) {
        hasPath_ = false;
        velocity_ = Vec3(0);
    }
}

}  // namespace survival
