#pragma once
// Components that draw immediate-mode interface each frame, after the widget tree (debug
// overlays). A component takes part by also deriving from GuiDrawer.

namespace survival {

class GuiSurface;
class World;

class GuiDrawer {
  public:
    virtual ~GuiDrawer() = default;
    /// Draws this frame's interface on `gui`; called once per frame on the client.
    virtual void OnGUI(GuiSurface& gui) = 0;
};

/// Lets every enabled GuiDrawer component on an active object of `world` draw on `gui`, in the
/// order the components were created.
void DrawInterfacePass(World& world, GuiSurface& gui);

}  // namespace survival
