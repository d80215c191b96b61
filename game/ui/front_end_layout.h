#pragma once
// The client's front-end screens as one interface tree: the login panel, the character list
// and creation panel, the popup, the yes/no panel and the in-world main panel, each centred on
// the screen, wired to the world's session manager. The rectangles below are where each
// control sits inside its panel (pixels from the panel's top left), so tests can aim at them.

#include "engine/ui/screen_rect.h"

namespace survival {

class World;

namespace front_end {

inline ScreenRect At(float x, float y, float w, float h) {
    return {{x, y}, {x + w, y + h}};
}

inline const Vec2 kLoginPanel{440, 470};
inline const ScreenRect kServerDropdown = At(20, 60, 400, 36);
inline const ScreenRect kAccountInput = At(20, 110, 400, 36);
inline const ScreenRect kPasswordInput = At(20, 160, 400, 36);
inline const ScreenRect kLoginButton = At(20, 214, 195, 40);
inline const ScreenRect kRegisterButton = At(225, 214, 195, 40);
inline const ScreenRect kHostButton = At(20, 264, 195, 40);
inline const ScreenRect kDedicatedButton = At(225, 264, 195, 40);
inline const ScreenRect kCancelButton = At(20, 314, 400, 40);
inline const ScreenRect kStatusText = At(20, 362, 400, 30);
inline const ScreenRect kLoginQuitButton = At(20, 404, 400, 44);

inline const Vec2 kCharacterPanel{520, 430};
inline const ScreenRect kCharacterContent = At(20, 60, 480, 280);
/// Entry i of the list lies kCharacterSlotSpacing * i below the first.
constexpr float kCharacterSlotSpacing = 70;
inline const ScreenRect kSlotSelectButton = At(290, 12, 90, 40);
inline const ScreenRect kSlotDeleteButton = At(390, 12, 80, 40);
inline const ScreenRect kCreateButton = At(20, 362, 230, 44);
inline const ScreenRect kCharacterQuitButton = At(270, 362, 230, 44);

inline const Vec2 kCreationPanel{440, 240};
inline const ScreenRect kNameInput = At(20, 60, 400, 36);
inline const ScreenRect kClassDropdown = At(20, 110, 400, 36);
/// Entry i of the open class list (under the drop-down).
constexpr float kDropdownItemHeight = 30;
inline const ScreenRect kCreationCreateButton = At(20, 172, 195, 44);
inline const ScreenRect kCreationCancelButton = At(225, 172, 195, 44);

inline const Vec2 kPopupPanel{460, 220};
inline const ScreenRect kPopupCloseButton = At(150, 160, 160, 40);
inline const ScreenRect kConfirmYesButton = At(40, 160, 170, 40);
inline const ScreenRect kConfirmNoButton = At(250, 160, 170, 40);

inline const Vec2 kMainPanel{360, 200};
inline const ScreenRect kMainQuitButton = At(30, 120, 300, 44);

/// Where a control at `rect` of a panel of `panelSize` centred on `screen` has its middle.
inline Vec2 Centre(Vec2 screen, Vec2 panelSize, const ScreenRect& rect) {
    return (screen - panelSize) * 0.5f + rect.center();
}

}  // namespace front_end

struct FrontEndOptions {
    /// Return in the login fields hosts instead of logging in.
    bool returnHosts = false;
};

/// Builds the screens in `world` (which must hold a SessionManager with its authenticator);
/// false when it has none.
bool BuildFrontEnd(World& world, const FrontEndOptions& options = {});

}  // namespace survival
