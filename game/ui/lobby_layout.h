#pragma once
// Builds the splash and lobby screens and the match displays of a world scene (title and
// countdown line) as interface trees. The lobby's banners, panels and buttons start where the
// lobby's animations take them from (off screen or tucked away).

#include <vector>

#include "game/ui/location_chooser.h"

namespace survival {

class World;

/// The splash screen with its loading bar; it loads the lobby when full.
void BuildSplash(World& world);
/// The lobby with its level selection over `locations`.
void BuildLobby(World& world, std::vector<Location> locations);
/// The title of the world and the countdown line (tagged "Counter").
void BuildMatchHud(World& world);

}  // namespace survival
