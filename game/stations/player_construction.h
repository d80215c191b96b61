#pragma once
// Building with the selected structure item: the owning client shows a see-through preview,
// snapped to the grid and turned by the chosen rotation, tinted by whether it can be built;
// the server repeats the whole placement test before it spawns anything.
//
// Wire layout: dirty bit 0 `rotationIndex` (int32). Command CmdSetRotationIndex(index).

#include <cstdint>
#include <optional>

#include "engine/core/ref.h"
#include "engine/input/key_code.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/net/sync_var.h"
#include "engine/physics/bounds.h"
#include "game/common/network_component_non_alloc.h"
#include "game/items/structure_item.h"

namespace survival {

class GameObject;
class Player;

/// Where a structure would stand.
struct StructurePose {
    Vec3 position{0, 0, 0};
    Quat rotation = quat::identity;
};

class PlayerConstruction : public NetworkComponentNonAlloc, public IStructurePlacer {
  public:
    PlayerConstruction();

    KeyCode rotationKey = KeyCode::R;
    Vec4 canBuildColor{0, 1, 1, 1};
    Vec4 cantBuildColor{1, 0, 0, 1};
    /// The preview's alpha, so that it reads as a plan rather than a built piece.
    float previewOpacity = 0.5f;
    /// Replicated, dirty bit 0: index into the selected item's availableRotations.
    SyncVar<int32_t> rotationIndex{*this, 0};

    template <class V>
    void Fields(V& v) {
        v("rotationKey", rotationKey);
        v("canBuildColor", canBuildColor);
        v("cantBuildColor", cantBuildColor);
        v("previewOpacity", previewOpacity);
    }

    /// Multiplies by `resolution`, rounds halves to the even neighbour, divides back.
    static float RoundToGrid(float value, int resolution);

    /// The structure item in the selected hotbar slot (or the hands), or nullptr.
    const StructureItem* GetCurrentStructure() const;
    /// The grid-rounded point `previewDistance` along the look, plus the rotation's offset.
    Vec3 CalculatePreviewPosition(const StructureItem& structure, const Vec3& headPosition,
                                  const Vec3& lookDirection);
    Quat CalculatePreviewRotation(const StructureItem& structure);
    /// The pose aimed at `lookAt` from `headPosition`; nullopt when the aim has no direction.
    std::optional<StructurePose> PreviewPose(const StructureItem& structure,
                                             const Vec3& headPosition, const Vec3& lookAt);

    /// Every check the server makes before it places `structure` aimed at `lookAt`: a living
    /// player, a finite aim away from the head, and the placement test at the preview pose.
    bool CanPlace(const StructureItem& structure, const Vec3& lookAt) override;
    /// Server: spawns the structure at the preview pose; nullptr when it cannot be made.
    GameObject* Place(const StructureItem& structure, const Vec3& lookAt) override;

    /// Command: stores an index within the selected item's rotations; others are dropped.
    void CmdSetRotationIndex(int32_t index);

    /// Owning client: the preview object while a structure item is selected.
    GameObject* preview() const { return preview_.Get(); }
    /// Owning client: whether the preview stood where it can be built at its last update.
    bool previewCanBuild() const { return previewCanBuild_; }

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    Player* player() const;
    /// Reduces the stored index into the item's list (the server stores it back).
    int32_t RotationIndexFor(const StructureItem& structure);
    void UpdatePreview(const StructureItem& structure);
    void DestroyPreview();

    Ref<GameObject> preview_;
    bool previewCanBuild_ = false;
};

}  // namespace survival
