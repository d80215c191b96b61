#pragma once
// The equipment window: one slot element per equipment slot with the noun of the category it
// takes, redrawn every frame from the local player's replicated equipment.

#include "game/ui/ui_item_window.h"

namespace survival {

class UIEquipment : public UIItemWindow {
  protected:
    void Update() override;
};

}  // namespace survival
