#pragma once
// A text label; labels do not catch the pointer unless asked to.

#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace survival {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 16;
    bool bold = false;
    bool italic = false;
    TextAlign alignment = TextAlign::Left;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    /// Break lines at the rectangle's width.
    bool wrap = true;
    /// Read `text` as markup (engine/ui/rich_text.h): bold, italic and colour tags, and the
    /// entities that write the markup's own characters.
    bool richText = true;

    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("text", text);
        v("fontSize", fontSize);
        v("bold", bold);
        v("italic", italic);
        v("alignment", alignment);
        v("verticalAlignment", verticalAlignment);
        v("wrap", wrap);
        v("richText", richText);
    }

    /// The words as shown: the text without its markup.
    std::string shownText() const;
    /// Whether the markup styles some of the text (else it draws as plain words).
    bool HasMarkup() const;
};

}  // namespace survival
