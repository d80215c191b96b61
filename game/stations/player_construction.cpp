/*
 * Computes where the selected structure would stand and whether it fits, for both the local
 * player's preview and the server's placement. Each takes the same path: PreviewPose turns head
 * and aim into a snapped pose, TemplateBounds measures the template's renderers at that pose, and
 * the item's CanBuildThere judges the box. Update keeps one preview object in step with the
 * selected item, while Place runs the test again through CanPlace before it spawns. The replicated
 * rotationIndex is shared by both sides and is changed through a command, so position and rotation
 * follow the server's value.
 */
#include "game/stations/player_construction.h"

#include <cmath>
#include <limits>
#include <typeindex>

#include "engine/core/content.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "engine/presentation/mesh_renderer.h"
#include "game/player/current_usable_item.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Scale is applied first, then rotation, then translation; another order would shear or displace
// scaled and rotated parts.
glm::mat4 LocalMatrix(const TemplateNode& node) {
    return glm::translate(glm::mat4(1), node.position) * glm::mat4_cast(node.rotation) *
           glm::scale(glm::mat4(1), node.scale);
}

// Compares the exact type, so a class derived from MeshRenderer would not count. A component
// without an entry is rejected, which ReadSettings relies on.
bool IsRenderer(const TemplateNode::ComponentSpec& described) {
    return described.entry && described.entry->type == std::type_index(typeid(MeshRenderer));
}

// Needs a non-null `entry`; the callers here test IsRenderer first.
void ReadSettings(const TemplateNode::ComponentSpec& described, Component& component) {
    JsonFieldReader reader(described.settings, described.path, {"type"});
    described.entry->read(component, reader);
}

/// Grows `bounds` by every renderer of the node tree placed with `parent`.
void AddRendererBounds(const TemplateNode& node, const glm::mat4& parent, bool& any,
                       Bounds& bounds) {
    const glm::mat4 m = parent * LocalMatrix(node);
    for (const auto& described : node.components) {
        if (!IsRenderer(described)) continue;
        // A temporary renderer that belongs to no object is enough to read the local box, so
        // measuring a template creates nothing in the world.
        MeshRenderer renderer;
        ReadSettings(described, renderer);
        const RenderBounds local = renderer.localBounds();
        // All eight corners are transformed because min and max alone do not span a rotated box: a
        // unit cube turned 45 degrees about Y reaches about 0.707 in x and z, yet its min and max
        // corners would give no extent in z. The bits of `i` pick the sides, so 5 (binary 101) is
        // max x, min y, max z.
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner{(i & 1) ? local.max.x : local.min.x,
                              (i & 2) ? local.max.y : local.min.y,
                              (i & 4) ? local.max.z : local.min.z};
            const Vec3 w = Vec3(m * glm::vec4(corner, 1));
            // The first corner starts a box of zero size; growing a default box instead could pull
            // in a point that belongs to no renderer.
            if (!any) bounds = {w, {0, 0, 0}};
            any = true;
            bounds.Encapsulate(w);
        }
    }
    for (const TemplateNode& child : node.children)
        AddRendererBounds(child, m, any, bounds);
}

/// The world-space box around every renderer of the template at `pose`: a piece made of
/// several parts (a doorway's posts and lintel) is tested as a whole.
std::optional<Bounds> TemplateBounds(const World& world, const std::string& templateName,
                                     const StructurePose& pose) {
    const Content* content = world.content();
    const ObjectTemplate* t = content ? content->templates().Find(templateName) : nullptr;
    if (!t) return std::nullopt;
    // Works on a copy, since the pose replaces the root's own position and rotation. The root's
    // scale is kept.
    TemplateNode root = t->root();
    root.position = pose.position;
    root.rotation = pose.rotation;
    bool any = false;
    Bounds bounds;
    AddRendererBounds(root, glm::mat4(1), any, bounds);
    // A template without renderers has no box to test, and CanPlace treats that as a refusal.
    if (!any) return std::nullopt;
    return bounds;
}

/// A copy of the node tree with only its renderers: the preview is purely visual.
GameObject& MakeVisualCopy(World& world, const TemplateNode& node, Transform* parent) {
    GameObject& object = world.CreateObject(node.name, parent);
    object.transform().SetLocalPosition(node.position);
    object.transform().SetLocalRotation(node.rotation);
    object.transform().SetLocalScale(node.scale);
    // Other components are left out, so the copy brings none of the template's other behaviour
    // into the world.
    for (const auto& described : node.components)
        if (IsRenderer(described)) ReadSettings(described, object.AddComponent<MeshRenderer>());
    for (const TemplateNode& child : node.children)
        MakeVisualCopy(world, child, &object.transform());
    return object;
}

// Replaces the whole colour, alpha included, so the caller has to apply the opacity beforehand.
void Tint(GameObject& object, const Vec4& color) {
    for (MeshRenderer* renderer : object.GetComponentsInChildren<MeshRenderer>(true))
        renderer->material.color = color;
}

}  // namespace

PlayerConstruction::PlayerConstruction() {
    RegisterCommand<&PlayerConstruction::CmdSetRotationIndex>("CmdSetRotationIndex");
}

float PlayerConstruction::RoundToGrid(float value, int resolution) {
    // A resolution below one cell per unit has no grid to snap to.
    const float cells = static_cast<float>(std::max(resolution, 1));
    // With 2 cells per unit, 1.3 becomes 2.6, rounds to 3 and gives 1.5; the half case 1.25
    // becomes 2.5, rounds to 2 and gives 1.0.
    return math::Round(value * cells) / cells;
}

Player* PlayerConstruction::player() const {
    return GetComponent<Player>();
}

const StructureItem* PlayerConstruction::GetCurrentStructure() const {
    const Player* self = player();
    const PlayerHotbar* hotbar = self ? self->hotbar() : nullptr;
    // The cast yields nullptr for an item of another kind, which callers read as "not building".
    return hotbar ? dynamic_cast<const StructureItem*>(CurrentUsableItemOrHands(*hotbar)) : nullptr;
}

int32_t PlayerConstruction::RotationIndexFor(const StructureItem& structure) {
    const auto count =
        static_cast<int32_t>(std::max<std::size_t>(structure.availableRotations.size(), 1));
    // The stored index may have been chosen for an item with a longer list. With 4 rotations, 5
    // becomes 1 and -1 becomes 3; adding `count` is what keeps the C++ remainder from staying
    // negative. An empty list counts as 1 and gives 0, so callers test for emptiness before they
    // index.
    const int32_t reduced = ((rotationIndex.get() % count) + count) % count;
    if (reduced != rotationIndex.get() && identity() && isServer()) rotationIndex = reduced;
    return reduced;
}

Vec3 PlayerConstruction::CalculatePreviewPosition(const StructureItem& structure,
                                                  const Vec3& headPosition,
                                                  const Vec3& lookDirection) {
    const Vec3 p = headPosition + lookDirection * structure.previewDistance;
    const int resolution = structure.gridResolution;
    const Vec3 rounded{RoundToGrid(p.x, resolution), RoundToGrid(p.y, resolution),
                       RoundToGrid(p.z, resolution)};
    const int32_t index = RotationIndexFor(structure);
    if (structure.availableRotations.empty()) return rounded;
    // The offset is added after rounding, so it can move a piece off the grid on purpose, for
    // example by half a cell.
    return rounded + structure.availableRotations[static_cast<std::size_t>(index)].positionOffset;
}

Quat PlayerConstruction::CalculatePreviewRotation(const StructureItem& structure) {
    const int32_t index = RotationIndexFor(structure);
    if (structure.availableRotations.empty()) return quat::identity;
    return math::Euler(structure.availableRotations[static_cast<std::size_t>(index)].rotation);
}

std::optional<StructurePose> PlayerConstruction::PreviewPose(const StructureItem& structure,
                                                             const Vec3& headPosition,
                                                             const Vec3& lookAt) {
    if (!IsFinite(headPosition) || !IsFinite(lookAt)) return std::nullopt;
    const Vec3 toLookAt = lookAt - headPosition;
    const float length = glm::length(toLookAt);
    // Written as a negated comparison so that a NaN length is refused too. It also keeps the
    // division below away from zero.
    if (!(length > 1e-4f)) return std::nullopt;
    const Vec3 direction = toLookAt / length;
    return StructurePose{CalculatePreviewPosition(structure, headPosition, direction),
                         CalculatePreviewRotation(structure)};
}

bool PlayerConstruction::CanPlace(const StructureItem& structure, const Vec3& lookAt) {
    Player* self = player();
    if (!self) return false;
    const Health* health = self->health();
    if (!health || health->current() <= 0) return false;
    const ILookSource* look = self->look();
    if (!look) return false;
    // The head position and raycast layers come from the player's own look source; the caller
    // supplies just the aim point.
    const Vec3 head = look->lookOrigin();
    const auto pose = PreviewPose(structure, head, lookAt);
    if (!pose) return false;
    const auto bounds = TemplateBounds(world(), structure.structureTemplate, *pose);
    if (!bounds) return false;
    return structure.CanBuildThere(world(), head, *bounds, look->raycastLayers(), &gameObject());
}

GameObject* PlayerConstruction::Place(const StructureItem& structure, const Vec3& lookAt) {
    NetworkServer* server = world().GetSystem<NetworkServer>();
    if (!server || !server->active()) {
        log::Warning("PlaceStructure: no server is active");
        return nullptr;
    }
    if (!CanPlace(structure, lookAt)) return nullptr;
    // CanPlace has just succeeded with the same inputs, so the player, its look source and the
    // pose are known to exist and are used without further tests.
    const auto pose = PreviewPose(structure, player()->look()->lookOrigin(), lookAt);
    GameObject* object = world().Registry<SpawnableTemplates>().Instantiate(
        world(), structure.structureTemplate, pose->position, pose->rotation);
    if (!object) return nullptr;
    object->SetName(structure.structureTemplate);
    server->Spawn(*object);
    return object;
}

void PlayerConstruction::CmdSetRotationIndex(int32_t index) {
    const StructureItem* structure = GetCurrentStructure();
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // value. An item without rotations refuses each index.
    if (!structure || index < 0 ||
        static_cast<std::size_t>(index) >= structure->availableRotations.size())
        return;
    rotationIndex = index;
}

void PlayerConstruction::Update() {
    // Other players' objects have no preview to maintain, so their updates are paused.
    if (!identity() || !isLocalPlayer()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    const StructureItem* structure = GetCurrentStructure();
    if (!structure) {
        DestroyPreview();
        return;
    }
    UpdatePreview(*structure);
}

void PlayerConstruction::UpdatePreview(const StructureItem& structure) {
    GameObject* existing = preview_.Get();
    // The preview carries its template's name, so a different name means that another structure
    // was selected. DestroyPreview empties preview_, and the replacement is built below in the
    // same call.
    if (existing && existing->name() != structure.structureTemplate) DestroyPreview();
    const Player* self = player();
    const ILookSource* look = self ? self->look() : nullptr;
    const Content* content = world().content();
    const ObjectTemplate* t =
        content ? content->templates().Find(structure.structureTemplate) : nullptr;
    if (!look || !t) return;
    const Vec3 head = look->lookOrigin();
    const auto pose = PreviewPose(structure, head, look->lookPositionRaycasted());
    if (!preview_.Get()) {
        GameObject& made = MakeVisualCopy(world(), t->root(), nullptr);
        made.SetName(structure.structureTemplate);
        preview_ = Ref<GameObject>(made);
    }
    GameObject& preview = *preview_.Get();
    // Without a pose the preview stays where it was and gets the colour for "cannot build".
    if (pose) preview.transform().SetPositionAndRotation(pose->position, pose->rotation);

    const Input& input = Input::Of(world());
    if (input.GetKeyDown(rotationKey) && !input.textFieldFocused()) {
        const auto count = static_cast<int32_t>(structure.availableRotations.size());
        // The client asks for the next index and leaves the storing to the command: with 4
        // rotations, 3 wraps to 0. The pose above was computed beforehand, so a turn shows in a
        // later update.
        if (count > 0)
            CallCommand<&PlayerConstruction::CmdSetRotationIndex>(
                (RotationIndexFor(structure) + 1) % count);
    }

    const auto bounds =
        pose ? TemplateBounds(world(), structure.structureTemplate, *pose) : std::nullopt;
    previewCanBuild_ = bounds && structure.CanBuildThere(world(), head, *bounds,
                                                         look->raycastLayers(), &gameObject());
    Vec4 color = previewCanBuild_ ? canBuildColor : cantBuildColor;
    // An alpha of 1 with the default opacity of 0.5 gives 0.5. `color` is a copy, so the
    // configured colours are not faded further on each update.
    color.a *= previewOpacity;
    Tint(preview, color);
}

void PlayerConstruction::DestroyPreview() {
    if (GameObject* preview = preview_.Get()) {
        // Renamed at once, so a replacement made this frame is not mistaken for it.
        preview->SetName("");
        world().Destroy(*preview);
    }
    preview_ = Ref<GameObject>();
}

// The preview is created without a parent, so it would not go away together with the player's
// object.
void PlayerConstruction::OnDestroy() {
    DestroyPreview();
}

}  // namespace survival
