#pragma once
// The markup of rich texts: <b>, <i> and <color=#RRGGBB> or <color=#RRGGBBAA>, each closed by
// its end tag, and the entities &lt; &gt; &amp; for the characters the markup itself uses.
// Anything else, an unknown or unbalanced tag included, shows as written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"

namespace survival {

/// A stretch of text drawn in one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    /// The colour a tag set; none: the text's own.
    std::optional<Vec4> color;
};

/// The runs of `markup`, starting from the text's own `bold` and `italic` style.
std::vector<TextRun> ParseRichText(std::string_view markup, bool bold = false, bool italic = false);
/// `text` written so that the markup shows it literally.
std::string EscapeRichText(std::string_view text);

}  // namespace survival
