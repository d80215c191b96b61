/*
 * Builds a Detour navigation mesh from plain triangles with Recast, keeps it in a slot of the
 * world and answers position, ray and path queries on it. Build runs the Recast stages in order,
 * bakes the result into one Detour tile and prepares the query object and filter that the queries
 * share. Set moves a mesh into the slot, from which Find lends it out. The iteration budget lives
 * in the slot too, so it outlasts a change of mesh; the current mesh holds a copy, which
 * TakeIterations deals out frame by frame.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"

namespace survival {

namespace {

// Build sets this bit on walkable polygons and the query filter demands it; a polygon without it
// is invisible to queries.
constexpr unsigned short kWalkableFlag = 1;
// Size of the stack buffers in Raycast and CalculatePath. A route through more polygons is cut
// short and reported as Partial.
constexpr int kMaxPathPolys = 512;
// Nodes one search may use; when they run out, findPath returns the best route so far.
constexpr int kMaxNodes = 2048;

// The navigation state of one world. The generation rises with every Set, so a holder of an old
// pointer or path can notice the change.
struct MeshSlot {
    std::unique_ptr<NavMesh> mesh;
    uint64_t generation = 0;
    int iterationsPerFrame = -1;  // -1 until a mesh or a component sets it
};

/// Frees Recast's intermediate results when the build ends, however it ends.
struct RecastParts {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Recast's free functions accept null, so an early return from any stage needs no checks here.
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

const float* Ptr(const Vec3& v) {
    // Recast and Detour take points as three consecutive floats, which is how Vec3 stores x, y and
    // z. The pointer lives no longer than the vector.
    return &v.x;
}

}  // namespace

float NavMeshPath::Length() const {
    float length = 0;
    // Starting at 1 gives length 0 for a path of no corners or one.
    for (std::size_t i = 1; i < corners.size(); ++i)
        length += math::Distance(corners[i - 1], corners[i]);
    return length;
}

NavMesh::~NavMesh() {
    // The query object points into the mesh, so it goes first. It may be null when Build gave up
    // halfway.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

NavMesh* NavMesh::Find(World& world) {
    // The slot keeps ownership: the pointer is null without a mesh and dangles after the next Set.
    return world.Registry<MeshSlot>().mesh.get();
}

void NavMesh::Set(World& world, std::unique_ptr<NavMesh> mesh) {
    MeshSlot& slot = world.Registry<MeshSlot>();
    slot.mesh = std::move(mesh);
    // Counts removals (a null mesh) as well, since old pointers are invalid then too.
    ++slot.generation;
    if (!slot.mesh) return;
    // Only the first mesh can supply the budget, and only if none was set before. If it brings
    // 100, a later mesh with 200 in its settings still runs with 100.
    if (slot.iterationsPerFrame < 0)
        slot.iterationsPerFrame = slot.mesh->settings().pathfindingIterationsPerFrame;
    slot.mesh->iterationsPerFrame_ = slot.iterationsPerFrame;
}

int NavMesh::PathfindingIterationsPerFrame(World& world) {
    const MeshSlot& slot = world.Registry<MeshSlot>();
    if (slot.iterationsPerFrame >= 0) return slot.iterationsPerFrame;
    // Nothing is stored here, so the first mesh can still bring its own value.
    return NavMeshSettings{}.pathfindingIterationsPerFrame;
}

void NavMesh::SetPathfindingIterationsPerFrame(World& world, int iterations) {
    MeshSlot& slot = world.Registry<MeshSlot>();
    // Negative values become 0 because a negative one marks the budget as unset.
    slot.iterationsPerFrame = std::max(iterations, 0);
    // The running frame keeps what is left of its old budget; the new one counts from the next
    // refill.
    if (slot.mesh) slot.mesh->iterationsPerFrame_ = slot.iterationsPerFrame;
}

uint64_t NavMesh::Generation(World& world) {
    return world.Registry<MeshSlot>().generation;
}

// Returns null when no valid triangle is given, nothing walkable remains or a stage fails. Each
// stage reads the result of earlier ones, so their order is fixed.
std::unique_ptr<NavMesh> NavMesh::Build(std::span<const Vec3> vertices,
                                        std::span<const int> indices,
                                        const NavMeshSettings& settings) {
    const int vertexCount = static_cast<int>(vertices.size());
    std::vector<int> triangles;
    triangles.reserve(indices.size());
    // An incomplete triple at the end is ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Recast doesn't check indices, so a bad one would read outside the vertices; the whole
        // triangle is dropped.
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        triangles.insert(triangles.end(), {a, b, c});
    }
    if (triangles.empty() || vertices.empty()) return nullptr;
    const int triangleCount = static_cast<int>(triangles.size() / 3);
    const float* verts = &vertices[0].x;

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentMaxSlope;
    // World sizes become whole cells, rounded to the strict side: height up, climb down. With
    // cells 0.25 high, a height of 1.9 (7.6 cells) becomes 8 and a climb of 0.9 (3.6 cells)
    // becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
    // The small subtraction keeps a radius of 3 cells that computes as 3.00001 from rounding up to
    // 4.
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(settings.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = settings.maxSimplificationError;
    // The settings give the side of a square in cells and Recast wants its area: 8 becomes 64.
    cfg.minRegionArea = settings.minRegionSize * settings.minRegionSize;
    cfg.mergeRegionArea = settings.mergeRegionSize * settings.mergeRegionSize;
    // Detour refuses to create tile data from polygons with more corners than this.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    // Covers all vertices, even those of no kept triangle, so one stray vertex enlarges the grid.
    rcCalcBounds(verts, vertexCount, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext context(false);
    RecastParts parts;
    parts.solid = rcAllocHeightfield();
    if (!parts.solid || !rcCreateHeightfield(&context, *parts.solid, cfg.width, cfg.height,
                                             cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        log::Error("navigation mesh: cannot make a grid of " + std::to_string(cfg.width) + " x " +
                   std::to_string(cfg.height) + " cells");
        return nullptr;
    }
    // Faces whose normal cross(b - a, c - a) points up within the slope limit are walkable.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), 0);
    // Only marks the triangles that pass. The others keep area 0 but are still rasterized, so they
    // block the space they fill.
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, verts, vertexCount, triangles.data(),
                            triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, verts, vertexCount, triangles.data(), areas.data(),
                              triangleCount, *parts.solid, cfg.walkableClimb))
        return nullptr;
    // This filter can make low obstacles walkable again, so it precedes the two that reject ledges
    // and spots with too little headroom. All three must precede the compact heightfield, which
    // keeps walkable spans only.
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *parts.solid);

    parts.compact = rcAllocCompactHeightfield();
    if (!parts.compact ||
        !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *parts.solid,
                                   *parts.compact))
        return nullptr;
    // Shrinks the walkable area by the agent's radius, so queries can treat the agent as a point.
    if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *parts.compact)) return nullptr;
    // rcBuildRegions grows its regions from this distance field.
    if (!rcBuildDistanceField(&context, *parts.compact)) return nullptr;
    if (!rcBuildRegions(&context, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return nullptr;
    parts.contours = rcAllocContourSet();
    if (!parts.contours || !rcBuildContours(&context, *parts.compact, cfg.maxSimplificationError,
                                            cfg.maxEdgeLen, *parts.contours))
        return nullptr;
    parts.polys = rcAllocPolyMesh();
    if (!parts.polys ||
        !rcBuildPolyMesh(&context, *parts.contours, cfg.maxVertsPerPoly, *parts.polys))
        return nullptr;
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.detail ||
        !rcBuildPolyMeshDetail(&context, *parts.polys, *parts.compact, cfg.detailSampleDist,
                               cfg.detailSampleMaxError, *parts.detail))
        return nullptr;
    if (parts.polys->npolys == 0) return nullptr;
    // rcBuildPolyMesh leaves the flags at 0, with which the filter would reject every polygon.
    for (int i = 0; i < parts.polys->npolys; ++i)
        parts.polys->flags[i] = parts.polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = parts.polys->verts;
    params.vertCount = parts.polys->nverts;
    params.polys = parts.polys->polys;
    params.polyAreas = parts.polys->areas;
    params.polyFlags = parts.polys->flags;
    params.polyCount = parts.polys->npolys;
    params.nvp = parts.polys->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    // Detour wants these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, parts.polys->bmin);
    rcVcopy(params.bmax, parts.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // Detour indexes a tile's vertices with 16 bits, so a large or finely divided level can fail
    // here.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        log::Error("navigation mesh: too many vertices or polygons for one tile (" +
                   std::to_string(parts.polys->nverts) + " vertices)");
        return nullptr;
    }

    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->settings_ = settings;
    mesh->iterationsPerFrame_ = settings.pathfindingIterationsPerFrame;
    mesh->mesh_ = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the data to the mesh once init succeeds. Until then it belongs to
    // this function, hence the dtFree on failure only.
    if (!mesh->mesh_ || dtStatusFailed(mesh->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return nullptr;
    }
    mesh->query_ = dtAllocNavMeshQuery();
    if (!mesh->query_ || dtStatusFailed(mesh->query_->init(mesh->mesh_, kMaxNodes))) return nullptr;
    mesh->filter_ = std::make_unique<dtQueryFilter>();
    mesh->filter_->setIncludeFlags(kWalkableFlag);
    mesh->filter_->setExcludeFlags(0);
    return mesh;
}

int NavMesh::polygonCount() const {
    // The pointer to const selects Detour's public getTile; the non-const overload is private.
    const dtNavMesh* m = mesh_;
    // Build makes a single tile, so tile 0 holds every polygon.
    const dtMeshTile* tile = m->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

Vec3 NavMesh::searchExtents() const {
    // Half sizes of the search box: radius 0.5 and height 2 search a box 2 wide, 4 high and 2 deep
    // around the point.
    return {settings_.agentRadius * 2, settings_.agentHeight, settings_.agentRadius * 2};
}

std::optional<Vec3> NavMesh::SamplePosition(const Vec3& position, float maxDistance) const {
    // Written as a negation so that NaN is refused along with negative distances.
    if (!(maxDistance >= 0)) return std::nullopt;
    const Vec3 extents(maxDistance, maxDistance, maxDistance);
    dtPolyRef ref = 0;
    Vec3 nearest;
    if (dtStatusFailed(query_->findNearestPoly(Ptr(position), Ptr(extents), filter_.get(), &ref,
                                               &nearest.x)) ||
        !ref)
        return std::nullopt;
    // The search box reaches about 1.73 times maxDistance at its corners; this cuts it down to a
    // sphere.
    if (math::Distance(nearest, position) > maxDistance) return std::nullopt;
    return nearest;
}

// Returns nullopt when the way is clear. A source off the mesh counts as blocked at once: a hit at
// distance 0 with no normal.
std::optional<NavMeshHit> NavMesh::Raycast(const Vec3& source, const Vec3& target) const {
    dtPolyRef start = 0;
    Vec3 from;
    const Vec3 extents = searchExtents();
    if (dtStatusFailed(
            query_->findNearestPoly(Ptr(source), Ptr(extents), filter_.get(), &start, &from.x)) ||
        !start)
        return NavMeshHit{source, {0, 0, 0}, 0};
    float t = 0;
    Vec3 normal{0, 0, 0};
    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(query_->raycast(start, Ptr(from), Ptr(target), filter_.get(), &t, &normal.x,
                                       path, &count, kMaxPathPolys)))
        return NavMeshHit{from, {0, 0, 0}, 0};
    // Detour reports FLT_MAX when the ray reaches its end without meeting a wall.
    if (t == FLT_MAX) return std::nullopt;
    // t is the fraction of the way: from x = 0 to x = 10, 0.4 stops at x = 4. Detour casts in the
    // xz plane only, so the height is then taken from the last polygon crossed, if it can be
    // found.
    Vec3 at = from + (target - from) * t;
    if (count > 0) {
        float height;
        if (dtStatusSucceed(query_->getPolyHeight(path[count - 1], Ptr(at), &height)))
            at.y = height;
    }
    // Measured from the snapped start, not from source.
    return NavMeshHit{at, normal, math::Distance(from, at)};
}

NavMeshPath NavMesh::CalculatePath(const Vec3& from, const Vec3& to) const {
    NavMeshPath result;
    const Vec3 extents = searchExtents();
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 start, end;
    query_->findNearestPoly(Ptr(from), Ptr(extents), filter_.get(), &startRef, &start.x);
    query_->findNearestPoly(Ptr(to), Ptr(extents), filter_.get(), &endRef, &end.x);
    // A search that finds nothing leaves its reference at 0, so the statuses needn't be checked.
    // The path then has no corners.
    if (!startRef || !endRef) return result;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(query_->findPath(startRef, endRef, Ptr(start), Ptr(end), filter_.get(),
                                        polys, &count, kMaxPathPolys)) ||
        count == 0)
        return result;
    result.status = NavMeshPathStatus::Complete;
    // If the goal can't be reached, findPath leads to the polygon it found closest to it. The end
    // must move onto that polygon, or the last corner would lie off the route.
    if (polys[count - 1] != endRef) {
        result.status = NavMeshPathStatus::Partial;
        query_->closestPointOnPoly(polys[count - 1], Ptr(to), &end.x, nullptr);
    }
    float corners[kMaxPathPolys * 3];
    int cornerCount = 0;
    // Pulls the route taut through the polygons: corners are the start, the bends and the end.
    query_->findStraightPath(Ptr(start), Ptr(end), polys, count, corners, nullptr, nullptr,
                             &cornerCount, kMaxPathPolys);
    for (int i = 0; i < cornerCount; ++i)
        result.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
    return result;
}

std::optional<Vec3> NavMesh::RandomPointInDisk(const Vec3& center, float radius,
                                               std::mt19937& random) const {
    constexpr int kAttempts = 16;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float r = std::abs(radius);
    // A narrow box, so a candidate far from the mesh is dropped rather than dragged to its edge.
    const Vec3 extents(settings_.cellSize * 2, settings_.agentHeight, settings_.cellSize * 2);
    // With little mesh inside the disk all tries can miss, so nullopt doesn't prove that there is
    // no point.
    for (int i = 0; i < kAttempts; ++i) {
        const float angle = unit(random) * 2 * math::kPi;
        // The square root spreads points evenly over the area: for radius 10 a draw of 0.25 gives
        // 5, and that inner disk holds a quarter of the area.
        const float distance = r * std::sqrt(unit(random));
        const Vec3 candidate =
            center + Vec3(std::cos(angle) * distance, 0, std::sin(angle) * distance);
        dtPolyRef ref = 0;
        Vec3 nearest;
        query_->findNearestPoly(Ptr(candidate), Ptr(extents), filter_.get(), &ref, &nearest.x);
        if (!ref) continue;
        const Vec2 offset(nearest.x - center.x, nearest.z - center.z);
        // Snapping may have moved the point out of the disk. Height is left out, and the margin
        // allows for rounding.
        if (glm::length(offset) <= r + 1e-4f) return nearest;
    }
    return std::nullopt;
}

// Callers in one frame share the budget, first come, first served: with 100 left, requests for 60,
// 60 and 10 get 60, 40 and 0.
int NavMesh::TakeIterations(uint64_t frame, int wanted) {
    // The first call of a new frame refills the budget; what was left over is lost.
    if (frame != budgetFrame_) {
        budgetFrame_ = frame;
        // At least 1, so that a budget of 0 slows searches down but doesn't stall them for good.
        budgetLeft_ = std::max(iterationsPerFrame_, 1);
    }
    const int granted = std::clamp(wanted, 0, budgetLeft_);
    budgetLeft_ -= granted;
    return granted;
}

}  // namespace survival
