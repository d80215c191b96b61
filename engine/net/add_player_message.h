#pragma once
// The platform's ordinary request of a client for a player object (no payload).

#include <string_view>

#include "engine/net/network_message.h"

namespace survival {

struct AddPlayerMsg {
    static constexpr std::string_view kName = "AddPlayerMsg";
    void Serialize(NetworkWriter&) const {}
    void Deserialize(NetworkReader&) {}
};

}  // namespace survival
