#pragma once
// A coloured rectangle, optionally with a sprite and a radial fill (cooldown circles).

#include <string>

#include "engine/ui/graphic.h"

namespace survival {

enum class ImageFill { None, Radial360 };

class Image : public Graphic {
  public:
    /// Image file below the content folder; empty for a plain colour.
    std::string sprite;
    ImageFill fillMethod = ImageFill::None;
    /// Radial fill: the visible part from 0 to 1, starting at the top.
    float fillAmount = 1;
    bool fillClockwise = true;

    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("sprite", sprite);
        v("fillMethod", fillMethod);
        v("fillAmount", fillAmount);
        v("fillClockwise", fillClockwise);
    }
};

}  // namespace survival
