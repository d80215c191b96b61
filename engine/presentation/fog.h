#pragma once
// Linear distance fog for the whole scene.

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class Fog : public Component {
  public:
    Vec3 color{0.62f, 0.72f, 0.82f};
    /// Distance from the camera where fog begins, and where it hides everything.
    float start = 60;
    float end = 300;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("start", start);
        v("end", end);
    }
};

}  // namespace survival
