#pragma once
// A scroll view: its rectangle clips its content, which the wheel and dragging move.

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_rect.h"

namespace survival {

class ScrollRect : public Component,
                   public IScrollHandler,
                   public IBeginDragHandler,
                   public IDragHandler {
  public:
    /// The moving child; the first child with a rectangle when not set.
    Ref<UiRect> content;
    bool horizontal = false;
    bool vertical = true;
    /// Pixels per wheel notch.
    float scrollSensitivity = 20;

    template <class V>
    void Fields(V& v) {
        v("horizontal", horizontal);
        v("vertical", vertical);
        v("scrollSensitivity", scrollSensitivity);
    }

    /// Moves the content by `pixels` (positive y shows what lies further down), kept inside
    /// the view.
    void ScrollBy(Vec2 pixels);

    void OnScroll(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData& e) override;

  protected:
    void Awake() override;

  private:
    UiRect* Content();
};

}  // namespace survival
