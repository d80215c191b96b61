#pragma once
// Message handlers by message type, registered as requiring an authenticated connection or
// not. Two message names with one id are an error at start-up.

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/net/network_connection.h"
#include "engine/net/network_message.h"

namespace survival {

class MessageHandlers {
  public:
    using Handler = std::function<void(NetworkConnection&, NetworkReader&)>;
    struct Entry {
        std::string name;
        bool requireAuthentication = true;
        Handler handler;        // empty for names only reserved
        bool internal = false;  // the network layer's own messages cannot be replaced
    };

    /// Registers `handler` for T: (NetworkConnection&, const T&) or (const T&). Replaces an
    /// earlier handler of T; throws std::logic_error when another name has T's id.
    template <NetworkMessage T, class F>
    void Register(F handler, bool requireAuthentication = true) {
        Handler raw = [handler = std::move(handler)](NetworkConnection& connection,
                                                     NetworkReader& reader) {
            T message{};
            message.Deserialize(reader);
            if constexpr (std::is_invocable_v<F&, NetworkConnection&, const T&>)
                handler(connection, message);
            else
                handler(message);
        };
        RegisterRaw(MessageIdOf<T>(), std::string(T::kName), std::move(raw), requireAuthentication);
    }
    template <NetworkMessage T>
    void Unregister() {
        auto it = entries_.find(MessageIdOf<T>());
        if (it != entries_.end() && it->second.name == T::kName) it->second.handler = nullptr;
    }
    void RegisterRaw(uint16_t id, std::string name, Handler handler, bool requireAuthentication,
                     bool internal = false);
    /// Claims a name without handling it here, so a clash with it is caught.
    void Reserve(std::string name) {
        const uint16_t id = MessageIdOf(name);
        RegisterRaw(id, std::move(name), nullptr, true, true);
    }
    /// The handler for `id`, or nullptr when none is registered.
    const Entry* Find(uint16_t id) const {
        auto it = entries_.find(id);
        return it == entries_.end() || !it->second.handler ? nullptr : &it->second;
    }

  private:
    std::unordered_map<uint16_t, Entry> entries_;
};

inline void MessageHandlers::RegisterRaw(uint16_t id, std::string name, Handler handler,
                                         bool requireAuthentication, bool internal) {
    auto it = entries_.find(id);
    if (it != entries_.end() && it->second.name != name)
        throw std::logic_error("message names \"" + it->second.name + "\" and \"" + name +
                               "\" share the id " + std::to_string(id));
    if (it != entries_.end() && it->second.internal && !internal)
        throw std::logic_error("message name \"" + name + "\" belongs to the network layer");
    if (it != entries_.end() && !handler) return;  // reserving an already registered name
    entries_[id] = {std::move(name), requireAuthentication, std::move(handler), internal};
}

}  // namespace survival
