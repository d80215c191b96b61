#pragma once
// Keeps an interface rectangle (a tooltip, a dragged window) fully on screen while it fits.

#include "engine/core/component.h"
#include "engine/ui/screen_rect.h"

namespace survival {

class UiRect;

/// How far `rect` must move so that it lies inside a screen of `screen` pixels; where it is
/// larger than the screen its top left corner stays on screen.
Vec2 KeepInScreenShift(const ScreenRect& rect, Vec2 screen);

class UIKeepInScreen : public Component {
  public:
    Ref<UiRect> rectTransform;

  protected:
    void LateUpdate() override;
};

}  // namespace survival
