#pragma once
// Whether a query finds trigger colliders.

#include <cstdint>

namespace survival {

enum class QueryTriggerInteraction : uint8_t {
    /// Follow the physics world's `queriesHitTriggers` setting.
    UseGlobal,
    /// Never find triggers.
    Ignore,
    /// Always find triggers.
    Collide,
};

}  // namespace survival
