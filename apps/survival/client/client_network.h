#pragma once
// The one place where the client window meets the network layer.

#include "apps/survival/client/client_options.h"

namespace survival {

class World;

/// Builds the login and character screens in `world` and gives them the network to start.
/// With an account in `options` it also logs in at once: for Host, starts the server and its
/// own client in this world; for Client, connects to `options.connect`. Spawned objects then
/// appear in `world` and are drawn like scene objects; a player's Camera takes over from the
/// free camera. False (logged) when the data folder or the network cannot start.
[[nodiscard]] bool AttachNetwork(World& world, const ClientOptions& options);

/// Leaves the network cleanly before the world goes (host: saves and stops the server).
void DetachNetwork(World& world);

}  // namespace survival
