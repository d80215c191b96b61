#pragma once
// The bag window: one slot element per bag slot, redrawn every frame from the local player's
// replicated bag. A click on a usable item uses it.

#include "game/ui/ui_item_window.h"

namespace survival {

class UIInventory : public UIItemWindow {
  protected:
    void Update() override;
};

}  // namespace survival
