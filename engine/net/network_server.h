#pragma once
// The server side of a world's network, plugged in as a WorldSystem: BeginFrame receives and
// dispatches, EndFrame sends every connection's batched deltas and messages.
//
//   auto& server = world.AddSystem<NetworkServer>(world);
//   server.RegisterHandler<CharacterSelectMsg>(handler);          // requires authentication
//   server.Start(std::make_unique<EnetServerTransport>());       // or network->Listen("s")
//   server.Spawn(object, &connection);                            // owner optional
//
// A host world adds a NetworkServer and a NetworkClient and connects the client with
// NetworkClient::ConnectHost: objects then exist once, the host's own commands run directly
// and observer and owner calls for the host's client run locally.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/world_system.h"
#include "engine/math/vector.h"
#include "engine/net/authenticator.h"
#include "engine/net/connection_table.h"
#include "engine/net/message_handlers.h"
#include "engine/net/net_id_index.h"
#include "engine/net/network_connection.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_reader.h"
#include "engine/net/remote_call.h"
#include "engine/net/transport.h"
#include "engine/net/visibility_grid.h"

namespace survival {

class World;
class GameObject;
class NetworkIdentity;
class NetworkComponent;
class NetworkClient;
struct RemoteCall;

class NetworkServer final : public WorldSystem, public NetworkObjectLookup {
  public:
    explicit NetworkServer(World& world);
    ~NetworkServer() override;

    /// Most connections at once; further ones are refused.
    std::size_t maxConnections = 1024;
    /// Most connections from one host at once (players behind one router share a host).
    std::size_t maxConnectionsPerHost = 16;
    /// Seconds a connection may stay without being authenticated before it is closed.
    float loginTimeout = 10;
    /// Messages one connection may send in one frame; a connection that sends more is closed.
    std::size_t maxMessagesPerFrame = 1024;
    /// Bytes one connection may send in one frame; a connection that sends more is closed.
    std::size_t maxBytesPerFrame = 256 * 1024;
    /// Seconds within which every object's observers are rebuilt once (a share of the objects
    /// each frame).
    float observerRebuildInterval = 1;
    /// World units within which a connection's player sees objects; 0 sees everything.
    float visibilityRange = 0;
    /// Share of the range by which a seen object may pass beyond it before it is lost.
    float visibilityHysteresis = 0.2f;
    /// Most objects a connection observes besides its own, the nearest; 0: no limit.
    std::size_t maxObserved = 0;

    // --- start and stop ---
    /// Starts listening; false (logged) when the transport cannot start.
    [[nodiscard]] bool Start(std::unique_ptr<ServerTransport> transport);
    /// Starts without a transport (a host whose only client is its own).
    void StartLocalOnly();
    /// Closes every connection and unspawns every object (the objects stay in the world).
    void Stop();
    bool active() const { return active_; }
    ServerTransport* transport() const { return transport_.get(); }

    // --- connections and messages ---
    /// Registers a handler for T: (NetworkConnection&, const T&). A connection that sends T
    /// before it is authenticated is closed when `requireAuthentication` is set.
    template <NetworkMessage T, class F>
    void RegisterHandler(F handler, bool requireAuthentication = true) {
        handlers_.Register<T>(std::move(handler), requireAuthentication);
    }
    template <NetworkMessage T>
    void UnregisterHandler() {
        handlers_.Unregister<T>();
    }
    /// Plugs in the authenticator (a component of this world), or none.
    void SetAuthenticator(Authenticator* authenticator);
    const ConnectionTable& connections() const { return connections_; }
    NetworkConnection* FindConnection(ConnectionId id) const;
    /// The host's own client connection, if any.
    NetworkConnection* localConnection() const { return local_; }
    template <NetworkMessage T>
    void SendToAll(const T& message, int channel = channel::kReliable, bool onlyReady = false) {
        for (auto& [id, connection] : connections_)
            if (!onlyReady || connection->isReady()) connection->Send(message, channel);
    }
    /// Closes a connection with one log line naming the reason.
    void CloseConnection(NetworkConnection& connection, const std::string& reason);
    /// After authentication (raised by the authenticator, or at once without one).
    Event<NetworkConnection&> onConnected;
    /// Before a connection goes; its owned objects stay spawned without an owner afterwards.
    Event<NetworkConnection&> onDisconnected;

    /// The entry point for one received packet of a connection.
    void HandlePacket(NetworkConnection& connection, int channel, std::span<const uint8_t> packet);

    // --- ready state ---
    /// The connection starts observing every object visible to it.
    void SetClientReady(NetworkConnection& connection);
    /// The connection stops observing everything (its client drops every object).
    void SetClientNotReady(NetworkConnection& connection);

    // --- spawning ---
    /// Spawns an object (with a NetworkIdentity and a template id) to every observer, with
    /// `owner` as its owning connection. False (logged) when it cannot be spawned.
    bool Spawn(GameObject& object, NetworkConnection* owner = nullptr);
    /// Spawns the connection's player object: owned by it and its client's local player.
    bool SpawnPlayer(GameObject& object, NetworkConnection& owner);
    /// Removes an object from every client but keeps it on the server.
    void Unspawn(GameObject& object);
    /// Removes an object from every client and destroys it at the end of the frame.
    void Destroy(GameObject& object);
    NetworkIdentity* FindSpawned(uint32_t netId) const override;
    const std::map<uint32_t, NetworkIdentity*>& spawned() const { return spawned_; }

    // --- visibility ---
    /// Recomputes who observes the object now: new observers get it, former ones lose it.
    void RebuildObservers(NetworkIdentity& identity);
    void RebuildAllObservers();
    /// Where a seen object is lost: the visibility range and its hysteresis.
    float LeaveRange() const;
    /// 1 plus the hysteresis share.
    float Hysteresis() const;

    // --- time ---
    /// The server's clock in seconds (the network time every client follows).
    double networkTime() const;

    World& world() const { return world_; }

    void BeginFrame() override;
    void EndFrame() override;

  private:
    friend class NetworkComponent;
    friend class NetworkIdentity;
    friend class NetworkClient;
    friend bool detail::SendComponentCall(NetworkComponent&, const RemoteCall&,
                                          std::span<const uint8_t>);

    void RegisterInternalHandlers();
    void OnTransportEvent(const TransportEvent& event);
    NetworkConnection& AddConnection(ConnectionId id, std::string address, bool local);
    void BeginAuthentication(NetworkConnection& connection);
    void Authenticated(NetworkConnection& connection);
    void RemoveClosedConnections();
    void RemoveConnectionNow(NetworkConnection& connection);
    /// Whether a new connection from `host` would pass the per-host cap.
    bool HostHasRoom(const std::string& host) const;
    void CloseTimedOutLogins();

    bool IsVisibleTo(const NetworkIdentity& identity, const NetworkConnection& connection) const;
    /// Puts every ready player's position into the grid (once per frame at most).
    void RefreshGrid();
    void UpdateObservers(NetworkIdentity& identity);
    /// Rebuilds the share of the objects due after `elapsed` seconds, in net id order.
    void RebuildSomeObservers(double elapsed);
    /// The connection starts observing every object visible to it now.
    void ObserveVisible(NetworkConnection& connection);
    /// With a limit: the connection observes the nearest objects it may see, and no others.
    /// `positionsFresh`: the spots' positions were read in this same rebuild.
    void ObserveNearest(NetworkConnection& connection, bool positionsFresh = false);
    /// Reads every spawned object's position into its spot.
    void RefreshSpots();
    void AddObserver(NetworkIdentity& identity, NetworkConnection& connection);
    void RemoveObserver(NetworkIdentity& identity, NetworkConnection& connection, bool notify);
    void SendSpawn(NetworkIdentity& identity, NetworkConnection& connection);
    void StartOnHostClient(NetworkIdentity& identity);
    void UnspawnIdentity(NetworkIdentity& identity, bool destroyMessage);
    void QueueDirty(NetworkIdentity& identity);
    /// Forgets every change of the object's components (nobody is there to get them).
    void ForgetChanges(NetworkIdentity& identity);
    /// Sends the object's pending changes to its observers now, as one state message.
    void FlushChanges(NetworkIdentity& identity);
    /// Writes every due component's delta; returns the component mask (0: nothing due).
    uint64_t WriteDelta(NetworkIdentity& identity, NetworkWriter& out, bool all, bool& pending);
    void SendDeltas();
    void SendCall(NetworkComponent& component, const RemoteCall& call,
                  std::span<const uint8_t> args, bool& runHere);

    void OnCommand(NetworkConnection& connection, NetworkReader& reader);

    World& world_;
    bool active_ = false;
    std::unique_ptr<ServerTransport> transport_;
    MessageHandlers handlers_;
    Ref<Authenticator> authenticator_;
    ListenerId authenticatedListener_ = 0;
    ConnectionTable connections_;
    NetworkConnection* local_ = nullptr;
    NetworkClient* hostClient_ = nullptr;
    std::vector<std::pair<int, std::vector<uint8_t>>> fromHostClient_;
    std::map<uint32_t, NetworkIdentity*> spawned_;
    // The spawned objects again, for lookups by net id and for scans in net id order.
    NetIdIndex spawnedById_;
    struct Spot {
        Vec3 position;
        NetworkIdentity* identity;
    };
    std::vector<Spot> spots_;
    uint32_t nextNetId_ = 1;
    std::vector<NetworkIdentity*> dirty_;
    std::vector<NetworkIdentity*> dirtyLater_;
    /// Spreads a rebuild over an interval: how many items are due after `elapsed` seconds.
    struct RebuildShare {
        double credit = 0;
        std::size_t Due(std::size_t size, double elapsed, double interval);
    };
    double lastRebuild_ = 0;
    /// Frames begun, which the connections' budgets per frame count by.
    uint64_t frame_ = 0;
    RebuildShare objectShare_, connectionShare_;
    uint32_t objectCursor_ = 0;
    ConnectionId connectionCursor_ = 0;
    uint64_t rebuildStamp_ = 0;
    bool closingAny_ = false;
    bool pongWaiting_ = false;
    NetworkWriter scratch_;
    NetworkWriter callScratch_;
    VisibilityGrid grid_{1};
    double gridTime_ = -1;
    // Scratch lists of the rebuilds, kept so that steady rebuilds allocate nothing.
    std::vector<uint32_t> rebuildOrder_;
    std::vector<ConnectionId> connectionOrder_;
    std::vector<NetworkConnection*> near_, visible_, stale_;
    std::vector<std::pair<float, NetworkIdentity*>> ranked_;
    std::vector<NetworkIdentity*> dropped_;
};

}  // namespace survival
