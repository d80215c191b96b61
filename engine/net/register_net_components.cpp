/*
 * Maps name strings to component types; templates refer to these strings, so changing one here
 * breaks the templates that use it.
 */
#include "engine/net/register_net_components.h"

#include "engine/net/network_identity.h"
#include "engine/net/network_transform.h"
#include "engine/net/start_positions.h"

namespace survival {

void RegisterNetComponents(ComponentRegistry& registry) {
    registry.Register<NetworkIdentity>("NetworkIdentity");
    registry.Register<NetworkStartPosition>("NetworkStartPosition");
    registry.Register<NetworkTransform>("NetworkTransform");
}

}  // namespace survival
