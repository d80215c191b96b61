#pragma once

namespace survival {

/// Specialised per type in network_codec.h (and by the game for its own types).
template <class T, class Enable = void>
struct NetworkCodec;

}  // namespace survival
