#pragma once
// Commands, observer calls and owner calls: member functions of a networked component that
// run on another peer. Arguments travel through the writer in declared order.

#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/net/network_codec.h"

namespace survival {

class NetworkComponent;

enum class CallKind : uint8_t {
    /// Owning client -> server; runs only when the sender owns the object.
    Command,
    /// Server -> every observer, the owner included.
    ObserverCall,
    /// Server -> the owning client only.
    OwnerCall,
};

namespace detail {

template <class F>
struct MemberCall;
template <class C, class... P>
struct MemberCall<void (C::*)(P...)> {
    using Class = C;
    using Args = std::tuple<std::decay_t<P>...>;
};

/// One address per bound member function: the key that finds its registration.
template <auto Fn>
struct CallKey {
    static inline const char key = 0;
};

template <class... A>
std::tuple<A...> ReadArguments(NetworkReader& reader, std::tuple<A...>*) {
    // Braced initialisation reads the arguments left to right.
    return std::tuple<A...>{reader.Read<A>()...};
}

template <class Tuple>
void WriteArguments(NetworkWriter& writer, const Tuple& args) {
    std::apply([&](const auto&... a) { (writer.Write(a), ...); }, args);
}

}  // namespace detail

/// A registered call of one component instance.
struct RemoteCall {
    const void* key;
    /// Low 16 bits of the stable hash of the name; unique within the component.
    uint16_t id;
    CallKind kind;
    int channel;
    const char* name;
    /// Reads the arguments and runs the member function.
    void (*invoke)(NetworkComponent& component, NetworkReader& reader);
};

namespace detail {
/// Routes a call whose arguments are written; true when it must also run here (a host).
bool SendComponentCall(NetworkComponent& component, const RemoteCall& call,
                       std::span<const uint8_t> args);
}  // namespace detail

}  // namespace survival
