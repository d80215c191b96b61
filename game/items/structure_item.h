#pragma once
// An item that places a structure (a networked object saved with the world) when used.

#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "game/items/scriptable_item.h"
#include "game/items/usable_item.h"

namespace survival {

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

    void OnValidate() override;
    void ResolveReferences(const ItemDefinitions& definitions,
                           const TemplateLibrary* templates) override;
};

}  // namespace survival
