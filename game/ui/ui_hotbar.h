#pragma once
// The hotbar window: one slot element per hotbar slot with its key's label and the selection
// outline, redrawn every frame from the local player's replicated hotbar. The hotbar keys
// themselves are read by PlayerHotbar, so they work without the window too.

#include "game/ui/ui_item_window.h"

namespace survival {

class UIHotbar : public UIItemWindow {
  public:
    /// Hidden while there is no local player.
    Ref<GameObject> panel;

  protected:
    void Update() override;
};

}  // namespace survival
