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
    /// Whether <b>, </b>, <i> and </i> in the text are markup rather than words.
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
    std::string shownText() const {
        if (!richText) return text;
        std::string shown = text;
        for (std::string_view tag : {"<b>", "</b>", "<i>", "</i>"})
            for (auto at = shown.find(tag); at != std::string::npos; at = shown.find(tag))
                shown.erase(at, tag.size());
        return shown;
    }
};

}  // namespace survival
