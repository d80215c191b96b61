#pragma once

#include <cstdint>
#include <string>

namespace survival {

/// Where a capsule on a too-steep slope is in sliding down it.
enum class SlidingState : uint8_t { NONE = 0, STARTING = 1, SLIDING = 2, STOPPING = 3 };

/// "NONE", "STARTING", "SLIDING", "STOPPING", or the number of an unknown value.
std::string SlidingStateName(SlidingState state);

}  // namespace survival
