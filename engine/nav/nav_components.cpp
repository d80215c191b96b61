/*
 * Applies a world's path-finding budget when the component carrying it wakes, and registers the
 * navigation components by name.
 */
#include "engine/nav/nav_components.h"

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"

namespace survival {

void NavMeshPathfindingIterationsPerFrame::Awake() {
    // Must come before the set, since it reports the old value, or the default if none was stored.
    log::Info("Setting NavMesh Pathfinding Iterations Per Frame from " +
              std::to_string(NavMesh::PathfindingIterationsPerFrame(world())) + " to " +
              std::to_string(iterations));
    NavMesh::SetPathfindingIterationsPerFrame(world(), iterations);
}

void RegisterNavComponents(ComponentRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavMeshPathfindingIterationsPerFrame>("NavMeshPathfindingIterationsPerFrame");
}

}  // namespace survival
