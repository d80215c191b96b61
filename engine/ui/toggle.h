#pragma once
// An on/off box.

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace survival {

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    bool isOn = false;
    Event<bool> onValueChanged;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("isOn", isOn);
    }

    /// Changes the value, raising onValueChanged when it differs.
    void SetIsOn(bool on) {
        if (on == isOn) return;
        isOn = on;
        onValueChanged.Invoke(isOn);
    }
    void OnPointerClick(PointerEventData& e) override {
        if (e.button == PointerButton::Left && IsInteractable()) SetIsOn(!isOn);
    }
};

}  // namespace survival
