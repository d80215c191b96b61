#pragma once
// The furnace window: the ingredient, fuel and result slots of the furnace the local player
// stands at and the progress of its bake, redrawn every frame from the furnace's replicated
// state; hidden while no usable furnace is targeted.

#include "engine/core/component.h"
#include "game/ui/ui_station_slots.h"

namespace survival {

class Slider;

class UIFurnace : public Component {
  public:
    Ref<GameObject> panel;
    /// 0 to 1 over one bake; 0 while idle.
    Ref<Slider> progressSlider;
    Ref<UIFurnaceSlot> ingredientSlot;
    Ref<UIFurnaceSlot> fuelSlot;
    Ref<UIFurnaceSlot> resultSlot;
    DurabilityColors colors;

    template <class V>
    void Fields(V& v) {
        colors.Fields(v);
    }

  protected:
    void Update() override;
};

}  // namespace survival
