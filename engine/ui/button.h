#pragma once
// A clickable element; its look is the image on the same object, tinted by its state.

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace survival {

class Button : public Selectable, public IPointerClickHandler {
  public:
    /// Raised on a left click while interactable.
    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override {
        if (e.button != PointerButton::Left || !IsInteractable()) return;
        onClick.Invoke();
    }
};

}  // namespace survival
