#pragma once
// What a pointer event carries, and the handlers an element implements to receive one.

#include "engine/core/game_object.h"
#include "engine/input/key_code.h"
#include "engine/math/vector.h"

namespace survival {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
    PointerButton button = PointerButton::Left;
    /// Pointer position in screen pixels, y down.
    Vec2 position{0, 0};
    /// Movement since the previous pointer event.
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    Vec2 scrollDelta{0, 0};
    /// The element under the pointer (topmost raycast target), or none.
    Ref<GameObject> hit;
    /// The element that received the press, and the one being dragged.
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    bool eligibleForClick = false;
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& event) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& event) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& event) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& event) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& event) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& event) = 0;
};
/// An element that can be dragged implements this; begin and end are optional.
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& event) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& event) = 0;
};
/// Receives a drag released over it, before the dragged element's end of drag.
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& event) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& event) = 0;
};
/// The modifier keys held while a key went down.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
};

/// The selected element receives typed text and editing keys.
struct IKeyboardHandler {
    virtual ~IKeyboardHandler() = default;
    virtual void OnTextInput(std::string_view text) = 0;
    virtual void OnKeyDown(KeyCode key) = 0;
};

}  // namespace survival
