#pragma once
// What the server makes of the text of a chat message before anyone sees it.

#include <string>
#include <string_view>

namespace survival {

/// `text` as valid UTF-8 without control characters: C0 and C1 controls, DEL, line and
/// paragraph separators and the bidirectional overrides, which could break or disguise a line,
/// are dropped; a byte that starts no valid sequence becomes U+FFFD.
std::string CleanChatText(std::string_view text);

/// Characters as the player sees them (code points) of valid UTF-8 text.
int CodePointCount(std::string_view text);

}  // namespace survival
