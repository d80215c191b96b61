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

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("ambient", ambient);
    }
};

}  // namespace survival
