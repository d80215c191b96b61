#pragma once
// Builds the station windows of the world inside the main panel: the crafting window under it,
// shown whenever the panel is, and the furnace and storage windows on its far left, each shown
// only while the local player stands at such a station. Interacting with a furnace or a box
// opens the panel. Also the construction hotkey hint in the bottom right corner.

namespace survival {

class GameObject;
class World;

namespace station_windows {

inline constexpr int kStorageColumns = 5;

/// Builds the three windows and the hint. The windows become children of `mainPanel`;
/// without one they lie on a canvas of their own, as the hint always does.
void Build(World& world, GameObject* mainPanel);

}  // namespace station_windows
}  // namespace survival
