#pragma once
// What one interface pass draws: boxes and texts at screen points, recorded in order so that
// the client draws them over the widget tree and tests read them without a window.

#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/ui/screen_rect.h"

namespace survival {

/// One thing to draw, in screen pixels (origin top left, y down).
struct GuiCommand {
    enum class Kind { Box, Label };
    Kind kind = Kind::Box;
    ScreenRect rect;
    /// Fill of a box, text colour of a label; alpha is the opacity.
    Vec4 color{1, 1, 1, 1};
    /// Label only: lines separated by '\n', laid from the rectangle's top left and cut off at
    /// its edges.
    std::string text;
    /// Label only: line height in pixels.
    float fontSize = 13;

    bool operator==(const GuiCommand&) const = default;
};

class GuiSurface {
  public:
    explicit GuiSurface(Vec2 screenSize) : screenSize_(screenSize) {}

    /// The size of the screen being drawn on, pixels.
    Vec2 screenSize() const { return screenSize_; }

    /// A filled rectangle.
    void Box(const ScreenRect& rect, const Vec4& color) {
        commands_.push_back({GuiCommand::Kind::Box, rect, color, {}, 0});
    }
    /// Text inside `rect`.
    void Label(const ScreenRect& rect, std::string text, const Vec4& color, float fontSize = 13) {
        commands_.push_back({GuiCommand::Kind::Label, rect, color, std::move(text), fontSize});
    }

    /// Everything drawn so far, in drawing order.
    const std::vector<GuiCommand>& commands() const { return commands_; }

  private:
    Vec2 screenSize_;
    std::vector<GuiCommand> commands_;
};

}  // namespace survival
