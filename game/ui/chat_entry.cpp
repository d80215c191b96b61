/*
 * Gives a chat line its hover style and passes clicks to the enclosing chat window, which decides
 * whether the line can be answered.
 */
#include "game/ui/chat_entry.h"

#include "engine/ui/text.h"
#include "game/common/data_asset_non_alloc.h"
#include "game/ui/chat_window.h"

namespace survival {

namespace {

// The enum's values work as bits: bold is 1, italic is 2, and both give 3, BoldAndItalic.
FontStyle StyleOf(const Text& text) {
    return static_cast<FontStyle>((text.bold ? 1 : 0) + (text.italic ? 2 : 0));
}

void SetStyle(Text& text, FontStyle style) {
    const int bits = static_cast<int>(style);
    text.bold = bits & 1;
    text.italic = bits & 2;
}

}  // namespace

void UIChatEntry::OnPointerEnter(PointerEventData&) {
    Text* shown = text.Get();
    if (!shown || IsNullOrWhiteSpace(message.replyPrefix)) return;
    // Saved before the change, so that OnPointerExit can restore it.
    defaultStyle = StyleOf(*shown);
    SetStyle(*shown, mouseOverStyle);
}

void UIChatEntry::OnPointerExit(PointerEventData&) {
    if (Text* shown = text.Get()) SetStyle(*shown, defaultStyle);
}

void UIChatEntry::OnPointerClick(PointerEventData&) {
    if (UIChat* chat = GetComponentInParent<UIChat>()) chat->OnEntryClicked(*this);
}

}  // namespace survival
