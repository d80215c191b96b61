/*
 * Answers raycasts, capsule sweeps and overlaps around one place from a list of colliders gathered
 * once, so that many small queries need not each search the world. SetFilter comes first, then
 * Gather for a region; a query whose box leaves that region gathers its own list through For.
 * Queries drop candidates by bounding box, the casts also by bounding sphere, and test the rest in
 * closed form. A candidate without a closed-form answer hands the whole query to the physics
 * world. The buffers are members that queries overwrite, so one object serves one query at a time.
 */
#include "engine/physics/nearby_colliders.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/physics/capsule_penetration.h"
#include "engine/physics/physics_world.h"

namespace survival {

using namespace physics_detail;

namespace {

// The comparisons are strict, so boxes that only share a face still go on to the exact test.
bool Disjoint(const Vec3& minA, const Vec3& maxA, const Vec3& minB, const Vec3& maxB) {
    // Without early outs: the outcome is hard to predict, the six tests are cheap.
    return (maxA.x < minB.x) | (maxB.x < minA.x) | (maxA.y < minB.y) | (maxB.y < minA.y) |
           (maxA.z < minB.z) | (maxB.z < minA.z);
}

/// Whether sweep `wide` holds all of sweep `narrow` (same core and direction).
bool Covers(const NearbyColliders::SweepQuery& wide, const NearbyColliders::SweepQuery& narrow) {
    return std::abs(wide.radius) >= std::abs(narrow.radius) &&
           wide.maxDistance >= narrow.maxDistance;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void NearbyColliders::SetFilter(LayerMask mask, QueryTriggerInteraction triggers,
                                const Collider* ignore) {
    // The candidates were filtered when gathered, so another filter makes them stale and For
    // gathers per query until the next Gather. The remembered overlap needs no reset here: it is
    // read only with a gathered list, and Gather clears it.
    if (mask != mask_ || triggers != triggers_ || ignore != ignore_) gathered_ = false;
    mask_ = mask;
    triggers_ = triggers;
    ignore_ = ignore;
}

// Candidates hold raw collider pointers and copies of the shapes, so colliders that move or go
// away afterwards call for a new Gather.
void NearbyColliders::Gather(const Bounds& region) {
    lastOverlap_.valid = false;
    regionMin_ = region.min();
    regionMax_ = region.max();
    physics_->GatherCandidates(regionMin_, regionMax_, mask_, triggers_, ignore_, candidates_);
    gathered_ = true;
}

const std::vector<Candidate>& NearbyColliders::For(const Vec3& min, const Vec3& max) {
    // The query box must lie wholly inside the region, or colliders beyond its edge would be
    // missed: with a region from 0 to 10 in x, a query from 9 to 11 gathers afresh.
    if (gathered_ && min.x >= regionMin_.x && min.y >= regionMin_.y && min.z >= regionMin_.z &&
        max.x <= regionMax_.x && max.y <= regionMax_.y && max.z <= regionMax_.z) {
        return candidates_;
    }
    // A separate list keeps the gathered one intact for later queries; the next query outside the
    // region overwrites it.
    physics_->GatherCandidates(min, max, mask_, triggers_, ignore_, scratch_);
    return scratch_;
}

bool NearbyColliders::NearestOfWorld(RaycastHit& hit) const {
    // Taking the first acceptable hit relies on the world listing hits nearest first. The world's
    // casts are not told of the ignored collider, so it is skipped here.
    for (const RaycastHit& candidate : hits_) {
        const Collider* collider = candidate.collider.Get();
        if (!collider || collider == ignore_) continue;
        hit = candidate;
        return true;
    }
    return false;
}

bool NearbyColliders::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                              RaycastHit& hit) {
    const Vec3 dir = math::Normalized(direction);
    // The negated comparison also turns away a NaN distance. An infinite one would leave no finite
    // motion to take fractions of.
    if (dir == Vec3(0) || !Finite(origin) || !(maxDistance >= 0) || std::isinf(maxDistance))
        return false;
    const Vec3 motion = dir * maxDistance;
    const Vec3 end = origin + motion;
    const Vec3 lo = glm::min(origin, end), hi = glm::max(origin, end);
    // Hit fractions end at 1, so 2 means nothing found yet.
    float best = 2;
    const Candidate* found = nullptr;
    Vec3 normal{0, 0, 0};
    const Vec3 mid = origin + motion * 0.5f;
    for (const Candidate& c : For(lo, hi)) {
        if (Disjoint(lo, hi, c.min, c.max)) continue;
        const Vec3 apart = mid - c.boundCentre;
        // The ray fits in a sphere of half its length around its middle: for a ray of length 10
        // and a bound of radius 1, centres more than 6 apart cannot meet.
        const float limit = 0.5f * maxDistance + c.boundRadius;
        if (math::Dot(apart, apart) > limit * limit) continue;
        float fraction;
        Vec3 n;
        const Answer answer = RayPrimitive(origin, motion, c.primitive, fraction, n);
        if (answer == Answer::Unknown) {
            // The world's cast covers the candidates already tested too, so the best hit so far
            // can be dropped.
            physics_->RaycastAll(origin, dir, hits_, maxDistance, mask_, triggers_);
            return NearestOfWorld(hit);
        }
        if (answer == Answer::Hit && fraction < best) {
            best = fraction;
            found = &c;
            normal = n;
        }
    }
    if (!found) return false;
    hit.distance = best * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = normal;
    hit.collider = Ref<Collider>(found->collider);
    hit.triangleIndex = -1;
    return true;
}

void NearbyColliders::Sweeps(const Vec3& a, const Vec3& b, const Vec3& direction,
                             std::span<SweepQuery> queries) {
    for (SweepQuery& q : queries)
        q.found = false;
    // Callers mostly pass unit directions, which normalising again leaves as they are.
    const Vec3 dir = glm::dot(direction, direction) == 1 ? direction : math::Normalized(direction);
    if (dir == Vec3(0) || !Finite(a) || !Finite(b)) return;
    float r = 0, length = 0;
    for (const SweepQuery& q : queries) {
        // One unusable distance ends the call for both queries, with neither found.
        if (!(q.maxDistance >= 0) || std::isinf(q.maxDistance)) return;
        r = std::max(r, std::abs(q.radius));
        length = std::max(length, q.maxDistance);
    }
    // The box takes the largest radius and distance of all queries, so one candidate list serves
    // them all.
    const Vec3 lo = glm::min(glm::min(a, b), glm::min(a, b) + dir * length) - Vec3(r);
    const Vec3 hi = glm::max(glm::max(a, b), glm::max(a, b) + dir * length) + Vec3(r);
    // A sphere around the whole sweep: many neighbours that the boxes let through are far
    // apart even so.
    const Vec3 mid = a + (b - a + dir * length) * 0.5f;
    // A core of length 1 swept by 3 with radius 0.5 gives 2 + 0.5 = 2.5.
    const float sweepRadius = 0.5f * (math::Magnitude(b - a) + length) + r;
    // Widest first; at most two queries.
    const std::size_t order[2] = {
        queries.size() > 1 && std::abs(queries[1].radius) > std::abs(queries[0].radius) ? 1u : 0u,
        queries.size() > 1 && std::abs(queries[1].radius) > std::abs(queries[0].radius) ? 0u : 1u};
    float best[2] = {2, 2};
    const Candidate* nearest[2] = {nullptr, nullptr};
    SweepContact contacts[2];
    for (const Candidate& c : For(lo, hi)) {
        if (Disjoint(lo, hi, c.min, c.max)) continue;
        const Vec3 apart = mid - c.boundCentre;
        const float limit = sweepRadius + c.boundRadius;
        if (math::Dot(apart, apart) > limit * limit) continue;
        // A wider, longer sweep that misses a convex shape proves the narrower, shorter one
        // misses it too: the widest goes first.
        bool missedWider = false;
        // The gap between the cores does not depend on the radius or distance, so both queries
        // share it.
        const CoreGap gap = GapBetweenCores(a, b, c.primitive);
        for (std::size_t k = 0; k < queries.size(); ++k) {
            const std::size_t i = order[k];
            const SweepQuery& q = queries[i];
            if (missedWider) continue;
            SweepContact contact;
            const Answer answer = SweepCapsule(a, b, std::abs(q.radius), dir * q.maxDistance,
                                               c.primitive, gap, contact);
            if (answer == Answer::Unknown) {
                // Every query is asked again, even one that already has a contact, because the
                // world's answer takes in all colliders.
                for (SweepQuery& each : queries) {
                    if (a == b)
                        physics_->SphereCastAll(a, std::abs(each.radius), dir, hits_,
                                                each.maxDistance, mask_, triggers_);
                    else
                        physics_->CapsuleCastAll(a, b, std::abs(each.radius), dir, hits_,
                                                 each.maxDistance, mask_, triggers_);
                    each.found = NearestOfWorld(each.hit);
                }
                return;
            }
            if (answer == Answer::Miss) {
                // Being wider is not enough: a miss with radius 0.5 over distance 1 says nothing
                // about radius 0.3 over distance 2.
                missedWider = k + 1 < queries.size() && Covers(q, queries[order[k + 1]]);
                continue;
            }
            if (contact.fraction >= best[i]) continue;
            // Touching at the start and not moving into it, as the world's sweeps.
            if (contact.fraction * q.maxDistance <= kContactDistance &&
                math::Dot(contact.normal, dir) > -kParallelCosine)
                continue;
            // Stored under the query's own index, not its place in the widest-first order.
            best[i] = contact.fraction;
            nearest[i] = &c;
            contacts[i] = contact;
        }
    }
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (!nearest[i]) continue;
        RaycastHit& hit = queries[i].hit;
        hit.distance = best[i] * queries[i].maxDistance;
        hit.point = contacts[i].point;
        hit.normal = contacts[i].normal;
        hit.collider = Ref<Collider>(nearest[i]->collider);
        hit.triangleIndex = -1;
        queries[i].found = true;
    }
}

bool NearbyColliders::Sweep(const Vec3& a, const Vec3& b, float r, const Vec3& direction,
                            float maxDistance, RaycastHit& hit) {
    SweepQuery query;
    query.radius = r;
    query.maxDistance = maxDistance;
    // A span over the one local query; the caller's hit stays untouched when nothing is found.
    Sweeps(a, b, direction, {&query, 1});
    if (query.found) hit = query.hit;
    return query.found;
}

bool NearbyColliders::SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                 float maxDistance, RaycastHit& hit) {
    // Equal core ends make the capsule a sphere.
    return Sweep(origin, origin, std::abs(radius), direction, maxDistance, hit);
}

int NearbyColliders::OverlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                    std::span<Collider*> results) {
    const float r = std::abs(radius);
    if (!Finite(point1) || !Finite(point2)) return 0;
    const Vec3 lo = glm::min(point1, point2) - Vec3(r), hi = glm::max(point1, point2) + Vec3(r);
    const std::vector<Candidate>& candidates = For(lo, hi);
    // A move asks again from the same place whenever one of its pieces gets nowhere.
    LastOverlap& last = lastOverlap_;
    // Only answers from the gathered list are remembered, since Gather is what clears them.
    const bool memorable = &candidates == &candidates_;
    // Exact equality is meant: only the very same question may reuse the answer. The capacity
    // counts because a shorter span may have cut the list off, and an equal one is sure to hold
    // the copy.
    if (memorable && last.valid && last.a == point1 && last.b == point2 && last.r == r &&
        last.capacity == results.size()) {
        std::copy(last.found.begin(), last.found.end(), results.begin());
        return static_cast<int>(last.found.size());
    }
    const int count = FindOverlaps(point1, point2, r, lo, hi, candidates, results);
    if (memorable) {
        last.valid = true;
        last.a = point1;
        last.b = point2;
        last.r = r;
        last.capacity = results.size();
        last.found.assign(results.begin(), results.begin() + count);
    }
    return count;
}

int NearbyColliders::FindOverlaps(const Vec3& point1, const Vec3& point2, float r, const Vec3& lo,
                                  const Vec3& hi, const std::vector<Candidate>& candidates,
                                  std::span<Collider*> results) {
    int count = 0;
    for (const Candidate& c : candidates) {
        if (Disjoint(lo, hi, c.min, c.max)) continue;
        // Only a shape whose box meets the capsule's gets here, so a distant mesh costs no world
        // query.
        if (c.primitive.kind == Primitive::Kind::None) {
            // Meshes and height fields: the world's overlap, less the ignored collider.
            overlapBuffer_.assign(results.size() + 1, nullptr);
            const int found =
                physics_->OverlapCapsule(point1, point2, r, overlapBuffer_, mask_, triggers_);
            // The world reports the boxes and capsules as well, so those found so far are
            // discarded rather than listed twice.
            count = 0;
            for (int i = 0; i < found && count < static_cast<int>(results.size()); ++i)
                if (overlapBuffer_[static_cast<std::size_t>(i)] != ignore_)
                    results[static_cast<std::size_t>(count++)] =
                        overlapBuffer_[static_cast<std::size_t>(i)];
            return count;
        }
        // A full span does not end the loop, so a later mesh can still replace the list with the
        // world's.
        if (count < static_cast<int>(results.size()) &&
            CapsuleOverlaps(point1, point2, r, c.primitive, kTouchSlop))
            results[static_cast<std::size_t>(count++)] = c.collider;
    }
    return count;
}

std::optional<Penetration> NearbyColliders::CapsulePenetration(const Vec3& point1,
                                                               const Vec3& point2, float radius,
                                                               const Collider& other) {
    // Works on the given collider alone, without the gathered list or the filter. The namespace is
    // needed because this method's name hides the class.
    return survival::CapsulePenetration::Of(physics_->world())
        .Compute(point1, point2, radius, other);
}

}  // namespace survival
