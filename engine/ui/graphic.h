#pragma once
// Something drawn on an interface element; the base of images and texts.

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class Graphic : public Component {
  public:
    /// Red, green, blue, alpha.
    Vec4 color{1, 1, 1, 1};
    /// Whether the pointer can hit this element (a dragged icon turns it off).
    bool raycastTarget = true;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }
};

}  // namespace survival
