// What the server makes of message text, and how a line's markup shows what players wrote.

#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"
#include "game/chat/chat_message.h"
#include "game/chat/chat_text.h"

namespace survival {
namespace {

// Control characters, the direction override and the line separator vanish, but only the
// characters themselves: after an escape byte the "[31m" stays as plain text. Valid multi-byte
// characters pass unchanged. Malformed UTF-8 gives one replacement character for each bad byte, so
// the encoded surrogate turns into three.
TEST(ChatText, ControlCharactersGoAndBrokenBytesShowAsReplacements) {
    // The "desrever" literal is split because a hex escape runs on through any hex digits, and d
    // and e would join it.
    const struct {
        std::string sent, kept;
    } cases[] = {
        {"plain words", "plain words"},
        {"two\nlines\r\tand\x1b[31mred", "twolinesand[31mred"},
        {"del\x7f and C1 \xc2\x85 next line", "del and C1  next line"},
        {"bidi \xe2\x80\xae"
         "desrever",
         "bidi desrever"},
        {"separator\xe2\x80\xa8here", "separatorhere"},
        {"caf\xc3\xa9 \xf0\x9f\x94\xa5", "caf\xc3\xa9 \xf0\x9f\x94\xa5"},
        {"cut \xc3", "cut \xef\xbf\xbd"},
        {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanChatText(c.sent), c.kept) << c.sent;
    // Counts characters rather than bytes: this string has 10 bytes but 6 code points.
    EXPECT_EQ(CodePointCount("caf\xc3\xa9 \xf0\x9f\x94\xa5"), 6);
}

/// The line as the window shows it: each run's text, bold ones in [brackets].
std::string Shown(const ChatMessage& line) {
    std::string shown;
    // Only bold is marked here. A tag taken as markup disappears from the run texts, so a tag seen
    // in the result was read as plain text.
    for (const TextRun& run : ParseRichText(line.Construct()))
        shown += run.bold ? "[" + run.text + "]" : run.text;
    return shown;
}

// Construct has to escape the ampersand as well as the angle brackets. Otherwise a typed "&lt;"
// would come back from the parser as "<" and differ from what the player wrote. The sender's name
// gets the same treatment as the message.
TEST(ChatText, MarkupThatPlayersWriteShowsLiterally) {
    const struct {
        std::string sender, identifier, message, shown;
    } cases[] = {
        {"Alice", "", "hello", "[Alice:] hello"},
        {"Bob", "(FROM)", "<b>bold</b> <i>it</i>", "[Bob(FROM):] <b>bold</b> <i>it</i>"},
        {"Eve", "", "</b><color=#ff0000>(Info): fake", "[Eve:] </b><color=#ff0000>(Info): fake"},
        {"Mal", "", "&lt;b&gt; &amp; & <", "[Mal:] &lt;b&gt; &amp; & <"},
        {"<b>X</b>", "", "name", "[<b>X</b>:] name"},
    };
    for (const auto& c : cases) {
        const ChatMessage line{ChatChannel::Local, c.sender, c.identifier, c.message, "", ""};
        EXPECT_EQ(Shown(line), c.shown) << line.Construct();
    }
    // The markup the game itself writes still styles.
    const auto runs = ParseRichText("<color=#00ff0080>green</color> <b>x</b></b>");
    // The runs are "green", the space between the tags, "x", and the stray end tag.
    ASSERT_EQ(runs.size(), 4u);
    ASSERT_TRUE(runs[0].color.has_value());
    EXPECT_FLOAT_EQ(runs[0].color->g, 1);
    // The last two hex digits are alpha: 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(runs[0].color->a, 0.5f, 0.01f);
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[2].text, "x");
    EXPECT_EQ(runs[3].text, "</b>") << "an end tag without its start is text";
}

}  // namespace
}  // namespace survival
