#pragma once
// Builds the in-world displays into one interface tree: the HUD in the top left corner, the
// status panel under it, the latency readout in the top right corner, the interaction prompt
// and the reload bar under the screen's middle, the respawn timer in it, the low-health
// vignette around the edges and, with touch controls on, their on-screen layer.

namespace survival {

class World;

struct HudOptions {
    /// Draws the on-screen touch controls of the world's input (see TouchControls).
    bool touchControls = false;
};

void BuildHud(World& world, const HudOptions& options = {});

}  // namespace survival
