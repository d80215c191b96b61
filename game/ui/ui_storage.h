#pragma once
// The storage window: one slot element per slot of the box the local player stands at,
// redrawn every frame from the box's replicated slots; hidden while no usable box is targeted.

#include "game/ui/ui_item_window.h"

namespace survival {

class UIStorage : public UIItemWindow {
  public:
    Ref<GameObject> panel;

  protected:
    void Update() override;
};

}  // namespace survival
