/*
 * Produces draw items for enabled, non-trigger colliders whose object has no mesh or model
 * renderer. The returned callback runs once per frame: it finds or creates a cache entry for each
 * such collider, refreshes the shape in it, and pushes an item that points at that cached shape.
 * The cache therefore has to outlive the items, and it also spares copying large meshes every
 * frame.
 */
#include "apps/survival/client/collider_placeholders.h"

#include <deque>
#include <unordered_map>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/height_field_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/model_renderer.h"

namespace survival {

namespace {

constexpr Vec4 kNeutral{0.72f, 0.71f, 0.68f, 1};

/// Shape settings per collider, kept between frames so meshes are not copied every frame.
struct Cache {
    struct Entry {
        Ref<Collider> collider;
        ShapeSettings shape;
    };
    // Draw items keep the address of an Entry's shape, so entries must not move. An unordered_map
    // keeps its elements in place when it rehashes; a vector or flat map would leave items from
    // earlier in the same frame dangling.
    std::unordered_map<const Collider*, Entry> entries;
    uint64_t frame = 0;
};

// Fills the shape from the collider's concrete type. Small fields are rewritten on every call, so
// live edits show at once; `known` says whether the arrays already in `s` belong to this collider.
// Returns false for a collider type without a case here, which is then not drawn.
bool Describe(const Collider& c, ShapeSettings& s, bool known) {
    s.center = c.center;
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        s.shape = MeshShape::Box;
        s.size = box->size;
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        s.shape = MeshShape::Sphere;
        s.radius = sphere->radius;
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        s.shape = MeshShape::Capsule;
        s.radius = capsule->radius;
        s.height = capsule->height;
        s.direction = capsule->direction;
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        s.shape = MeshShape::TriangleMesh;
        // Meshes are copied once; SetMesh with another size of mesh is picked up.
        if (!known || s.vertices.size() != mesh->vertices.size() ||
            s.triangles.size() != mesh->triangles.size()) {
            s.vertices = mesh->vertices;
            s.triangles = mesh->triangles;
        }
    } else if (auto* field = dynamic_cast<const HeightFieldCollider*>(&c)) {
        s.shape = MeshShape::HeightField;
        s.size = field->size;
        s.samplesX = field->samplesX;
        s.samplesZ = field->samplesZ;
        // Heights follow the mesh rule: copied for a new entry or when their count changes.
        if (!known || s.heights.size() != field->heights.size()) s.heights = field->heights;
    } else {
        return false;
    }
    return true;
}

}  // namespace

DrawItemSource ColliderPlaceholders() {
    // Shared ownership lets copies of the returned callback use one cache.
    auto cache = std::make_shared<Cache>();
    return [cache](World& world, std::vector<DrawItem>& items) {
        ++cache->frame;
        for (Collider* collider : world.FindObjectsOfType<Collider>()) {
            if (!collider->enabled() || collider->isTrigger) continue;
            if (collider->GetComponent<MeshRenderer>() || collider->GetComponent<ModelRenderer>())
                continue;
            auto it = cache->entries.find(collider);
            // A new collider can be allocated at the address of a destroyed one. The stored Ref
            // must still resolve to this pointer; otherwise the entry is replaced, so the old
            // collider's arrays are not reused.
            const bool known = it != cache->entries.end() && it->second.collider.Get() == collider;
            if (!known)
                it = cache->entries
                         .insert_or_assign(collider, Cache::Entry{Ref<Collider>(collider), {}})
                         .first;
            if (!Describe(*collider, it->second.shape, known)) continue;
            // A slightly different grey per object keeps neighbouring boxes apart.
            const float shade =
                0.94f + 0.12f * float(collider->gameObject().id().index * 2654435761u % 97) / 96.0f;
            // The remainder runs from 0 to 96, so shade runs from 0.94 to 1.06. Index 1 gives 12,
            // a shade of 0.955 and a red of about 0.688. The product scales alpha too, hence the
            // reset to 1.
            Vec4 color = kNeutral * shade;
            color.a = 1;
            items.push_back({&it->second.shape,
                             collider->transform().localToWorldMatrix(),
                             color,
                             nullptr,
                             {1, 1}});
        }
        // Forget colliders that are gone, now and then.
        if (cache->frame % 300 == 0)
            std::erase_if(cache->entries, [](const auto& e) { return !e.second.collider; });
    };
}

}  // namespace survival
