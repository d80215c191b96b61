#pragma once
// The movement debug overlay: in debug builds, while the session manager's showDebugGUI is on,
// a box at each player's capsule centre on screen with its grounding, fall, sliding and (for
// other players) replication figures, fading out with the camera's distance.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/gui_drawer.h"

namespace survival {

class Camera;
class PlayerMovement;
class World;

class PlayerMovementDebug : public Component, public GuiDrawer {
  public:
    /// Whether this build draws the overlay at all (debug builds only).
#ifdef NDEBUG
    static constexpr bool k_DebugBuild = false;
#else
    static constexpr bool k_DebugBuild = true;
#endif
    /// Each player's box, pixels, with its top left at the capsule centre's screen point.
    static constexpr Vec2 k_BoxSize{160, 100};
    /// Line height of the box's text, pixels; nine lines fit in the box.
    static constexpr float k_FontSize = 11;

    /// Adds the overlay to `world` on an object of its own, once.
    static PlayerMovementDebug& Install(World& world);

    /// The lines the box of `movement` shows, as seen from this world's side.
    static std::vector<std::string> Lines(const PlayerMovement& movement);

    /// Whether the world's session manager has showDebugGUI on; false without one.
    bool showDebugGUI() const;
    /// Draws every player's box as `camera` sees it, while showDebugGUI is on, whatever the
    /// build.
    void Draw(GuiSurface& gui, const Camera& camera) const;

    /// Draws from the main camera in debug builds.
    void OnGUI(GuiSurface& gui) override;
};

}  // namespace survival
