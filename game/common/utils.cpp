#include "game/common/utils.h"

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace survival {

namespace {

/// The layers a cast moved, kept by the world and reused so casts do not allocate.
struct CastBackups {
    std::vector<std::pair<GameObject*, int>> layers;
};

/// Moves an object tree to "Ignore Raycast" for one cast and puts every layer back after.
class IgnoredForCast {
  public:
    IgnoredForCast(GameObject& root) : backups_(root.world().Registry<CastBackups>()) {
        backups_.layers.clear();
        const int layer = root.world().layers().NameToLayer("Ignore Raycast");
        ignoreLayer_ = layer >= 0 ? layer : kIgnoreRaycastLayer;
        Store(root);
    }
    ~IgnoredForCast() {
        for (const auto& [object, layer] : backups_.layers)
            object->SetLayer(layer);
    }
    /// The caller's mask without the ignore layer, so a mask of everything still misses it.
    LayerMask Without(LayerMask mask) const { return mask & ~LayerMask::Of(ignoreLayer_); }

  private:
    void Store(GameObject& object) {
        backups_.layers.emplace_back(&object, object.layer());
        object.SetLayer(ignoreLayer_);
        for (Transform* child : object.transform().children())
            Store(child->gameObject());
    }
    CastBackups& backups_;
    int ignoreLayer_;
};

}  // namespace

double Utils::Clamp(double value, double min, double max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Utils::ClosestDistance(const Collider& a, const Collider& b) {
    if (a.bounds().Intersects(b.bounds())) return 0;
    const Vec3 pa = a.ClosestPoint(b.transform().position());
    const Vec3 pb = b.ClosestPoint(a.transform().position());
    return math::Distance(pa, pb);
}

std::optional<RaycastHit> Utils::RaycastWithout(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, GameObject& ignored,
                                                LayerMask mask) {
    IgnoredForCast scope(ignored);
    return PhysicsWorld::Of(ignored.world())
        .Raycast(origin, direction, maxDistance, scope.Without(mask));
}

std::optional<RaycastHit> Utils::SphereCastWithout(const Vec3& origin, float radius,
                                                   const Vec3& direction, float maxDistance,
                                                   GameObject& ignored, LayerMask mask) {
    IgnoredForCast scope(ignored);
    return PhysicsWorld::Of(ignored.world())
        .SphereCast(origin, radius, direction, maxDistance, scope.Without(mask));
}

std::string Utils::ParseLastNoun(std::string_view text) {
    // The last match of "([A-Z][a-z]*)": every capital starts a match, so it is the last one.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] < 'A' || text[i] > 'Z') continue;
        std::size_t end = i + 1;
        while (end < text.size() && text[end] >= 'a' && text[end] <= 'z')
            ++end;
        return std::string(text.substr(i, end - i));
    }
    return {};
}

Vec3 Utils::RandomUnitCircleOnNavMesh(World& world, const Vec3& position, float radiusMultiplier,
                                      std::mt19937& random) {
    // A uniform point in the unit circle: square root of a uniform radius.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float angle = unit(random) * 2 * math::kPi;
    const float r = std::sqrt(unit(random));
    const Vec3 candidate = position + Vec3(std::cos(angle) * r * radiusMultiplier, 0,
                                           std::sin(angle) * r * radiusMultiplier);
    const NavMesh* mesh = NavMesh::Find(world);
    if (!mesh) return position;
    return mesh->SamplePosition(candidate, 2 * std::abs(radiusMultiplier)).value_or(position);
}

Vec3 Utils::ReachableRandomUnitCircleOnNavMesh(World& world, const Vec3& position,
                                               float radiusMultiplier, int solverAttempts,
                                               std::mt19937& random) {
    const NavMesh* mesh = NavMesh::Find(world);
    if (!mesh) return position;
    for (int i = 0; i < solverAttempts; ++i) {
        const Vec3 candidate = RandomUnitCircleOnNavMesh(world, position, radiusMultiplier, random);
        if (!mesh->Raycast(position, candidate)) return candidate;
    }
    return position;
}

bool Utils::IsReachableVertically(const Collider& origin, const Collider& other,
                                  float maxDistance) {
    PhysicsWorld& physics = PhysicsWorld::Of(origin.world());
    const Vec3 p = origin.ClosestPoint(other.transform().position());
    const Vec3 q = other.ClosestPoint(origin.transform().position());
    const Bounds otherBounds = other.bounds(), originBounds = origin.bounds();

    const Vec3 centre(q.x, otherBounds.center.y, q.z);
    const Vec3 targets[] = {centre, centre + Vec3(0, otherBounds.extents.y, 0),
                            centre - Vec3(0, otherBounds.extents.y, 0)};
    const Vec3 middle(p.x, originBounds.center.y, p.z);
    const Vec3 top = middle + Vec3(0, originBounds.extents.y, 0);

    // Everything but "Ignore Raycast"; triggers never block.
    const LayerMask mask{static_cast<uint32_t>(-5)};
    std::vector<RaycastHit> hits;
    auto clear = [&](const Vec3& a, const Vec3& b, float allowed) {
        if (math::Distance(a, b) > allowed) return false;
        // The line starts on one collider and ends on the other; only what stands between
        // them blocks it.
        physics.LinecastAll(a, b, hits, mask, QueryTriggerInteraction::Ignore);
        for (const RaycastHit& hit : hits) {
            const Collider* c = hit.collider.Get();
            if (c != &origin && c != &other) return false;
        }
        return true;
    };
    for (const Vec3& target : targets)
        if (clear(middle, target, maxDistance)) return true;
    const float fromTop = maxDistance - originBounds.size().y * 0.5f;
    for (const Vec3& target : targets)
        if (clear(top, target, fromTop)) return true;
    return false;
}

Quat Utils::ClampRotationAroundXAxis(Quat q, float min, float max) {
    // A rotation with no turn left in w (exactly half a turn) has no pitch to read; treat it
    // as nearly so rather than divide by zero.
    const float w = q.w != 0 ? q.w : 1e-6f;
    q.x /= w;
    q.y /= w;
    q.z /= w;
    q.w = 1;
    const float angleX = 2.0f * math::kRad2Deg * std::atan(q.x);
    const float clamped = math::Clamp(angleX, min, max);
    q.x = std::tan(0.5f * math::kDeg2Rad * clamped);
    return q;
}

}  // namespace survival
