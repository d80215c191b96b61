#pragma once
// A horizontal value slider, set by pressing or dragging along it.

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace survival {

class Slider : public Selectable, public IBeginDragHandler, public IDragHandler {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Vec4 fillColor{0.3f, 0.6f, 1, 1};
    Vec4 backgroundColor{0.2f, 0.2f, 0.2f, 1};
    Event<float> onValueChanged;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("wholeNumbers", wholeNumbers);
        v("value", value_);
        v("fillColor", fillColor);
        v("backgroundColor", backgroundColor);
    }

    float value() const { return value_; }
    /// Clamps (and rounds for whole numbers); raises onValueChanged when the value changes.
    void SetValue(float value);
    /// Where the value lies between min and max, 0 to 1.
    float normalizedValue() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override { SetFromPointer(e); }
    void OnDrag(PointerEventData& e) override { SetFromPointer(e); }

  private:
    void SetFromPointer(const PointerEventData& e);
    float value_ = 0;
};

}  // namespace survival
