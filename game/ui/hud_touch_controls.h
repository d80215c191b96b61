#pragma once
// Draws the on-screen touch controls of the world's input (engine/input/touch_controls.h): the
// joystick with its knob, the buttons with their names, a held one brighter. It also tells the
// controls the screen size, so they lie where they are drawn. Shown while the local player
// exists and the controls are visible.

#include <vector>

#include "engine/core/component.h"

namespace survival {

class GameObject;
class Image;
class TouchControls;
class UiRect;

class UITouchControls : public Component {
  public:
    Ref<GameObject> panel;
    Ref<UiRect> joystickBase;
    Ref<UiRect> joystickKnob;
    /// One per button of the controls, in their order.
    std::vector<Ref<Image>> buttons;

    /// The controls behind the world's input, or nullptr when touch is off.
    static TouchControls* Of(World& world);

  protected:
    void Update() override;
};

/// Adds the layer under `root` of the HUD.
void BuildTouchControls(World& world, GameObject& root);

}  // namespace survival
