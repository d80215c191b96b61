#pragma once
// Computes where every interface element of a world sits, and walks them in drawing order.

#include <functional>
#include <vector>

#include "engine/ui/screen_rect.h"

namespace survival {

class World;
class GameObject;
class Canvas;

class UiLayout {
  public:
    /// Lays out every canvas of `world` on a screen of `screenSize` pixels.
    static void Compute(World& world, Vec2 screenSize);
    /// The root canvases in drawing order (by sort order, then creation).
    static std::vector<Canvas*> RootCanvases(World& world);
    /// Calls `visit` for every active element below the root canvases in drawing order:
    /// parents before children, siblings in order, later canvases after earlier ones.
    static void VisitInDrawOrder(World& world, const std::function<void(GameObject&)>& visit);
};

}  // namespace survival
