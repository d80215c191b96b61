#pragma once
// The sky behind everything: a gradient from the horizon up to the zenith, and the sun's disc
// where the scene's directional light comes from.

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class Sky : public Component {
  public:
    Vec3 zenithColor{0.28f, 0.48f, 0.80f};
    Vec3 horizonColor{0.70f, 0.80f, 0.90f};
    /// Below the horizon, where no ground hides it.
    Vec3 groundColor{0.42f, 0.44f, 0.40f};
    /// Angular radius of the sun's disc, in degrees; 0 for none.
    float sunSize = 1.5f;

    template <class V>
    void Fields(V& v) {
        v("zenithColor", zenithColor);
        v("horizonColor", horizonColor);
        v("groundColor", groundColor);
        v("sunSize", sunSize);
    }
};

}  // namespace survival
