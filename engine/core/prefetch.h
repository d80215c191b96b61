#pragma once
// Loops over objects spread across the heap spend most of their time waiting for memory, one
// object after another. Asking for the memory of the objects a few places ahead lets those
// waits overlap.

#include <cstddef>

namespace survival {

/// Asks for the first `bytes` of what `address` points at (nothing happens for null).
inline void Prefetch(const void* address, std::size_t bytes = 64) {
    const char* at = static_cast<const char*>(address);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(at + offset);
}

}  // namespace survival
