#pragma once
// Builds the item windows of the world: the hotbar along the top of the screen, and the bag
// and equipment windows beside the main panel, which show and hide with it (and so free the
// cursor while they are open).

namespace survival {

class GameObject;
class World;

namespace item_windows {

inline constexpr int kBagColumns = 6;
inline constexpr int kEquipmentColumns = 2;

/// Builds the three windows. The bag and equipment windows become children of `mainPanel`;
/// without one they lie on a canvas of their own and are always shown.
void Build(World& world, GameObject* mainPanel);

}  // namespace item_windows
}  // namespace survival
