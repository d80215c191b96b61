#include "game/ui/hud_keep_in_screen.h"

#include <algorithm>

#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

Vec2 KeepInScreenShift(const ScreenRect& rect, Vec2 screen) {
    const Vec2 size = rect.size();
    // std::clamp needs low <= high; a rectangle larger than the screen keeps its corner at 0.
    const Vec2 clamped{std::clamp(rect.min.x, 0.0f, std::max(0.0f, screen.x - size.x)),
                       std::clamp(rect.min.y, 0.0f, std::max(0.0f, screen.y - size.y))};
    return clamped - rect.min;
}

void UIKeepInScreen::LateUpdate() {
    UiRect* rect = rectTransform.Get();
    const UiSystem* ui = UiSystem::Find(world());
    if (!rect || !ui) return;
    const Vec2 shift = KeepInScreenShift(rect->rect(), ui->screenSize());
    // The layout is the last frame's; the move shows from the next one.
    rect->anchoredPosition += shift / rect->worldScale();
}

}  // namespace survival
