#include "engine/nav/nav_components.h"

#include "engine/core/component_registry.h"
#include "engine/nav/nav_mesh_agent.h"

namespace survival {

void RegisterNavComponents(ComponentRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent");
}

}  // namespace survival
