#pragma once
// The frame of a window: on its title bar it drags the window about; on a close button it
// closes the window as configured. The window is the element's parent.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer_event.h"

namespace survival {

enum class CloseOption : int32_t { DoNothing = 0, DeactivateWindow = 1, DestroyWindow = 2 };

class UIWindow : public Component,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    CloseOption onClose = CloseOption::DeactivateWindow;
    /// The window this element belongs to: its parent when the element was created.
    Ref<GameObject> window;

    /// Raised on the window's drags (with the event) and when it closes.
    Event<PointerEventData&> onWindowDrag;
    Event<> onWindowClose;

    template <class V>
    void Fields(V& v) {
        v("onClose", onClose);
    }

    /// Closes the window as `onClose` says (bound to a close button).
    void OnClose();

    void OnBeginDrag(PointerEventData& event) override {
        last_ = event.pressPosition;
        Drag(event);
    }
    void OnDrag(PointerEventData& event) override { Drag(event); }
    void OnEndDrag(PointerEventData& event) override { Drag(event); }

  protected:
    void Awake() override;

  private:
    /// Moves the window by the pointer's movement since the last drag event.
    void Drag(PointerEventData& event);
    Vec2 last_{0, 0};
};

}  // namespace survival
