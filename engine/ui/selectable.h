#pragma once
// The base of elements the player operates (buttons, toggles, sliders, fields, drop-downs):
// whether it responds at all, its hover and press state, and selection.

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"

namespace survival {

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
  public:
    /// A non-interactable element still blocks the pointer but ignores it.
    bool interactable = true;
    Vec4 normalColor{1, 1, 1, 1};
    Vec4 highlightedColor{0.92f, 0.92f, 0.92f, 1};
    Vec4 pressedColor{0.75f, 0.75f, 0.75f, 1};
    Vec4 disabledColor{0.75f, 0.75f, 0.75f, 0.5f};

    template <class V>
    void Fields(V& v) {
        v("interactable", interactable);
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
    }

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    /// The tint the drawer multiplies into the element's image.
    Vec4 TintColor() const {
        if (!IsInteractable()) return disabledColor;
        if (pressed_) return pressedColor;
        if (hovered_) return highlightedColor;
        return normalColor;
    }

    /// Selection changes; `next` is the element selected instead (or none).
    virtual void OnSelect() {}
    virtual void OnDeselect(GameObject* /*next*/) {}

    void OnPointerEnter(PointerEventData&) override { hovered_ = true; }
    void OnPointerExit(PointerEventData&) override { hovered_ = false; }
    void OnPointerDown(PointerEventData& e) override {
        if (e.button == PointerButton::Left) pressed_ = true;
    }
    void OnPointerUp(PointerEventData& e) override {
        if (e.button == PointerButton::Left) pressed_ = false;
    }

  protected:
    void OnDisable() override { hovered_ = pressed_ = false; }

  private:
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace survival
