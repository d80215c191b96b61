#pragma once

#include "engine/nav/nav_mesh_settings.h"

namespace survival {

class NavMesh;
class World;

/// Builds the world's navigation mesh from its static walkable colliders (enabled, not
/// triggers, without a rigid body, on `settings.walkableLayers`) and stores it in the world.
/// Call it after a scene is instantiated; the same scene gives the same mesh everywhere.
/// Returns the mesh, or nullptr (and the world keeps none) when nothing is walkable.
NavMesh* BuildNavMesh(World& world, const NavMeshSettings& settings = {});

/// Builds the world's mesh again at the end of this frame with the settings of the mesh it
/// has, once however often it is asked (objects placed or removed at run time, such as
/// structures); a world without a mesh keeps none.
void RebuildNavMeshAtEndOfFrame(World& world);

}  // namespace survival
