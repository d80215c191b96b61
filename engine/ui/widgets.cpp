// Behaviour of the operable widgets; their data lives in the headers.

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

namespace {

/// Number of UTF-8 characters in `text`.
int CharacterCount(std::string_view text) {
    int count = 0;
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted: "é" is the
    // two bytes C3 A9 and counts as one.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

/// Byte offset of character `index` (clamped to the end).
std::size_t ByteOffset(std::string_view text, int index) {
    std::size_t i = 0;
    int seen = 0;
    while (i < text.size()) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // In "éa", index 1 gives offset 2: byte 0 starts character 0, byte 1 continues it and
            // byte 2 starts character 1.
            if (seen == index) return i;
            ++seen;
        }
        ++i;
    }
    return text.size();
}

/// `text` without control characters (a single-line field takes no line breaks).
std::string Printable(std::string_view text) {
    std::string out;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and the
    // test would drop every non-ASCII character.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

/// The first `limit` characters of `text` (all of it for limit <= 0).
std::string Truncate(std::string text, int limit) {
    if (limit > 0 && CharacterCount(text) > limit) text.resize(ByteOffset(text, limit));
    return text;
}

}  // namespace

// --- slider ---------------------------------------------------------------------------

void Slider::SetValue(float value) {
    // The limits may be given in reverse, but std::clamp needs them in order.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through the clamp and, being unequal to everything, would fire the event on
    // each call.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, lo, hi);
    if (wholeNumbers) value = std::round(value);
    // No event for an unchanged value, so a listener that writes the same value back does not
    // start a loop.
    if (value == value_) return;
    value_ = value;
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    return math::InverseLerp(minValue, maxValue, value_);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e);
}

void Slider::SetFromPointer(const PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    const UiRect* rect = GetComponent<UiRect>();
    if (!rect || rect->rect().width() <= 0) return;
    // With a rectangle from x = 100 and 200 wide, a pointer at 150 gives t = 0.25, which is 2.5
    // for limits 0 to 10 and 7.5 for limits 10 to 0. The left edge stands for minValue even when
    // that is the larger one.
    const float t = math::Clamp01((e.position.x - rect->rect().min.x) / rect->rect().width());
    SetValue(math::LerpUnclamped(minValue, maxValue, t));
}

// --- input field ----------------------------------------------------------------------

void InputField::SetText(std::string text) {
    text = Truncate(Printable(text), characterLimit);
    // The caret goes to the end and any selection is dropped even when the text turns out to be
    // the same; only the event depends on a change.
    caret_ = anchor_ = CharacterCount(text);
    if (text == text_) return;
    text_ = std::move(text);
    onValueChanged.Invoke(text_);
}

std::string InputField::displayText() const {
    return displayText(CharacterCount(text_));
}

std::string InputField::displayText(int characters) const {
    // The count is in characters, and a masked field yields one asteriskChar for each of them, so
    // a prefix covers the same characters whether masked or not.
    characters = std::clamp(characters, 0, CharacterCount(text_));
    if (contentType != InputContent::Password)
        return text_.substr(0, ByteOffset(text_, characters));
    std::string masked;
    for (int i = characters; i > 0; --i)
        masked += asteriskChar;
    return masked;
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = CharacterCount(text_);
}

void InputField::MoveCaret(int position, bool extend) {
    // caret_ and anchor_ are character positions from 0 to the character count, never byte
    // offsets. Callers may pass a position one step outside, as the arrow keys do at either end.
    // Leaving anchor_ where it is extends the selection.
    caret_ = std::clamp(position, 0, CharacterCount(text_));
    if (!extend) anchor_ = caret_;
}

bool InputField::DeleteSelection() {
    if (!hasSelection()) return false;
    const std::size_t from = ByteOffset(text_, selectionStart());
    // Both edges are turned into byte offsets, so characters of several bytes are removed whole.
    // The event is left to the callers, which lets replacing a selection by new text count as one
    // change.
    text_.erase(from, ByteOffset(text_, selectionEnd()) - from);
    caret_ = anchor_ = selectionStart();
    return true;
}

void InputField::OnSelect() {
    // A field that is not interactable can be selected but never gains focus, and both typing and
    // keys are ignored without focus.
    if (!IsInteractable()) return;
    focused_ = true;
    MoveCaret(CharacterCount(text_), false);
}

void InputField::OnDeselect(GameObject*) {
    EndEdit();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    EndEdit();
}

void InputField::EndEdit() {
    // Leaving a field can reach this more than once, for example on Return and again when the
    // selection is cleared. The flag is cleared before the event, so onEndEdit fires once for each
    // edit.
    if (!focused_) return;
    focused_ = false;
    anchor_ = caret_;
    onEndEdit.Invoke(text_);
}

void InputField::Insert(std::string_view typed) {
    std::string insert = Printable(typed);
    // The selection goes first because it makes room under the limit. With a limit of 5, text
    // "abcde" and two characters selected, typing "xyz" leaves 3 characters, room for 2, and
    // inserts "xy".
    const bool removed = DeleteSelection();
    if (characterLimit > 0) {
        const int room = characterLimit - CharacterCount(text_);
        insert = room > 0 ? Truncate(std::move(insert), room) : std::string();
    }
    if (!insert.empty()) {
        text_.insert(ByteOffset(text_, caret_), insert);
        caret_ = anchor_ = caret_ + CharacterCount(insert);
    }
    // One event covers removal and insertion together. It also fires when the selection was
    // removed but nothing could be inserted, since the text has changed then too.
    if (removed || !insert.empty()) onValueChanged.Invoke(text_);
}

void InputField::OnTextInput(std::string_view typed) {
    if (!focused_ || !IsInteractable()) return;
    Insert(typed);
}

void InputField::OnKeyDown(KeyCode key) {
    if (!focused_) return;
    UiSystem* ui = UiSystem::Find(world());
    // The modifiers come from the event system because the key event itself carries only the key.
    // Without an interface system none count as held.
    const KeyModifiers mods = ui ? ui->events().modifiers() : KeyModifiers{};
    const int length = CharacterCount(text_);
    switch (key) {
        case KeyCode::LeftArrow:
            // Without Shift, a selection collapses to its start edge.
            MoveCaret(hasSelection() && !mods.shift ? selectionStart() : caret_ - 1, mods.shift);
            break;
        case KeyCode::RightArrow:
            MoveCaret(hasSelection() && !mods.shift ? selectionEnd() : caret_ + 1, mods.shift);
            break;
        case KeyCode::Home:
            MoveCaret(0, mods.shift);
            break;
        case KeyCode::End:
            MoveCaret(length, mods.shift);
            break;
        case KeyCode::A:
            if (mods.control) SelectAll();
            break;
        case KeyCode::V:
            if (mods.control && ui && IsInteractable()) Insert(ui->events().clipboardText());
            break;
        case KeyCode::Backspace:
            if (!DeleteSelection()) {
                if (caret_ == 0) break;
                // With no selection, the character before the caret is selected and then deleted,
                // so both cases share the same byte handling. At position 0 nothing changes and no
                // event fires.
                anchor_ = caret_ - 1;
                DeleteSelection();
            }
            onValueChanged.Invoke(text_);
            break;
        case KeyCode::Delete:
            if (!DeleteSelection()) {
                if (caret_ == length) break;
                // The same trick forwards: the anchor is set one character past the caret, and
                // deleting puts the caret back where it was.
                anchor_ = caret_ + 1;
                DeleteSelection();
            }
            onValueChanged.Invoke(text_);
            break;
        case KeyCode::Return:
            // Return submits and then ends the edit like Escape, so onSubmit comes before
            // onEndEdit. Escape does not restore the earlier text.
            onSubmit.Invoke(text_);
            [[fallthrough]];
        case KeyCode::Escape:
            EndEdit();
            // A listener may have selected something else by now; only this field's own selection
            // is cleared.
            if (ui && ui->events().selected() == &gameObject()) ui->events().SetSelected(nullptr);
            break;
        default:
            break;
    }
}

// --- drop-down ------------------------------------------------------------------------

void Dropdown::SetValue(int value) {
    if (value == value_) return;
    value_ = value;
    onValueChanged.Invoke(value_);
}

std::string Dropdown::captionText() const {
    // SetValue takes any number, so the index is checked here; one outside the options gives an
    // empty caption.
    if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
    return options[static_cast<std::size_t>(value_)];
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    if (expanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (expanded() || options.empty()) return;
    const UiRect* own = GetComponent<UiRect>();
    Canvas* canvas = GetComponentInParent<Canvas>();
    if (!own || !canvas) return;
    // The list hangs from the canvas as its last child so that it is drawn over everything.
    World& w = world();
    GameObject& list = w.CreateObject(gameObject().name() + " List", &canvas->transform());
    const ScreenRect& r = own->rect();
    auto& listRect = list.AddComponent<UiRect>();
    // Y grows downwards, so the list starts at the lower edge of the control. Three options of
    // height 30 make a list 90 high, with the entries at 0, 30 and 60.
    listRect.Place({r.min.x, r.max.y}, {r.width(), itemHeight * float(options.size())});
    list.AddComponent<Image>().color = backgroundColor * Vec4{0.9f, 0.9f, 0.9f, 1};
    for (std::size_t i = 0; i < options.size(); ++i) {
        GameObject& item = w.CreateObject(options[i], &list.transform());
        item.AddComponent<UiRect>().Place({0, itemHeight * float(i)}, {r.width(), itemHeight});
        item.AddComponent<Image>().color = backgroundColor;
        auto& button = item.AddComponent<Button>();
        // The listener holds a Ref and not a bare pointer, so a click does nothing once the
        // drop-down is gone.
        Ref<Dropdown> self(this);
        const int index = static_cast<int>(i);
        button.onClick.AddListener(lifetime(), [self, index] {
            if (Dropdown* d = self.Get()) {
                d->SetValue(index);
                d->Hide();
            }
        });
        GameObject& label = w.CreateObject("Label", &item.transform());
        auto& labelRect = label.AddComponent<UiRect>();
        labelRect.Stretch(4);
        auto& text = label.AddComponent<Text>();
        text.text = options[i];
        text.fontSize = fontSize;
        text.color = textColor;
        text.bold = index == value_;
    }
    list_ = Ref<GameObject>(&list);
    // Laid out at once, so the new entries have their rectangles without waiting for the next
    // frame.
    if (UiSystem* ui = UiSystem::Find(w)) ui->Layout();
}

void Dropdown::Hide() {
    // The list may already have been destroyed in another way; Get then gives null and only the
    // reference is reset.
    if (GameObject* list = list_.Get()) world().Destroy(*list);
    list_ = nullptr;
}

void Dropdown::OnDeselect(GameObject* next) {
    // Selecting one of the list's own entries must not close the list before its click.
    if (GameObject* list = list_.Get())
        if (next && next->transform().IsChildOf(list->transform())) return;
    Hide();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

// --- scroll view ----------------------------------------------------------------------

void ScrollRect::Awake() {
    if (auto* rect = GetComponent<UiRect>()) rect->clipChildren = true;
}

UiRect* ScrollRect::Content() {
    // The first child with a UiRect becomes the content unless one was set. The choice is
    // remembered and made again only when the reference no longer leads to an object.
    if (UiRect* c = content.Get()) return c;
    for (Transform* child : transform().children())
        if (auto* r = child->gameObject().GetComponent<UiRect>()) {
            content = Ref<UiRect>(r);
            return r;
        }
    return nullptr;
}

void ScrollRect::ScrollBy(Vec2 pixels) {
    UiRect* c = Content();
    const UiRect* view = GetComponent<UiRect>();
    if (!c || !view) return;
    const ScreenRect& v = view->rect();
    const ScreenRect& r = c->rect();
    // Returns how far the offset really changes. With a view 100 high and content 300 high the
    // overflow is 200; at offset 150 a move of 80 is cut to 50.
    auto axis = [](float offset, float overflow, float move) {
        if (overflow <= 0) return -offset;  // content fits: back to the start
        return std::clamp(offset + move, 0.0f, overflow) - offset;
    };
    if (vertical) {
        const float change = axis(v.min.y - r.min.y, r.height() - v.height(), pixels.y);
        // Scrolling on raises the offset, which means moving the content the other way, up or to
        // the left.
        c->anchoredPosition.y -= change;
    }
    if (horizontal) {
        const float change = axis(v.min.x - r.min.x, r.width() - v.width(), pixels.x);
        c->anchoredPosition.x -= change;
    }
    // The offsets above are measured from laid-out rectangles, so a second scroll in the same
    // frame needs them up to date.
    if (UiSystem* ui = UiSystem::Find(world())) ui->Layout();
}

void ScrollRect::OnScroll(PointerEventData& e) {
    // Wheel away from the user shows what lies further up.
    ScrollBy({-e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity});
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // Negated so that the content follows the pointer: dragging down by 10 lowers the offset by 10
    // and moves the content down by 10, within the limits.
    ScrollBy(-e.delta);
}

}  // namespace survival
