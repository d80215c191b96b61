#pragma once
// The root of one interface hierarchy; it covers the whole screen.

#include "engine/core/component.h"

namespace survival {

class Canvas : public Component {
  public:
    /// Canvases with a higher order are drawn later, on top, and win hit tests.
    int sortOrder = 0;

    template <class V>
    void Fields(V& v) {
        v("sortOrder", sortOrder);
    }
};

}  // namespace survival
