#pragma once
// The base of every networked component: replicated fields, lists and dictionaries, and the
// component's commands, observer calls and owner calls.
//
//   class Door : public NetworkComponent {
//     public:
//       SyncVar<bool> open{*this};                       // dirty bit 0
//       SyncList<int32_t> log{*this};                    // collection 0
//       Door() {
//           RegisterCommand<&Door::CmdToggle>("CmdToggle");
//           RegisterObserverCall<&Door::RpcKnock>("RpcKnock");
//           RegisterOwnerCall<&Door::TargetLocked>("TargetLocked");
//       }
//       void CmdToggle(Vec3 lookAt) { open = !open.get(); }   // runs on the server
//       void RpcKnock(int32_t times) { ... }                  // runs on every observer
//       void TargetLocked(std::string why) { ... }            // runs on the owner
//   };
//   door.CallCommand<&Door::CmdToggle>(point);   // on the owning client
//   door.CallObservers<&Door::RpcKnock>(3);      // on the server
//
// Replicated state layout (overridable per component with OnSerialize / OnDeserialize):
// full state = every field in declaration order, then every collection's full state.
// Delta = uint64 field dirty mask, the dirty fields in bit order; then, only when the component
// has collections, a uint64 collection mask and the changes of each dirty collection.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/net/channels.h"
#include "engine/net/remote_call.h"
#include "engine/net/stable_hash.h"
#include "engine/net/sync_object.h"

namespace survival {

class NetworkIdentity;
class NetworkConnection;

class NetworkComponent : public Component {
  public:
    NetworkComponent() = default;
    ~NetworkComponent() override;

    /// The identity of the object this component replicates with (set while spawned).
    NetworkIdentity* identity() const { return identity_; }
    uint32_t netId() const;
    /// Spawned by this world's server.
    bool isServer() const;
    /// Present on this world's client (also true on a host).
    bool isClient() const;
    /// This client owns the object.
    bool isOwned() const;
    /// The object is this client's own player.
    bool isLocalPlayer() const;
    /// Server: the owning connection, or nullptr.
    NetworkConnection* connectionToClient() const;
    /// Position among the networked components of its object.
    int componentIndex() const { return index_; }

    /// Seconds between two deltas of this component; 0 sends every frame.
    float syncInterval = 0;
    /// Whether syncInterval has passed from `since` to `now`. A millisecond of slack: ten
    /// frames of 0.02 s add up to a hair under a 0.2 s interval, which would otherwise wait an
    /// eleventh frame.
    bool SyncIntervalPassed(double since, double now) const {
        return now - since >= static_cast<double>(syncInterval) - 0.001;
    }

    // --- replicated state ---
    /// Writes the full state (initial) or the delta since the last send.
    virtual void OnSerialize(NetworkWriter& writer, bool initialState);
    /// Reads what OnSerialize wrote. Throws InvalidMessage on malformed data.
    virtual void OnDeserialize(NetworkReader& reader, bool initialState);
    /// Fields only: full (every field) or delta (mask, then dirty fields).
    void SerializeFields(NetworkWriter& writer, bool initialState) const;
    void DeserializeFields(NetworkReader& reader, bool initialState);
    /// Collections only: full (each full state) or delta (mask, then changes).
    void SerializeCollections(NetworkWriter& writer, bool initialState) const;
    void DeserializeCollections(NetworkReader& reader, bool initialState);

    /// Marks dirty bits by hand (for components with their own layout).
    void SetDirtyBits(uint64_t mask);
    uint64_t fieldDirtyBits() const { return fieldDirty_; }
    uint64_t collectionDirtyBits() const { return collectionDirty_; }
    bool IsDirty() const { return fieldDirty_ != 0 || collectionDirty_ != 0; }
    /// Forgets every pending change (after it was sent).
    void ClearDirty();

    // --- life cycle on the network ---
    virtual void OnStartServer() {}
    virtual void OnStopServer() {}
    virtual void OnStartClient() {}
    virtual void OnStopClient() {}
    /// The object became owned by this client.
    virtual void OnStartAuthority() {}
    /// The object is this client's own player.
    virtual void OnStartLocalPlayer() {}

    // --- calls ---
    /// Sends a command to the server (owning client only). On a host it runs at once.
    template <auto Fn, class... A>
    void CallCommand(A&&... args);
    /// Runs an observer call on every observer (server only), the owner included unless
    /// `includeOwner` was false at registration.
    template <auto Fn, class... A>
    void CallObservers(A&&... args);
    /// Runs an owner call on the owning client (server only).
    template <auto Fn, class... A>
    void CallOwner(A&&... args);

    /// The calls this component registered.
    const std::vector<RemoteCall>& calls() const { return calls_; }
    const RemoteCall* FindCall(uint16_t id) const;

  protected:
    /// Registers a member function as a command. `name` must outlive the component (a literal).
    template <auto Fn>
    void RegisterCommand(const char* name, int channel = channel::kReliable) {
        Register<Fn>(name, CallKind::Command, channel, true);
    }
    template <auto Fn>
    void RegisterObserverCall(const char* name, int channel = channel::kReliable,
                              bool includeOwner = true) {
        Register<Fn>(name, CallKind::ObserverCall, channel, includeOwner);
    }
    template <auto Fn>
    void RegisterOwnerCall(const char* name, int channel = channel::kReliable) {
        Register<Fn>(name, CallKind::OwnerCall, channel, true);
    }

  private:
    friend class SyncVarBase;
    friend class SyncObject;
    friend class NetworkIdentity;
    friend class NetworkServer;
    friend class NetworkClient;
    friend bool detail::SendComponentCall(NetworkComponent&, const RemoteCall&,
                                          std::span<const uint8_t>);

    template <auto Fn>
    void Register(const char* name, CallKind kind, int channel, bool includeOwner);
    template <auto Fn>
    static void InvokeReceived(NetworkComponent& component, NetworkReader& reader) {
        using Traits = detail::MemberCall<decltype(Fn)>;
        auto args = detail::ReadArguments(reader, static_cast<typename Traits::Args*>(nullptr));
        auto& self = static_cast<typename Traits::Class&>(component);
        std::apply([&](auto&... a) { (self.*Fn)(a...); }, args);
    }
    const RemoteCall* FindCallByKey(const void* key) const;
    /// Routes a call whose arguments are already written. Returns whether to run it here too.
    bool SendCall(const RemoteCall& call, std::span<const uint8_t> args);
    bool Spawned() const;
    bool RaisesHooksHere() const;
    void MarkIdentityDirty();

    /// The calls to look up: its type's shared copy while spawned, else its own.
    const std::vector<RemoteCall>& LookupCalls() const {
        return sharedCalls_ ? *sharedCalls_ : calls_;
    }

    NetworkIdentity* identity_ = nullptr;
    // Next to the identity, which every call reads anyway: finding a call costs no extra read.
    const std::vector<RemoteCall>* sharedCalls_ = nullptr;
    int index_ = -1;
    std::vector<SyncVarBase*> fields_;
    std::vector<SyncObject*> collections_;
    std::vector<RemoteCall> calls_;
    uint64_t excludeOwnerCalls_ = 0;  // bit per call index registered without the owner
    uint64_t fieldDirty_ = 0;
    uint64_t collectionDirty_ = 0;
    double lastSyncTime_ = -1e300;
    // Reused by every call this component makes: sending allocates nothing once warm.
    NetworkWriter callArguments_;
};

template <auto Fn>
void NetworkComponent::Register(const char* name, CallKind kind, int channel, bool includeOwner) {
    static_assert(
        std::is_base_of_v<NetworkComponent, typename detail::MemberCall<decltype(Fn)>::Class>);
    const uint16_t id = MessageIdOf(name);
    for (const auto& call : calls_)
        if (call.id == id) {
            log::Error(std::string("network call ") + name + " has the same id as " + call.name +
                       "; rename one of them");
            return;
        }
    if (!includeOwner && calls_.size() < 64) excludeOwnerCalls_ |= 1ull << calls_.size();
    sharedCalls_ = nullptr;  // its list is its own from now on
    calls_.push_back({&detail::CallKey<Fn>::key, id, kind, channel, name, &InvokeReceived<Fn>});
}

namespace detail {
template <auto Fn, class... A>
void PerformCall(NetworkComponent& component, CallKind kind, const RemoteCall* call,
                 NetworkWriter& writer,
                 bool (*send)(NetworkComponent&, const RemoteCall&, std::span<const uint8_t>),
                 A&&... args) {
    using Traits = MemberCall<decltype(Fn)>;
    if (!call || call->kind != kind) {
        log::Error(component.TypeName() + ": call is not registered as that kind of call");
        return;
    }
    typename Traits::Args values{std::forward<A>(args)...};
    writer.Clear();
    WriteArguments(writer, values);
    if (send(component, *call, writer.data())) {
        // Here too: a host runs its own commands and its local observer's calls directly.
        auto& self = static_cast<typename Traits::Class&>(component);
        std::apply([&](auto&... a) { (self.*Fn)(a...); }, values);
    }
}
}  // namespace detail

template <auto Fn, class... A>
void NetworkComponent::CallCommand(A&&... args) {
    detail::PerformCall<Fn>(*this, CallKind::Command, FindCallByKey(&detail::CallKey<Fn>::key),
                            callArguments_, &detail::SendComponentCall, std::forward<A>(args)...);
}
template <auto Fn, class... A>
void NetworkComponent::CallObservers(A&&... args) {
    detail::PerformCall<Fn>(*this, CallKind::ObserverCall, FindCallByKey(&detail::CallKey<Fn>::key),
                            callArguments_, &detail::SendComponentCall, std::forward<A>(args)...);
}
template <auto Fn, class... A>
void NetworkComponent::CallOwner(A&&... args) {
    detail::PerformCall<Fn>(*this, CallKind::OwnerCall, FindCallByKey(&detail::CallKey<Fn>::key),
                            callArguments_, &detail::SendComponentCall, std::forward<A>(args)...);
}

}  // namespace survival
