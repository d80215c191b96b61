/*
 * Splits marked-up text into runs of one style each and offers the reverse, escaping plain text so
 * that it survives parsing unchanged. The parser collects characters in a pending run and closes
 * it at each style tag; bold and italic are nesting counts and colours a stack. Markup that it
 * does not recognise stays in the text as written. The Text methods build on the same parser.
 */
#include "engine/ui/rich_text.h"

#include <array>

#include "engine/ui/text.h"

namespace survival {

namespace {

// Accepts '#' with six or eight hex digits; alpha stays 1 when left out. "#ff8000" gives 255, 128
// and 0, so about (1, 0.5, 0, 1).
std::optional<Vec4> ParseColor(std::string_view hex) {
    if (hex.size() != 7 && hex.size() != 9) return std::nullopt;
    if (hex[0] != '#') return std::nullopt;
    std::array<float, 4> channels{0, 0, 0, 1};
    for (std::size_t i = 1, c = 0; i < hex.size(); i += 2, ++c) {
        int value = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char d = hex[k];
            int digit;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + digit;
        }
        channels[c] = static_cast<float>(value) / 255.0f;
    }
    return Vec4{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view markup, bool bold, bool italic) {
    std::vector<TextRun> runs;
    // Counts rather than flags, so after two nested bold openings one closing tag still leaves the
    // text bold. The styles passed in cannot be switched off by tags.
    int bolds = 0, italics = 0;
    std::vector<Vec4> colors;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run{std::move(pending), bold || bolds > 0, italic || italics > 0, std::nullopt};
        // The innermost open colour applies; closing it brings back the one outside it.
        if (!colors.empty()) run.color = colors.back();
        runs.push_back(std::move(run));
        pending.clear();
    };
    for (std::size_t i = 0; i < markup.size();) {
        const std::string_view rest = markup.substr(i);
        if (rest[0] == '&') {
            static constexpr std::pair<std::string_view, char> kEntities[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
            bool matched = false;
            for (const auto& [entity, character] : kEntities)
                if (rest.substr(0, entity.size()) == entity) {
                    pending += character;
                    i += entity.size();
                    matched = true;
                    break;
                }
            if (!matched) pending += markup[i++];
            continue;
        }
        if (rest[0] != '<') {
            pending += markup[i++];
            continue;
        }
        // Without a closing bracket the tag is empty, matches no case below, and the '<' is kept
        // as text.
        const std::size_t close = rest.find('>');
        const std::string_view tag =
            close == std::string_view::npos ? "" : rest.substr(0, close + 1);
        // A style change ends the run before it; what it does not know stays text.
        int* counter = tag == "<b>" || tag == "</b>"   ? &bolds
                       : tag == "<i>" || tag == "</i>" ? &italics
                                                       : nullptr;
        if (counter && tag[1] != '/') {
            flush();
            ++*counter;
        } else if (counter && *counter > 0) {
            flush();
            --*counter;
        } else if (tag.starts_with("<color=")) {
            // Cuts off the seven characters before the value and the final bracket: a tag of 15
            // characters leaves 7, as in "#ff0000".
            const auto color = ParseColor(tag.substr(7, tag.size() - 8));
            if (!color) {
                pending += markup[i++];
                continue;
            }
            flush();
            colors.push_back(*color);
        } else if (tag == "</color>" && !colors.empty()) {
            flush();
            colors.pop_back();
        } else {
            pending += markup[i++];
            continue;
        }
        i += tag.size();
    }
    flush();
    return runs;
}

std::string EscapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands it writes are not escaped again.
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string Text::shownText() const {
    if (!richText) return text;
    std::string shown;
    for (const TextRun& run : ParseRichText(text))
        shown += run.text;
    return shown;
}

bool Text::HasMarkup() const {
    if (!richText) return false;
    const auto runs = ParseRichText(text);
    // Escapes alone do not count as markup, since they end up in one plain run.
    return runs.size() > 1 ||
           (runs.size() == 1 && (runs[0].bold || runs[0].italic || runs[0].color));
}

}  // namespace survival
