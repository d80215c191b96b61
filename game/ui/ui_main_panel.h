#pragma once
// The in-world main panel that holds the player's windows, toggled with its hot key, and its
// quit button, which waits for the logout delay after combat.

#include "engine/core/component.h"
#include "engine/input/key_code.h"
#include "engine/ui/button.h"
#include "engine/ui/tooltip_trigger.h"

namespace survival {

class UIMainPanel : public Component {
  public:
    KeyCode hotKey = KeyCode::Tab;
    Ref<GameObject> panel;
    Ref<Button> quitButton;
    /// The quit button's tooltip, which counts down the logout delay.
    Ref<TooltipTrigger> quitTooltip;

    template <class V>
    void Fields(V& v) {
        v("hotKey", hotKey);
    }

    static UIMainPanel* singleton(World& world);
    /// Shows the panel (a furnace or a storage box opens it).
    void Show();

  protected:
    void Awake() override;
    void Update() override;
};

}  // namespace survival
