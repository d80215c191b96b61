#pragma once
// Sunlight: shines along its object's forward.

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class DirectionalLight : public Component {
  public:
    Vec3 color{1, 0.96f, 0.88f};
    float intensity = 1;
    /// Light that reaches every surface.
    Vec3 ambient{0.35f, 0.38f, 0.45f};
    bool shadows = true;
    /// How far from the camera shadows reach, in metres.
    float shadowDistance = 60;
    /// Edge length of the shadow map in texels.
    int shadowResolution = 2048;
    /// How much of the sunlight a shadow takes away (0 to 1).
    float shadowStrength = 0.85f;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("ambient", ambient);
        v("shadows", shadows);
        v("shadowDistance", shadowDistance);
        v("shadowResolution", shadowResolution);
        v("shadowStrength", shadowStrength);
    }
};

}  // namespace survival
