#pragma once
// The world every mode of the program plays in: the game's content, physics, the scene and its
// navigation mesh, and the scene's session manager.

#include <memory>

#include "apps/survival/options.h"
#include "engine/core/world.h"

namespace survival {

class SessionManager;

/// The game's content from the options' folder; nullptr (logged) when a file is bad.
std::shared_ptr<const Content> LoadContentOrLog(const Options& options);

/// Adds physics and the scene manager, loads the options' scene and builds its navigation mesh
/// (bots, which walk by sight, leave the mesh out). Returns the scene's session manager;
/// nullptr (logged) when the scene or the manager is missing.
SessionManager* LoadGameScene(World& world, const Options& options, bool navigation = true);

/// Sets the scene's rounds as --min-players and --round-length ask, and logs when rounds are on.
void ApplyRoundOptions(World& world, const Options& options);

}  // namespace survival
