/*
 * Stops a navigation agent here, where NavMeshAgent is fully defined; the header only
 * forward-declares it.
 */
#include "game/common/extensions.h"

#include "engine/nav/nav_mesh_agent.h"

namespace survival {

void Extensions::ResetMovement(NavMeshAgent& agent) {
    agent.ResetPath();
    agent.SetVelocity(Vec3(0));
}

}  // namespace survival
