#pragma once
// A single-line text field: focus by selection, a caret, a character limit, password masking,
// and end-of-edit when focus leaves or Return is pressed.

#include <string>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace survival {

enum class InputContent { Standard, Password };

class InputField : public Selectable, public IPointerClickHandler, public IKeyboardHandler {
  public:
    /// Most characters the text may hold; 0 for no limit.
    int characterLimit = 0;
    InputContent contentType = InputContent::Standard;
    /// Shown instead of each character of a password.
    std::string asteriskChar = "*";
    /// Shown greyed while the text is empty.
    std::string placeholder;
    float fontSize = 16;
    Vec4 textColor{0.1f, 0.1f, 0.1f, 1};
    Vec4 backgroundColor{1, 1, 1, 1};

    /// Raised with the new text on every change.
    Event<const std::string&> onValueChanged;
    /// Raised with the text when editing ends (focus lost, Return or Escape).
    Event<const std::string&> onEndEdit;

    template <class V>
    void Fields(V& v) {
        Selectable::Fields(v);
        v("text", text_);
        v("characterLimit", characterLimit);
        v("contentType", contentType);
        v("asteriskChar", asteriskChar);
        v("placeholder", placeholder);
        v("fontSize", fontSize);
        v("textColor", textColor);
        v("backgroundColor", backgroundColor);
    }

    const std::string& text() const { return text_; }
    /// Replaces the text, cut to the character limit; the caret moves to the end.
    void SetText(std::string text);
    /// What the field shows: the text, or one asterisk per character for passwords.
    std::string displayText() const;
    /// Caret position in characters from the start.
    int caretPosition() const { return caret_; }
    bool isFocused() const { return focused_; }

    void OnSelect() override;
    void OnDeselect(GameObject* next) override;
    void OnPointerClick(PointerEventData&) override {}
    void OnTextInput(std::string_view text) override;
    void OnKeyDown(KeyCode key) override;

  protected:
    void OnDisable() override;

  private:
    void EndEdit();
    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
};

}  // namespace survival
