#pragma once

#include <cstdint>
#include <string_view>

namespace survival {

/// The client's view of its own connection.
enum class NetworkState : int32_t {
    Offline = 0,    // not connected (start, and after any disconnect)
    Handshake = 1,  // connected, login message sent, waiting for the reply
    Lobby = 2,      // logged in, character list received, no character in the world
    World = 3,      // the client's own player object exists
};

std::string_view ToString(NetworkState state);

}  // namespace survival
