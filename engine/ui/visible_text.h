#pragma once
// The words a player sees on the interface right now, in drawing order: labels, the shown
// text of fields (masked where the field masks it, else its placeholder) and drop-down
// captions. Screenshots write it beside the picture so tests and tools can read the screen.

#include <string>
#include <vector>

namespace survival {

class World;

/// One entry per visible, non-empty text, laid out afresh.
std::vector<std::string> VisibleTexts(World& world);

}  // namespace survival
