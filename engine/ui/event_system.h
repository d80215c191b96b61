#pragma once
// Turns pointer, wheel, text and key input into interface events: hover enter and exit,
// press, click, begin-drag, drag, drop and end-drag (drop on the target first, then end-drag
// on the dragged element), scrolling, and the selected element that receives typed text.
// Tests call the pointer functions directly; the client feeds them from Input.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/pointer_event.h"

namespace survival {

class World;
class UiSystem;

class UiEventSystem {
  public:
    explicit UiEventSystem(UiSystem& ui);

    /// Pixels the pointer must move while pressed before a drag begins.
    float dragThreshold = 5;

    void PointerMove(Vec2 position);
    void PointerDown(PointerButton button);
    void PointerUp(PointerButton button);
    void Scroll(Vec2 delta);
    /// Typed characters and editing keys go to the selected element. Tab (Shift+Tab) moves
    /// the focus to the next (previous) text field instead.
    void Text(std::string_view text);
    void Key(KeyCode key, KeyModifiers modifiers = {});
    /// The modifiers of the key being handled (editing keys read Shift and Control).
    KeyModifiers modifiers() const { return modifiers_; }
    /// Where pasting reads the clipboard from (the client's input; tests set their own).
    void SetClipboardSource(std::function<std::string()> source) { clipboard_ = std::move(source); }
    std::string clipboardText() const { return clipboard_ ? clipboard_() : std::string(); }

    /// The topmost element under `position` that catches the pointer, or nullptr (laid out
    /// afresh, so changes made since the last frame count).
    GameObject* Raycast(Vec2 position) const;
    Vec2 pointerPosition() const { return position_; }
    /// Whether the pointer is over any element that catches it.
    bool IsPointerOverUi() const { return Raycast(position_) != nullptr; }
    bool IsButtonHeld(PointerButton button) const;
    /// The element being dragged with any button, or nullptr.
    GameObject* dragged() const;

    GameObject* selected() const { return selected_.Get(); }
    /// Selects an element (nullptr for none); the old one is told first.
    void SetSelected(GameObject* object);
    /// Whether a text field has input focus.
    bool AnyInputActive() const;
    /// Clears the selection unless a pointer button is held (a click is in progress).
    void DeselectCarefully();

  private:
    struct Pointer {
        PointerEventData data;
        bool held = false;
    };
    Pointer& PointerFor(PointerButton button) { return pointers_[static_cast<int>(button)]; }
    void UpdateHover(GameObject* hit);
    void ProcessDrag(Pointer& pointer);
    void FocusNextField(bool forward);

    UiSystem& ui_;
    Vec2 position_{-1e9f, -1e9f};
    std::array<Pointer, 3> pointers_;
    std::vector<Ref<GameObject>> hovered_;  // the hovered element and its parents, child first
    Ref<GameObject> selected_;
    KeyModifiers modifiers_;
    std::function<std::string()> clipboard_;
};

}  // namespace survival
