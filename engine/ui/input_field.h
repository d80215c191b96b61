#pragma once
// A single-line text field: focus by selection, a caret and a selection (Shift with the arrows,
// Home and End; Control+A), a character limit, password masking, paste (Control+V), submit on
// Return and end-of-edit when focus leaves. Tab between fields is the event system's.

#include <algorithm>
#include <string>
#include <string_view>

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
    /// Raised with the text when Return is pressed in the field, before the edit ends.
    Event<const std::string&> onSubmit;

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
    /// What the field shows for its first `characters` characters (to place caret and
    /// selection).
    std::string displayText(int characters) const;
    /// Caret position in characters from the start.
    int caretPosition() const { return caret_; }
    /// The selected characters [selectionStart, selectionEnd); empty when both are equal.
    int selectionStart() const { return std::min(anchor_, caret_); }
    int selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    void SelectAll();
    /// Inserts `text` at the caret in place of the selection, within the character limit.
    void Insert(std::string_view text);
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
    /// Moves the caret; with `extend` the selection grows from its anchor, else it collapses.
    void MoveCaret(int position, bool extend);
    /// Removes the selection; false when nothing was selected.
    bool DeleteSelection();
    std::string text_;
    int caret_ = 0;
    int anchor_ = 0;
    bool focused_ = false;
};

}  // namespace survival
