/*
 * Runs the server side of a networked world: it accepts connections, checks and dispatches their
 * messages, and keeps spawned objects in step on the clients that observe them. BeginFrame polls
 * the transport and passes packets through HandlePacket to the registered handlers; EndFrame
 * updates observers, gathers changed state into one message per connection and flushes. A host
 * client in the same process exchanges packets through in-memory queues and shares the server's
 * objects directly. Closing a connection just marks it, and RemoveClosedConnections erases it
 * later, so references stay usable while a packet or loop is being handled.
 */
#include "engine/net/network_server.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/detail/internal_messages.h"
#include "engine/net/network_client.h"
#include "engine/net/network_component.h"
#include "engine/net/network_identity.h"
#include "engine/net/spawnable_templates.h"

namespace survival {

NetworkServer::NetworkServer(World& world) : world_(world) {
    RegisterInternalHandlers();
}

NetworkServer::~NetworkServer() {
    Stop();
    // The listener captures this server, so it has to go in case the authenticator outlives the
    // server.
    if (Authenticator* authenticator = authenticator_.Get())
        authenticator->onServerAuthenticated.RemoveListener(authenticatedListener_);
    // The host client may live on and must not keep a pointer to a destroyed server.
    if (hostClient_) hostClient_->hostServer_ = nullptr;
}

void NetworkServer::RegisterInternalHandlers() {
    for (std::string_view name : detail::kInternalMessages)
        handlers_.Reserve(std::string(name));
    handlers_.RegisterRaw(
        MessageIdOf(detail::kCommandMsg), std::string(detail::kCommandMsg),
        [this](NetworkConnection& c, NetworkReader& r) { OnCommand(c, r); }, true, true);
    handlers_.RegisterRaw(
        MessageIdOf(detail::kReadyMsg), std::string(detail::kReadyMsg),
        [this](NetworkConnection& c, NetworkReader&) { SetClientReady(c); }, true, true);
    handlers_.RegisterRaw(
        MessageIdOf(detail::kPingMsg), std::string(detail::kPingMsg),
        [this](NetworkConnection& c, NetworkReader& r) {
            // The client's own timestamp goes back unchanged beside the server's time, so the
            // client can measure the round trip without the server storing anything per ping.
            const double clientTime = r.ReadDouble();
            NetworkWriter w;
            w.WriteDouble(clientTime);
            w.WriteDouble(networkTime());
            c.SendRaw(MessageIdOf(detail::kPongMsg), w.data(), channel::kUnreliable);
            // Out at the end of this receive (once, however many pings came): every moment
            // the answer waits skews the client's estimate.
            c.Flush();
            // BeginFrame checks this flag after polling and flushes the transport, which would
            // otherwise wait until EndFrame.
            pongWaiting_ = true;
        },
        false, true);
}

// --- start and stop -----------------------------------------------------------------------

bool NetworkServer::Start(std::unique_ptr<ServerTransport> transport) {
    if (active_) {
        log::Warning("the server is already running");
        return false;
    }
    // A null transport or one that fails to start leaves the server inactive, so Start can be
    // tried again with another one.
    if (!transport || !transport->Start()) {
        log::Error("the server could not start its transport");
        return false;
    }
    transport_ = std::move(transport);
    StartLocalOnly();
    return true;
}

// Also the second half of Start. With no transport the server runs for the host client alone,
// which is why code outside the transport's own events tests transport_ for null.
void NetworkServer::StartLocalOnly() {
    if (active_) return;
    active_ = true;
    lastRebuild_ = networkTime();
    if (Authenticator* authenticator = authenticator_.Get()) authenticator->OnStartServer(*this);
}

// Order matters: connections close while the transport still exists, objects are unspawned once
// the connections are gone, and the transport is flushed before it stops. active_ stays true until
// the end, so callbacks on the way still meet a running server.
void NetworkServer::Stop() {
    if (!active_) return;
    for (auto& [id, connection] : connections_)
        if (connection->open_) connection->Disconnect();
    RemoveClosedConnections();
    // UnspawnIdentity erases its own entry from spawned_, so the loop takes the first entry afresh
    // instead of holding an iterator.
    while (!spawned_.empty())
        UnspawnIdentity(*spawned_.begin()->second, false);
    dirty_.clear();
    if (Authenticator* authenticator = authenticator_.Get()) authenticator->OnStopServer(*this);
    if (transport_) {
        transport_->Flush();
        transport_->Stop();
        transport_.reset();
    }
    active_ = false;
}

// --- connections --------------------------------------------------------------------------

void NetworkServer::SetAuthenticator(Authenticator* authenticator) {
    // There is one listener handle, so the old authenticator must be detached before the handle is
    // overwritten. A null authenticator is allowed and means that new connections are admitted at
    // once.
    if (Authenticator* old = authenticator_.Get())
        old->onServerAuthenticated.RemoveListener(authenticatedListener_);
    authenticator_ = Ref<Authenticator>(authenticator);
    if (authenticator)
        authenticatedListener_ = authenticator->onServerAuthenticated.AddListener(
            [this](NetworkConnection& connection) { Authenticated(connection); });
}

NetworkConnection* NetworkServer::FindConnection(ConnectionId id) const {
    return connections_.Find(id);
}

NetworkConnection& NetworkServer::AddConnection(ConnectionId id, std::string address, bool local) {
    NetworkConnection::Link link;
    if (local) {
        // The host client reads its packets later, so the bytes are copied: the span is just a
        // view of the sender's buffer.
        link.send = [this](int channel, std::span<const uint8_t> packet) {
            if (hostClient_)
                hostClient_->fromServer_.emplace_back(
                    channel, std::vector<uint8_t>(packet.begin(), packet.end()));
        };
    } else {
        link.send = [this, id](int channel, std::span<const uint8_t> packet) {
            if (transport_) transport_->Send(id, channel, packet);
        };
    }
    // Captures the id rather than the connection and looks it up again, so a close after the
    // connection was erased does nothing.
    link.close = [this, id] {
        if (NetworkConnection* connection = FindConnection(id)) {
            log::Info("disconnecting " + connection->Describe());
            // Flushing comes before the connection is marked closed and the transport disconnects,
            // so messages already queued are handed over first.
            connection->Flush();
            connection->open_ = false;
            closingAny_ = true;
            if (!connection->local_ && transport_) transport_->Disconnect(id);
        }
    };
    auto connection =
        std::make_unique<NetworkConnection>(id, std::move(address), std::move(link), local);
    NetworkConnection& ref = connections_.Put(id, std::move(connection));
    // Start of the login period that CloseTimedOutLogins measures.
    ref.connectedAt_ = networkTime();
    if (local) local_ = &ref;
    return ref;
}

// With an authenticator the connection stays unauthenticated until onServerAuthenticated fires,
// and a positive loginTimeout limits that wait.
void NetworkServer::BeginAuthentication(NetworkConnection& connection) {
    if (Authenticator* authenticator = authenticator_.Get())
        authenticator->OnServerAuthenticate(connection);
    else
        Authenticated(connection);
}

void NetworkServer::Authenticated(NetworkConnection& connection) {
    // An answer may come after the connection was closed, or come twice; both are ignored, so
    // onConnected fires at most once per connection.
    if (!connection.open_ || connection.authenticated_) return;
    connection.authenticated_ = true;
    onConnected.Invoke(connection);
}

// Marks the connection closed without erasing it, so HandlePacket can go on using its reference
// and CloseTimedOutLogins can go on iterating. A second call does nothing, so just the first
// reason is logged.
void NetworkServer::CloseConnection(NetworkConnection& connection, const std::string& reason) {
    if (!connection.open_) return;
    log::Warning("closing " + connection.Describe() + ": " + reason);
    connection.Flush();
    connection.open_ = false;
    closingAny_ = true;
    if (!connection.local_ && transport_) transport_->Disconnect(connection.id_);
}

void NetworkServer::RemoveClosedConnections() {
    if (!closingAny_) return;
    // Reset before the work, so that a connection closed by an onDisconnected listener sets it
    // again and is picked up by the next call.
    closingAny_ = false;
    // Collected first because RemoveConnectionNow erases from connections_, which must not happen
    // while iterating over it.
    std::vector<NetworkConnection*> closed;
    for (auto& [id, connection] : connections_)
        if (!connection->open_) closed.push_back(connection.get());
    for (NetworkConnection* connection : closed)
        RemoveConnectionNow(*connection);
}

void NetworkServer::RemoveConnectionNow(NetworkConnection& connection) {
    // Listeners run first, while the connection still has its player, owned objects and observed
    // objects, so they can save or destroy them.
    onDisconnected.Invoke(connection);
    // Iterates over a copy, since removing an observer changes the set being walked.
    for (NetworkIdentity* identity :
         std::vector(connection.observing_.begin(), connection.observing_.end()))
        RemoveObserver(*identity, connection, false);
    // Owned objects stay spawned and merely lose their owner. Game code that wants them gone has
    // to destroy them, for example from onDisconnected.
    for (NetworkIdentity* identity : connection.owned_) {
        identity->owner_ = nullptr;
        if (connection.local_) identity->isOwned_ = identity->isLocalPlayer_ = false;
    }
    connection.owned_.clear();
    connection.player_ = nullptr;
    // Copied out because the connection must not be touched once it is erased from connections_.
    const bool local = connection.local_;
    const ConnectionId id = connection.id_;
    connections_.Erase(id);
    if (local) {
        local_ = nullptr;
        if (hostClient_) hostClient_->Closed();
    }
}

void NetworkServer::OnTransportEvent(const TransportEvent& event) {
    switch (event.type) {
        case TransportEvent::Type::Connected: {
            // Connections marked closed but not yet removed still count here, unlike in
            // HostHasRoom, which counts open ones.
            if (connections_.size() >= maxConnections) {
                log::Warning("refusing " + transport_->AddressOf(event.connection) +
                             ": the server is full");
                transport_->Disconnect(event.connection);
                return;
            }
            std::string host = transport_->HostOf(event.connection);
            // Checked before the newcomer is added, so it is not part of its own count. With
            // maxConnectionsPerHost at 2, a third connection finds a count of 2, 2 < 2 is false,
            // and it is refused.
            if (!HostHasRoom(host)) {
                log::Warning("refusing " + transport_->AddressOf(event.connection) + ": " +
                             std::to_string(maxConnectionsPerHost) +
                             " connections from that host already");
                transport_->Disconnect(event.connection);
                return;
            }
            NetworkConnection& connection =
                AddConnection(event.connection, transport_->AddressOf(event.connection), false);
            // Set before authentication begins, so that the connection already counts towards its
            // host's limit.
            connection.host_ = std::move(host);
            log::Info("new " + connection.Describe());
            BeginAuthentication(connection);
            break;
        }
        case TransportEvent::Type::Data:
            // Data can still arrive for a connection that was closed earlier in the same poll; it
            // is dropped.
            if (NetworkConnection* connection = FindConnection(event.connection);
                connection && connection->open_)
                HandlePacket(*connection, event.channel, event.data);
            break;
        case TransportEvent::Type::Disconnected:
            if (NetworkConnection* connection = FindConnection(event.connection)) {
                log::Info(connection->Describe() + " disconnected");
                // The transport has already lost this peer, so the connection is just marked, with
                // no flush or disconnect.
                connection->open_ = false;
                closingAny_ = true;
            }
            break;
    }
}

bool NetworkServer::HostHasRoom(const std::string& host) const {
    std::size_t count = 0;
    for (const auto& [id, connection] : connections_)
        if (connection->open_ && connection->host_ == host) ++count;
    return count < maxConnectionsPerHost;
}

void NetworkServer::CloseTimedOutLogins() {
    // Zero or a negative value turns the limit off. With a limit of 10, a connection made at 100.0
    // is closed by the first check at 110.0 or later. The cast drops fractions in the logged
    // reason, so 2.5 reads as 2 s.
    if (loginTimeout <= 0) return;
    const double now = networkTime();
    for (auto& [id, connection] : connections_)
        if (connection->open_ && !connection->authenticated_ &&
            now - connection->connectedAt_ >= loginTimeout)
            CloseConnection(*connection, "not logged in within " +
                                             std::to_string(static_cast<int>(loginTimeout)) + " s");
}

void NetworkServer::HandlePacket(NetworkConnection& connection, int /*channel*/,
                                 std::span<const uint8_t> packet) {
    // The host's own client is trusted; every remote one has a budget per frame.
    const bool budgeted = !connection.local_;
    // The counters reset lazily, on a connection's first packet in a new frame, so idle
    // connections cost nothing. The budget covers the packets of one frame together, not each
    // packet alone.
    if (connection.countedFrame_ != frame_) {
        connection.countedFrame_ = frame_;
        connection.frameMessages_ = connection.frameBytes_ = 0;
    }
    connection.frameBytes_ += packet.size();
    if (budgeted && connection.frameBytes_ > maxBytesPerFrame) {
        CloseConnection(connection,
                        "more than " + std::to_string(maxBytesPerFrame) + " bytes in one frame");
        return;
    }
    // Names the message being handled, for the reason logged if reading fails; it stays "packet"
    // until a first known message is found.
    std::string_view current = "packet";
    try {
        PacketParser parser(packet);
        uint16_t id = 0;
        std::span<const uint8_t> payload;
        // A handler may close the connection, so open_ is tested again before each message and the
        // rest of the packet is then dropped.
        while (connection.open_ && parser.Next(id, payload)) {
            // The host's messages are counted too but not limited. With a limit of 3, the fourth
            // message in a frame closes a remote connection before that message is handled.
            if (++connection.frameMessages_ > maxMessagesPerFrame && budgeted) {
                CloseConnection(connection, "more than " + std::to_string(maxMessagesPerFrame) +
                                                " messages in one frame");
                return;
            }
            const MessageHandlers::Entry* entry = handlers_.Find(id);
            if (!entry) {
                // Once per connection: a stream of them must not flood the log.
                if (!connection.unknownMessageLogged_)
                    log::Warning("unknown message id " + std::to_string(id) + " from " +
                                 connection.Describe() + " dropped");
                connection.unknownMessageLogged_ = true;
                continue;
            }
            current = entry->name;
            if (entry->requireAuthentication && !connection.authenticated_) {
                CloseConnection(connection, entry->name + " before authentication");
                return;
            }
            // The reader gets the server as its object lookup, so net ids inside the payload
            // resolve through FindSpawned. It spans this payload alone, so a handler cannot read
            // into the next message.
            NetworkReader reader(payload, this);
            try {
                // InvalidMessage is itself a std::exception, so it must be caught and rethrown
                // first; otherwise the handler below would swallow it and the connection would
                // stay open.
                entry->handler(connection, reader);
            } catch (const InvalidMessage&) {
                throw;
            } catch (const std::exception& e) {
                // A failure of the game's handler is not the sender's fault.
                log::Error("handling " + entry->name + " from " + connection.Describe() +
                           " failed: " + e.what());
            }
        }
    } catch (const InvalidMessage& e) {
        CloseConnection(connection, "invalid " + std::string(current) + ": " + e.what());
    }
}

// --- ready state --------------------------------------------------------------------------

void NetworkServer::SetClientReady(NetworkConnection& connection) {
    // A repeated ready message does nothing, so the visible objects are not gathered again.
    if (connection.ready_ || !connection.open_) return;
    connection.ready_ = true;
    ObserveVisible(connection);
}

void NetworkServer::SetClientNotReady(NetworkConnection& connection) {
    if (!connection.ready_) return;
    connection.ready_ = false;
    // Copied because RemoveObserver changes observing_. The connection stays open and
    // authenticated, and can become ready again later.
    for (NetworkIdentity* identity :
         std::vector(connection.observing_.begin(), connection.observing_.end()))
        RemoveObserver(*identity, connection, true);
    connection.SendRaw(MessageIdOf(detail::kNotReadyMsg), {});
}

// --- spawning -----------------------------------------------------------------------------

bool NetworkServer::Spawn(GameObject& object, NetworkConnection* owner) {
    if (!active_) {
        log::Warning("Spawn " + object.name() + ": no server is active");
        return false;
    }
    auto* identity = object.GetComponent<NetworkIdentity>();
    if (!identity) {
        log::Error("Spawn " + object.name() + ": the object has no NetworkIdentity");
        return false;
    }
    // A net id of 0 means not spawned; UnspawnIdentity sets it back to 0, after which the object
    // can be spawned again under a new id.
    if (identity->netId_ != 0) {
        log::Warning("Spawn " + object.name() + ": already spawned");
        return false;
    }
    if (!world_.Registry<SpawnableTemplates>().Find(identity->templateId_)) {
        log::Error("Spawn " + object.name() + ": not made from a registered spawnable template");
        return false;
    }
    // The owner must be the connection registered under its id and still open; one marked closed
    // is refused even though it has not been erased yet.
    if (owner && (FindConnection(owner->id_) != owner || !owner->open_)) {
        log::Warning("Spawn " + object.name() + ": the owner connection is gone");
        return false;
    }
    identity->netId_ = nextNetId_++;
    identity->isServer_ = true;
    identity->server_ = this;
    identity->owner_ = owner;
    if (owner) owner->owned_.insert(identity);
    identity->CollectComponents();
    identity->ResumeObjectUpdates();
    const double now = networkTime();
    // Sync intervals count from the moment of spawning, so the components must have been collected
    // before this point.
    for (NetworkComponent* component : identity->components_)
        component->lastSyncTime_ = now;
    spawned_[identity->netId_] = identity;
    spawnedById_.Insert(identity->netId_, identity);
    // Net ids only grow: the spots stay in net id order.
    spots_.push_back({identity->transform().position(), identity});
    // The object is already registered, so OnStartServer can look it up by net id. The loop walks
    // a copy because a component may unspawn the object here, which releases its components.
    for (NetworkComponent* component : std::vector(identity->components_))
        component->OnStartServer();
    if (identity->netId_ == 0) return false;  // unspawned from OnStartServer
    // Observers come after OnStartServer, so the first state they receive includes what it set.
    RebuildObservers(*identity);
    return true;
}

bool NetworkServer::SpawnPlayer(GameObject& object, NetworkConnection& owner) {
    auto* identity = object.GetComponent<NetworkIdentity>();
    if (!identity) {
        log::Error("SpawnPlayer " + object.name() + ": the object has no NetworkIdentity");
        return false;
    }
    NetworkIdentity* previous = owner.player_;
    // Set before Spawn because SendSpawn compares player_ with the identity to flag the local
    // player. If Spawn fails, the previous player is put back; if it succeeds, the previous object
    // stays spawned and owned.
    owner.player_ = identity;
    if (!Spawn(object, &owner)) {
        owner.player_ = previous;
        return false;
    }
    // A newcomer sees its surroundings at once, not only at the next rebuild.
    if (visibilityRange > 0 && owner.ready_) ObserveVisible(owner);
    return true;
}

void NetworkServer::Unspawn(GameObject& object) {
    if (auto* identity = object.GetComponent<NetworkIdentity>()) UnspawnIdentity(*identity, true);
}

void NetworkServer::Destroy(GameObject& object) {
    Unspawn(object);
    world_.Destroy(object);
}

NetworkIdentity* NetworkServer::FindSpawned(uint32_t netId) const {
    return spawnedById_.Find(netId);
}

void NetworkServer::UnspawnIdentity(NetworkIdentity& identity, bool destroyMessage) {
    // Makes a repeated unspawn harmless and ignores objects that belong to another server.
    if (identity.netId_ == 0 || identity.server_ != this) return;
    const uint32_t netId = identity.netId_;
    for (NetworkConnection* observer : identity.observers_) {
        observer->observing_.erase(&identity);
        // observedOthers_ leaves out objects the connection owns, so this has to run before owner_
        // is cleared below.
        if (identity.owner_ != observer) --observer->observedOthers_;
        // The host client shares this very object, so it gets no message; its OnStopClient
        // callbacks run below instead.
        if (destroyMessage && !observer->local_ && observer->open_) {
            NetworkWriter w;
            w.WriteUInt32(netId);
            observer->SendRaw(MessageIdOf(detail::kDestroyMsg), w.data());
        }
    }
    identity.observers_.clear();
    if (NetworkConnection* owner = identity.owner_) {
        owner->owned_.erase(&identity);
        if (owner->player_ == &identity) owner->player_ = nullptr;
    }
    spawned_.erase(netId);
    spawnedById_.Erase(netId);
    // Binary search over spots_, which is sorted by net id: among ids 3, 7 and 9, removing 7 finds
    // the second spot. It reads netId_ from the identities, so this one's id must not be zeroed
    // before the search.
    auto spot =
        std::lower_bound(spots_.begin(), spots_.end(), netId,
                         [](const Spot& a, uint32_t id) { return a.identity->netId_ < id; });
    if (spot != spots_.end() && spot->identity == &identity) spots_.erase(spot);
    // The flag tells whether the identity is in dirty_, which spares the linear search for
    // unchanged objects. Leaving it there would give SendDeltas a pointer to an object that may be
    // destroyed.
    if (identity.dirtyQueued_) std::erase(dirty_, &identity);
    identity.dirtyQueued_ = false;
    if (identity.isClient_) {
        for (NetworkComponent* component : std::vector(identity.components_))
            component->OnStopClient();
        if (hostClient_ && hostClient_->localPlayer_.Get() == &identity)
            hostClient_->localPlayer_ = nullptr;
    }
    // The net id, flags and owner are cleared after the stop callbacks, so those can still read
    // them.
    for (NetworkComponent* component : std::vector(identity.components_))
        component->OnStopServer();
    identity.netId_ = 0;
    identity.isServer_ = identity.isClient_ = identity.isOwned_ = identity.isLocalPlayer_ = false;
    identity.owner_ = nullptr;
    identity.server_ = nullptr;
    identity.client_ = nullptr;
    identity.ReleaseComponents();
}

// Writes the object's full state for one receiver. The flags depend on that receiver, so the
// message cannot be shared between observers: a player's object carries both flags for its owner
// and neither for others.
void NetworkServer::SendSpawn(NetworkIdentity& identity, NetworkConnection& connection) {
    NetworkWriter w;
    w.WriteUInt32(identity.netId_);
    w.WriteUInt32(identity.templateId_);
    uint8_t flags = 0;
    if (identity.owner_ == &connection) flags |= detail::kSpawnOwned;
    if (connection.player_ == &identity) flags |= detail::kSpawnLocalPlayer;
    w.WriteByte(flags);
    w.WriteString(identity.gameObject().name());
    const Transform& transform = identity.transform();
    w.WriteVec3(transform.position());
    w.WriteQuat(transform.rotation());
    w.WriteVec3(transform.localScale());
    w.WriteByte(static_cast<uint8_t>(identity.components_.size()));
    // Component states follow in components_ order without ids or lengths, so the client has to
    // read them in that same order.
    for (NetworkComponent* component : identity.components_)
        component->OnSerialize(w, true);
    connection.SendRaw(MessageIdOf(detail::kSpawnMsg), w.data());
}

void NetworkServer::StartOnHostClient(NetworkIdentity& identity) {
    // isClient_ guards against a second start, so the start callbacks run once per spawn.
    if (identity.isClient_ || !hostClient_ || !local_) return;
    identity.isClient_ = true;
    identity.client_ = hostClient_;
    identity.isOwned_ = identity.owner_ == local_;
    identity.isLocalPlayer_ = local_->player_ == &identity;
    if (identity.isLocalPlayer_) hostClient_->localPlayer_ = Ref<NetworkIdentity>(&identity);
    identity.ResumeObjectUpdates();
    // The flags are all set before the first callback. Components are copied because a callback
    // may unspawn the object; every component gets OnStartClient before any gets OnStartAuthority,
    // and local player callbacks come last.
    const auto components = identity.components_;
    for (NetworkComponent* component : components)
        component->OnStartClient();
    if (identity.isOwned_)
        for (NetworkComponent* component : components)
            component->OnStartAuthority();
    if (identity.isLocalPlayer_)
        for (NetworkComponent* component : components)
            component->OnStartLocalPlayer();
}

// --- state --------------------------------------------------------------------------------

void NetworkServer::QueueDirty(NetworkIdentity& identity) {
    // The flag keeps an identity in dirty_ at most once, however many of its components change.
    if (identity.dirtyQueued_) return;
    identity.dirtyQueued_ = true;
    dirty_.push_back(&identity);
}

// Writes the changed components in ascending index order and returns a mask of those written.
// Unless all is set, a component whose sync interval has not passed keeps its bit and sets
// pending. With components 0 and 2 dirty (mask 5) and 2 still waiting, it returns 1 and leaves
// dirtyComponents_ at 4.
uint64_t NetworkServer::WriteDelta(NetworkIdentity& identity, NetworkWriter& out, bool all,
                                   bool& pending) {
    const double now = networkTime();
    uint64_t mask = 0;
    const std::size_t count = identity.components_.size();
    // Walks a copy of the mask, since the real one is changed inside the loop. Each step clears
    // the lowest set bit: 0b1010 visits component 1, then 3.
    for (uint64_t bits = identity.dirtyComponents_; bits != 0; bits &= bits - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(bits));
        // Bits come in ascending order, so once one is out of range the remaining ones are too.
        if (i >= count) break;
        NetworkComponent& component = *identity.components_[i];
        const uint64_t bit = 1ull << i;
        if (!component.IsDirty()) {
            identity.dirtyComponents_ &= ~bit;
            continue;
        }
        if (!all && component.syncInterval > 0 &&
            !component.SyncIntervalPassed(component.lastSyncTime_, now)) {
            pending = true;
            continue;
        }
        component.OnSerialize(out, false);
        component.ClearDirty();
        component.lastSyncTime_ = now;
        identity.dirtyComponents_ &= ~bit;
        mask |= bit;
    }
    return mask;
}

// Drops changes without sending them, for objects whose next observer will receive the full state
// anyway.
void NetworkServer::ForgetChanges(NetworkIdentity& identity) {
    const std::size_t count = identity.components_.size();
    for (uint64_t bits = identity.dirtyComponents_; bits != 0; bits &= bits - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(bits));
        if (i >= count) break;
        identity.components_[i]->ClearDirty();
    }
    identity.dirtyComponents_ = 0;
}

// Sends changes at once, ignoring sync intervals. The identity stays in dirty_; unless it changes
// again, SendDeltas later gets an empty mask for it and drops it.
void NetworkServer::FlushChanges(NetworkIdentity& identity) {
    if (!identity.dirtyQueued_) return;
    if (identity.observers_.empty()) {
        // Changes made while spawning (OnStartServer filling a list): nobody has seen the
        // object yet, and the first observer's full state holds them.
        ForgetChanges(identity);
        return;
    }
    NetworkWriter delta;
    bool pending = false;
    const uint64_t mask = WriteDelta(identity, delta, true, pending);
    if (mask == 0) return;
    NetworkWriter entry;
    // Same entry layout as in SendDeltas. As the sole entry of its message it carries the whole
    // net id, which equals a step counted from 0.
    entry.WriteVarUInt(identity.netId_);
    entry.WriteVarUInt(mask);
    entry.WriteVarUInt(delta.size());
    entry.WriteBytes(delta.data());
    for (NetworkConnection* observer : identity.observers_)
        if (!observer->local_ && observer->open_)
            observer->SendRaw(MessageIdOf(detail::kStateMsg), entry.data());
}

void NetworkServer::SendDeltas() {
    if (!dirty_.empty()) {
        // Net ids are sent as steps from the previous entry, so they must ascend or the unsigned
        // subtraction would wrap. Ids 5, 9 and 200 become 5, 4 and 191; an observer that does not
        // see 9 gets 5 and 195.
        std::sort(dirty_.begin(), dirty_.end(),
                  [](const NetworkIdentity* a, const NetworkIdentity* b) {
                      return a->netId_ < b->netId_;
                  });
        // dirty_ and dirtyLater_ trade storage between frames to avoid allocating. The old
        // contents of dirtyLater_ are leftovers that are cleared without being read.
        std::vector<NetworkIdentity*> later = std::move(dirtyLater_);
        later.clear();
        for (NetworkIdentity* identity : dirty_) {
            identity->dirtyQueued_ = false;
            const bool remoteObserver =
                std::any_of(identity->observers_.begin(), identity->observers_.end(),
                            [](const NetworkConnection* c) { return !c->local_ && c->open_; });
            if (!remoteObserver) {
                // Nobody to tell; whoever comes later gets the full state.
                ForgetChanges(*identity);
                continue;
            }
            scratch_.Clear();
            bool pending = false;
            const uint64_t mask = WriteDelta(*identity, scratch_, false, pending);
            if (pending) {
                // Queued again for the next frame. The flag goes back up with it, so QueueDirty
                // does not add a second entry meanwhile.
                identity->dirtyQueued_ = true;
                later.push_back(identity);
            }
            if (mask == 0) continue;
            // Each observer's entry: its own net id step, then the same mask, length and delta.
            uint8_t tail[2 * NetworkWriter::kMaxVarUIntBytes];
            // Mask and length are the same for all observers and are encoded once; just the net id
            // step differs, so it is encoded per observer in front of them.
            std::size_t tailSize = NetworkWriter::EncodeVarUInt(mask, tail);
            tailSize += NetworkWriter::EncodeVarUInt(scratch_.size(), tail + tailSize);
            for (NetworkConnection* observer : identity->observers_) {
                if (observer->local_ || !observer->open_) continue;
                uint8_t head[3 * NetworkWriter::kMaxVarUIntBytes];
                std::size_t size = NetworkWriter::EncodeVarUInt(
                    identity->netId_ - observer->lastStateNetId_, head);
                observer->lastStateNetId_ = identity->netId_;
                std::memcpy(head + size, tail, tailSize);
                NetworkWriter& state = observer->state_;
                state.WriteBytes({head, size + tailSize});
                state.WriteBytes(scratch_.data());
            }
        }
        dirtyLater_ = std::move(dirty_);
        dirty_ = std::move(later);
    }
    const uint16_t stateId = MessageIdOf(detail::kStateMsg);
    for (auto& [id, connection] : connections_) {
        if (!connection->state_.empty()) {
            connection->SendRaw(stateId, connection->state_.data());
            connection->state_.Clear();
        }
        // The next state message starts counting from 0 again; an old value here would shift its
        // first net id.
        connection->lastStateNetId_ = 0;
    }
}

// --- calls --------------------------------------------------------------------------------

void NetworkServer::SendCall(NetworkComponent& component, const RemoteCall& call,
                             std::span<const uint8_t> args, bool& runHere) {
    NetworkIdentity& identity = *component.identity_;
    const auto index = static_cast<uint8_t>(component.index_);
    if (call.kind == CallKind::ObserverCall) {
        // The call's position in the component's table, found by pointer difference, so call must
        // refer to an element of that table. Position 3 tests bit 3 of excludeOwnerCalls_; calls
        // from position 64 on have no bit and do reach the owner.
        const auto callIndex = static_cast<std::size_t>(&call - component.LookupCalls().data());
        const bool skipOwner = callIndex < 64 && (component.excludeOwnerCalls_ >> callIndex & 1);
        const std::vector<NetworkConnection*>& observers = identity.observers_;
        for (std::size_t i = 0; i < observers.size(); ++i) {
            // Works four observers ahead of the send. With 10 observers, steps 0 to 5 prepare
            // observers 4 to 9, and the bound stops it after that.
            if (i + 4 < observers.size()) observers[i + 4]->PrefetchCalls(call.channel);
            NetworkConnection* observer = observers[i];
            if (skipOwner && observer == identity.owner_) continue;
            if (observer->local_)
                runHere = true;
            else
                observer->SendObserverCall(identity.netId_, index, call.id, args, call.channel);
        }
        return;
    }
    NetworkConnection* owner = identity.owner_;
    if (!owner) {
        log::Warning(std::string("owner call ") + call.name + " on " +
                     identity.gameObject().name() + ", which has no owner");
        return;
    }
    if (owner->local_) {
        // The owner is the host itself, so the call needs no message.
        runHere = true;
    } else if (owner->observing_.count(&identity)) {
        // Sent just to an owner that observes the object, since others have not been given it. The
        // header takes 7 bytes before the arguments: 4 for the net id, 1 for the component index
        // and 2 for the call id.
        NetworkWriter& w = callScratch_;
        w.Clear();
        w.WriteUInt32(identity.netId_);
        w.WriteByte(index);
        w.WriteUInt16(call.id);
        w.WriteBytes(args);
        owner->SendRaw(MessageIdOf(detail::kOwnerCallMsg), w.data(), call.channel);
    } else {
        log::Warning(std::string("owner call ") + call.name + ": the owner does not observe " +
                     identity.gameObject().name());
    }
}

void NetworkServer::OnCommand(NetworkConnection& connection, NetworkReader& reader) {
    const uint32_t netId = reader.ReadUInt32();
    const uint8_t index = reader.ReadByte();
    const uint16_t callId = reader.ReadUInt16();
    NetworkIdentity* identity = FindSpawned(netId);
    if (!identity) throw InvalidMessage("command for unknown object " + std::to_string(netId));
    if (index >= identity->components_.size())
        throw InvalidMessage("command for unknown component " + std::to_string(index) + " of " +
                             identity->gameObject().name());
    NetworkComponent& component = *identity->components_[index];
    const RemoteCall* call = component.FindCall(callId);
    // The id alone is not enough: the kind check stops a client from invoking observer or owner
    // calls through a command message.
    if (!call || call->kind != CallKind::Command)
        throw InvalidMessage("unknown command " + std::to_string(callId) + " on " +
                             component.TypeName());
    // Logged and skipped without throwing, so the connection stays open; ownership can change on
    // the server while a command is on its way.
    if (identity->owner_ != &connection) {
        log::Warning(std::string("command ") + call->name + " from " + connection.Describe() +
                     " for " + identity->gameObject().name() +
                     ", which it does not own, was not executed");
        return;
    }
    // The reader now stands at the arguments. Reading past them throws InvalidMessage, which
    // HandlePacket turns into a close.
    call->invoke(component, reader);
}

// --- the frame ----------------------------------------------------------------------------

double NetworkServer::networkTime() const {
    // Login timeouts, sync intervals and ping answers share this clock, so their times can be
    // compared.
    return world_.time().realtimeSinceStartup();
}

void NetworkServer::BeginFrame() {
    if (!active_) return;
    // Advanced before polling, because HandlePacket compares it with countedFrame_ to start new
    // budgets.
    ++frame_;
    if (transport_)
        transport_->Poll([this](const TransportEvent& event) { OnTransportEvent(event); });
    if (pongWaiting_ && transport_) transport_->Flush();
    pongWaiting_ = false;
    if (!fromHostClient_.empty()) {
        // The queue is taken out first, so packets the host client adds while these are handled
        // wait for the next frame. clear() gives the moved-from container a known empty state.
        auto packets = std::move(fromHostClient_);
        fromHostClient_.clear();
        for (auto& [channel, bytes] : packets)
            if (local_ && local_->open_) HandlePacket(*local_, channel, bytes);
    }
    // Runs after the packets are handled, so a login that arrived in this frame still counts.
    CloseTimedOutLogins();
    RemoveClosedConnections();
}

void NetworkServer::EndFrame() {
    if (!active_) return;
    RemoveClosedConnections();
    const double now = networkTime();
    // Observers are updated before SendDeltas, so that changes go to the current set.
    if (observerRebuildInterval > 0) RebuildSomeObservers(now - lastRebuild_);
    // Updated even while rebuilding is off, so turning it on later does not pass in one huge
    // elapsed time.
    lastRebuild_ = now;
    SendDeltas();
    // Connections flush their batches into the transport before the transport flushes, or this
    // frame's messages would wait there.
    for (auto& [id, connection] : connections_)
        connection->Flush();
    if (transport_) transport_->Flush();
    // Sending may itself have led to closed connections, so they are removed again before the
    // frame ends.
    RemoveClosedConnections();
}

}  // namespace survival
