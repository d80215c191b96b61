#pragma once
// One line of the chat window: it shows its message, turns italic under the pointer when the
// line can be answered, and hands a click to the chat window it belongs to.

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"
#include "game/chat/chat_message.h"

namespace survival {

class Text;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class UIChatEntry : public Component,
                    public IPointerEnterHandler,
                    public IPointerExitHandler,
                    public IPointerClickHandler {
  public:
    /// The line's text element.
    Ref<Text> text;
    /// The line it shows.
    ChatMessage message;
    FontStyle mouseOverStyle = FontStyle::Italic;
    /// The style before the pointer came over the line.
    FontStyle defaultStyle = FontStyle::Normal;

    template <class V>
    void Fields(V& v) {
        v("mouseOverStyle", mouseOverStyle);
    }

    void OnPointerEnter(PointerEventData& event) override;
    void OnPointerExit(PointerEventData& event) override;
    void OnPointerClick(PointerEventData& event) override;
};

}  // namespace survival
