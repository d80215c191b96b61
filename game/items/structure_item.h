#pragma once
// An item that places a structure (a networked object saved with the world) when used.

#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/math/vector.h"
#include "game/items/scriptable_item.h"
#include "game/items/usable_item.h"

namespace survival {

class GameObject;
class StructureItem;
class World;
struct Bounds;

/// The part of a player that places structures; structure items hand their use to it.
class IStructurePlacer {
  public:
    virtual ~IStructurePlacer() = default;
    /// Whether every placement check passes for `structure` aimed at `lookAt`.
    virtual bool CanPlace(const StructureItem& structure, const Vec3& lookAt) = 0;
    /// Server: places it; nullptr when nothing was placed.
    virtual GameObject* Place(const StructureItem& structure, const Vec3& lookAt) = 0;
};

/// One of the rotations a player cycles through while placing.
struct CustomRotation {
    Vec3 positionOffset{0, 0, 0};
    /// Euler angles, degrees.
    Vec3 rotation{0, 0, 0};

    template <class V>
    void Fields(V& v) {
        v("positionOffset", positionOffset);
        v("rotation", rotation);
    }
    bool operator==(const CustomRotation&) const = default;
};

template <>
struct FieldCodec<CustomRotation> : RecordFieldCodec<CustomRotation> {};

class StructureItem : public UsableItem {
  public:
    /// The placed template; its name identifies the structure in the database.
    std::string structureTemplate;
    /// Distance of the preview from the head, along the look direction.
    float previewDistance = 2;
    /// Grid cells per world unit.
    int gridResolution = 1;
    /// Never empty: validation restores one entry.
    std::vector<CustomRotation> availableRotations{CustomRotation{}};
    /// Share by which the bounds shrink for the overlap test and grow for the support test.
    float buildToleranceCollision = 0.1f;
    float buildToleranceAir = 0.1f;

    template <class V>
    void Fields(V& v) {
        UsableItem::Fields(v);
        v("structureTemplate", structureTemplate);
        v("previewDistance", previewDistance);
        v("gridResolution", gridResolution);
        v("availableRotations", availableRotations);
        v("buildToleranceCollision", buildToleranceCollision);
        v("buildToleranceAir", buildToleranceAir);
    }

    /// Never: structures are placed from the hotbar only.
    Usability CanUseInventory(const Player& player, int32_t inventoryIndex) const override;
    void UseInventory(Player& player, int32_t inventoryIndex) const override;
    /// The usable-item checks, then the player's placement checks at the preview pose:
    /// Empty where it cannot be built.
    Usability CanUseHotbar(const Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
    /// Server: places the structure and takes one from the slot.
    void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;

    /// The placement test of world-space `bounds`: nothing inside the slightly shrunk box,
    /// something touching the slightly grown one, and a clear line from the head to the
    /// centre (the colliders of `caster`, the builder, are left out of that line).
    virtual bool CanBuildThere(World& world, const Vec3& headPosition, const Bounds& bounds,
                               LayerMask raycastLayers, GameObject* caster) const;

    void OnValidate() override;
    void ResolveReferences(const ItemDefinitions& definitions,
                           const TemplateLibrary* templates) override;
};

}  // namespace survival
