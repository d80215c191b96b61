#pragma once
// The client side of a world's network, plugged in as a WorldSystem: BeginFrame receives and
// dispatches (spawns, state, calls, pongs), EndFrame sends queued messages.
//
//   auto& client = world.AddSystem<NetworkClient>(world);
//   client.Connect(std::make_unique<EnetClientTransport>("127.0.0.1", 7777));
//   client.onConnected.AddListener([&] { client.Ready(); });
//
// In a host world, ConnectHost(server) joins the server of the same world: the two talk
// through a local connection and spawned objects are shared rather than copied.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/world_system.h"
#include "engine/net/authenticator.h"
#include "engine/net/message_handlers.h"
#include "engine/net/network_connection.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_reader.h"
#include "engine/net/network_time.h"
#include "engine/net/remote_call.h"
#include "engine/net/transport.h"

namespace survival {

class World;
class NetworkIdentity;
class NetworkComponent;
class NetworkServer;
struct RemoteCall;

class NetworkClient final : public WorldSystem, public NetworkObjectLookup {
  public:
    explicit NetworkClient(World& world);
    ~NetworkClient() override;

    // --- connecting ---
    /// Starts connecting through the transport; false (logged) when it cannot start.
    [[nodiscard]] bool Connect(std::unique_ptr<ClientTransport> transport);
    /// Joins the server of this same world as its host client.
    [[nodiscard]] bool ConnectHost(NetworkServer& server);
    /// Closes the connection and drops every object the server spawned here.
    void Disconnect();
    /// A connection exists (the transport may still be connecting).
    bool active() const { return connection_ && !closing_; }
    /// The transport connection is up.
    bool isConnected() const { return active() && transportUp_; }
    bool isAuthenticated() const { return connection_ && connection_->isAuthenticated(); }
    /// This client is the host's own client.
    bool isHost() const { return hostServer_ != nullptr; }
    NetworkConnection* connection() const { return connection_.get(); }

    // --- messages ---
    /// Registers a handler for T: (const T&) or (NetworkConnection&, const T&).
    template <NetworkMessage T, class F>
    void RegisterHandler(F handler, bool requireAuthentication = true) {
        handlers_.Register<T>(std::move(handler), requireAuthentication);
    }
    template <NetworkMessage T>
    void UnregisterHandler() {
        handlers_.Unregister<T>();
    }
    template <NetworkMessage T>
    void Send(const T& message, int channel = channel::kReliable) {
        if (connection_) connection_->Send(message, channel);
    }
    /// Plugs in the authenticator (a component of this world), or none.
    void SetAuthenticator(Authenticator* authenticator);
    /// After authentication.
    Event<> onConnected;
    /// After the connection closed (by either side) and the spawned objects were dropped.
    Event<> onDisconnected;

    /// The entry point for one packet received from the server.
    void HandlePacket(int channel, std::span<const uint8_t> packet);

    // --- ready state ---
    /// Tells the server to start sending objects.
    void Ready();
    bool isReady() const { return ready_; }

    // --- objects ---
    NetworkIdentity* FindSpawned(uint32_t netId) const override;
    /// This client's own player object, or nullptr.
    NetworkIdentity* localPlayer() const { return localPlayer_.Get(); }

    // --- time ---
    /// The server's clock as this client estimates it (the server's own on a host).
    double networkTime() const;
    /// Smoothed round-trip time in seconds.
    double rtt() const { return time_.rtt(); }
    NetworkTimeEstimate& timeEstimate() { return time_; }

    World& world() const { return world_; }

    void BeginFrame() override;
    void EndFrame() override;

  private:
    friend class NetworkServer;
    friend class NetworkComponent;
    friend class NetworkIdentity;
    friend bool detail::SendComponentCall(NetworkComponent&, const RemoteCall&,
                                          std::span<const uint8_t>);

    void RegisterInternalHandlers();
    void OnTransportEvent(const TransportEvent& event);
    void TransportUp();
    void Authenticated();
    void Closed();
    void Fail(const std::string& reason);
    void DropSpawnedObjects();
    void SendPing();

    void OnSpawn(NetworkReader& reader);
    void OnRemove(NetworkReader& reader);
    void OnState(NetworkReader& reader);
    void OnCall(NetworkReader& reader, bool ownerCall);
    void OnCalls(NetworkReader& reader);
    void RunCall(uint32_t netId, uint8_t index, uint16_t callId, CallKind kind,
                 NetworkReader& reader);
    void OnPong(NetworkReader& reader);
    void OnIdentityDestroyed(NetworkIdentity& identity);
    void SendCommand(NetworkComponent& component, const RemoteCall& call,
                     std::span<const uint8_t> args, bool& runHere);
    double localTime() const;

    World& world_;
    std::unique_ptr<ClientTransport> transport_;
    std::unique_ptr<NetworkConnection> connection_;
    bool transportUp_ = false;
    bool ready_ = false;
    bool closing_ = false;
    MessageHandlers handlers_;
    Ref<Authenticator> authenticator_;
    ListenerId authenticatedListener_ = 0;
    NetworkServer* hostServer_ = nullptr;
    std::vector<std::pair<int, std::vector<uint8_t>>> fromServer_;
    std::unordered_map<uint32_t, NetworkIdentity*> spawned_;
    Ref<NetworkIdentity> localPlayer_;
    NetworkTimeEstimate time_;
    NetworkWriter commandScratch_;
    double lastPing_ = -1e300;
};

/// The network time of a world: its server's clock, else its client's estimate of it, else
/// the world's own clock.
double NetworkTimeOf(const World& world);

}  // namespace survival
