#pragma once
// A value that depends on one variable (a distance, a time), given by keys: linear between
// neighbouring keys and flat beyond the first and the last.

#include <cstddef>
#include <vector>

#include "engine/math/vector.h"

namespace survival {

struct Curve {
    /// (time, value) keys in rising time order.
    std::vector<Vec2> keys;

    /// The value at `time`; 0 when there are no keys.
    float Evaluate(float time) const {
        if (keys.empty()) return 0;
        if (!(time > keys.front().x)) return keys.front().y;  // NaN lands here too
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const Vec2 a = keys[i - 1], b = keys[i];
            if (time > b.x) continue;
            const float span = b.x - a.x;
            if (!(span > 0)) return b.y;
            return a.y + (b.y - a.y) * (time - a.x) / span;
        }
        return keys.back().y;
    }
};

}  // namespace survival
