#pragma once
// A red frame around the screen that pulses with low health: off at full health, stronger and
// faster the lower health falls. The frame is a stack of translucent strips along each edge,
// drawn by the interface since the renderer has no post-processing.

#include <vector>

#include "engine/core/component.h"

namespace survival {

class Image;

class HealthBasedVignette : public Component {
  public:
    /// The strips, outermost first per edge; their alpha follows the smoothness.
    std::vector<Ref<Image>> strips;
    float healthBasedSpeedMultiplier = 1;
    /// Most alpha of the outermost strip at full strength.
    float maxAlpha = 0.55f;

    template <class V>
    void Fields(V& v) {
        v("healthBasedSpeedMultiplier", healthBasedSpeedMultiplier);
        v("maxAlpha", maxAlpha);
    }

    /// The strength last shown, 0 to 1.
    float smoothness() const { return smoothness_; }

  protected:
    void Update() override;

  private:
    float smoothness_ = 0;
};

/// How many strips each edge has; strip i (0 outermost) fades with i.
inline constexpr int kVignetteStripsPerEdge = 8;

}  // namespace survival
