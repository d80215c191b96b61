/*
 * Keeps the world's list of structures current and requests a new nav mesh when one starts or is
 * destroyed. The list is what the bulk save turns into rows.
 */
#include "game/stations/structure.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh_builder.h"

namespace survival {

StructureRow Structure::ToRow() const {
    const Vec3 position = transform().position();
    const Vec3 angles = transform().eulerAngles();
    return {name(), position.x, position.y, position.z, angles.x, angles.y, angles.z};
}

void Structure::OnStartServer() {
    auto& structures = world().Registry<StructureRegistry>().structures;
    // Listing a structure twice would save it as two rows.
    if (std::none_of(structures.begin(), structures.end(),
                     [this](const Ref<Structure>& s) { return s.Get() == this; }))
        structures.emplace_back(this);
}

void Structure::Start() {
    RebuildNavMeshAtEndOfFrame(world());
}

void Structure::OnDestroy() {
    RebuildNavMeshAtEndOfFrame(world());
    auto& structures = world().Registry<StructureRegistry>().structures;
    // The same sweep removes references to other structures that are already gone.
    std::erase_if(structures, [this](const Ref<Structure>& s) { return !s || s.Get() == this; });
}

}  // namespace survival
