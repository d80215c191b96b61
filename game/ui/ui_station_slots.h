#pragma once
// The slot elements of the station windows. They show a slot as the item windows do, without
// a cooldown fill; furnace and storage slots also carry a button.

#include "game/ui/ui_item_slot.h"

namespace survival {

/// Refers to a bag slot; shown in plain white, whatever the item's durability.
class UICraftingIngredientSlot : public UIItemSlot {};

class UIFurnaceSlot : public UIItemSlot {
  public:
    Ref<Button> button;
};

class UIStorageSlot : public UIItemSlot {
  public:
    Ref<Button> button;
};

}  // namespace survival
