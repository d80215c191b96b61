/*
 * Two corners with size and centre derived from them, used by the layout both for element
 * rectangles and for clip areas. Only Intersect puts the corners in order; the other functions
 * take min and max as given.
 */
#pragma once
// A rectangle in screen pixels: origin at the top left, y down.

#include <algorithm>

#include "engine/math/vector.h"

namespace survival {

struct ScreenRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};

    static ScreenRect FromPositionSize(Vec2 position, Vec2 size) {
        return {position, position + size};
    }
    Vec2 size() const { return max - min; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 center() const { return (min + max) * 0.5f; }
    /// Borders included.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    ScreenRect Intersect(const ScreenRect& o) const {
        ScreenRect r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
                     {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
        // Rectangles that do not overlap give zero size, not a negative one: x spans 0 to 10 and
        // 20 to 30 yield min 20 and max 10, so max becomes 20.
        if (r.max.x < r.min.x) r.max.x = r.min.x;
        if (r.max.y < r.min.y) r.max.y = r.min.y;
        return r;
    }
    bool operator==(const ScreenRect&) const = default;
};

}  // namespace survival
