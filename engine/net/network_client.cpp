/*
 * Turns packets from a transport, or from a server in the same world, into handler calls that
 * create, update, call and remove networked objects. A connection passes through TransportUp and
 * then Authenticated, which opens the handlers that require authentication; Ready then asks the
 * server for objects. Closing takes two steps: Closed drops the objects and sets closing_, and the
 * next BeginFrame frees the transport and the connection. On a host, object lookups go to the
 * server's table instead of spawned_.
 */
#include "engine/net/network_client.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/detail/internal_messages.h"
#include "engine/net/network_component.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"

namespace survival {

NetworkClient::NetworkClient(World& world) : world_(world) {
    RegisterInternalHandlers();
}

NetworkClient::~NetworkClient() {
    if (Authenticator* authenticator = authenticator_.Get())
        authenticator->onClientAuthenticated.RemoveListener(authenticatedListener_);
    if (hostServer_) {
        // The host's server keeps its objects; they are just no longer on a client.
        for (auto& [netId, identity] : hostServer_->spawned_)
            if (identity->client_ == this) {
                identity->isClient_ = false;
                identity->client_ = nullptr;
            }
        // Cleared before the local connection closes, so the server no longer points at this
        // client while it does that.
        hostServer_->hostClient_ = nullptr;
        if (NetworkConnection* local = hostServer_->local_)
            hostServer_->CloseConnection(*local, "host client stopped");
        hostServer_->RemoveClosedConnections();
        hostServer_ = nullptr;
    }
    // hostServer_ is null by now, so this handles only the client's own spawned_ and leaves the
    // server's table alone.
    DropSpawnedObjects();
    if (transport_) transport_->Disconnect();
}

void NetworkClient::RegisterInternalHandlers() {
    for (std::string_view name : detail::kInternalMessages)
        handlers_.Reserve(std::string(name));
    // Adapts handlers that need only the reader: a client has a single connection, so passing it
    // on would tell them nothing.
    auto add = [this](std::string_view name, bool auth, auto handler) {
        handlers_.RegisterRaw(
            MessageIdOf(name), std::string(name),
            [handler](NetworkConnection&, NetworkReader& r) { handler(r); }, auth, true);
    };
    add(detail::kSpawnMsg, true, [this](NetworkReader& r) { OnSpawn(r); });
    add(detail::kDestroyMsg, true, [this](NetworkReader& r) { OnRemove(r); });
    // Hiding and destroying have the same effect here: the local object is destroyed, and a later
    // spawn message builds a new one.
    add(detail::kHideMsg, true, [this](NetworkReader& r) { OnRemove(r); });
    add(detail::kStateMsg, true, [this](NetworkReader& r) { OnState(r); });
    add(detail::kObserverCallMsg, true, [this](NetworkReader& r) { OnCall(r, false); });
    add(detail::kOwnerCallMsg, true, [this](NetworkReader& r) { OnCall(r, true); });
    add(detail::kObserverCallsMsg, true, [this](NetworkReader& r) { OnCalls(r); });
    // Spawned objects stay. Clearing the flag lets Ready send its message again.
    add(detail::kNotReadyMsg, true, [this](NetworkReader&) { ready_ = false; });
    // Open before authentication, because BeginFrame starts pinging as soon as the transport is
    // up.
    add(detail::kPongMsg, false, [this](NetworkReader& r) { OnPong(r); });
}

// Set this before connecting: OnStartClient is called only from Connect and ConnectHost. The old
// listener goes first because authenticatedListener_ has room for one id. Without an
// authenticator, TransportUp counts the client as authenticated at once.
void NetworkClient::SetAuthenticator(Authenticator* authenticator) {
    if (Authenticator* old = authenticator_.Get())
        old->onClientAuthenticated.RemoveListener(authenticatedListener_);
    authenticator_ = Ref<Authenticator>(authenticator);
    if (authenticator)
        authenticatedListener_ = authenticator->onClientAuthenticated.AddListener(
            [this](NetworkConnection&) { Authenticated(); });
}

// --- connecting ---------------------------------------------------------------------------

bool NetworkClient::Connect(std::unique_ptr<ClientTransport> transport) {
    // A closed connection still counts until BeginFrame frees it, so connecting again from an
    // onDisconnected listener is refused and has to wait for a later frame.
    if (connection_) {
        log::Warning("the client is already connected");
        return false;
    }
    if (!transport || !transport->Connect()) {
        log::Error("the client could not start connecting");
        return false;
    }
    transport_ = std::move(transport);
    NetworkConnection::Link link;
    // Looks up transport_ at each send instead of capturing the pointer, so a send after the
    // transport was freed does nothing.
    link.send = [this](int channel, std::span<const uint8_t> packet) {
        if (transport_) transport_->Send(channel, packet);
    };
    // Leads back to Disconnect, so closing through the connection also drops the objects and tells
    // the listeners.
    link.close = [this] { Disconnect(); };
    connection_ = std::make_unique<NetworkConnection>(0, "server", std::move(link));
    closing_ = false;
    if (Authenticator* authenticator = authenticator_.Get()) authenticator->OnStartClient(*this);
    return true;
}

bool NetworkClient::ConnectHost(NetworkServer& server) {
    if (connection_) {
        log::Warning("the client is already connected");
        return false;
    }
    if (!server.active_ || server.hostClient_ || &server.world_ != &world_) {
        log::Error("ConnectHost needs an active server of the same world without a host client");
        return false;
    }
    hostServer_ = &server;
    server.hostClient_ = this;
    NetworkConnection::Link link;
    // The packet is copied into the server's queue, not handled inside the send. The other
    // direction works alike: BeginFrame drains fromServer_.
    link.send = [this](int channel, std::span<const uint8_t> packet) {
        if (hostServer_)
            hostServer_->fromHostClient_.emplace_back(
                channel, std::vector<uint8_t>(packet.begin(), packet.end()));
    };
    link.close = [this] { Disconnect(); };
    connection_ = std::make_unique<NetworkConnection>(0, "host", std::move(link), true);
    closing_ = false;
    if (Authenticator* authenticator = authenticator_.Get()) authenticator->OnStartClient(*this);
    // The client's own connection_ must exist before the server side starts authenticating.
    // TransportUp is called by hand because no transport will report Connected here.
    NetworkConnection& local = server.AddConnection(0, "host", true);
    server.BeginAuthentication(local);
    TransportUp();
    return true;
}

void NetworkClient::Disconnect() {
    if (!connection_ || closing_) return;
    // Messages queued before the call still get their chance to leave: the connection hands them
    // to the transport, which is flushed before it disconnects.
    connection_->Flush();
    if (transport_) {
        transport_->Flush();
        transport_->Disconnect();
    }
    if (hostServer_) {
        if (NetworkConnection* local = hostServer_->local_)
            hostServer_->CloseConnection(*local, "host client disconnected");
    }
    Closed();
}

// The end of each close, whichever side began it. closing_ is set first, so a callback below that
// calls Disconnect returns at once. connection_ stays allocated because HandlePacket may be
// further up the stack with a reference to it.
void NetworkClient::Closed() {
    if (!connection_ || closing_) return;
    closing_ = true;
    connection_->open_ = false;
    DropSpawnedObjects();
    ready_ = false;
    transportUp_ = false;
    time_.Reset();
    if (Authenticator* authenticator = authenticator_.Get()) authenticator->OnStopClient(*this);
    // Raised last, so listeners already see an inactive client that is not ready and has no local
    // player.
    onDisconnected.Invoke();
}

void NetworkClient::Fail(const std::string& reason) {
    log::Warning("disconnecting from the server: " + reason);
    Disconnect();
}

void NetworkClient::TransportUp() {
    if (!connection_ || transportUp_) return;
    transportUp_ = true;
    // With an authenticator, onConnected waits until its onClientAuthenticated event reaches
    // Authenticated.
    if (Authenticator* authenticator = authenticator_.Get())
        authenticator->OnClientAuthenticate(*connection_);
    else
        Authenticated();
}

void NetworkClient::Authenticated() {
    // An authenticator may answer twice or after the connection closed; onConnected is raised at
    // most once per connection.
    if (!connection_ || !connection_->open_ || connection_->authenticated_) return;
    connection_->authenticated_ = true;
    onConnected.Invoke();
}

void NetworkClient::OnTransportEvent(const TransportEvent& event) {
    // One Poll can deliver further events after one that closed the client; those are dropped.
    if (closing_) return;
    switch (event.type) {
        case TransportEvent::Type::Connected:
            TransportUp();
            break;
        case TransportEvent::Type::Data:
            HandlePacket(event.channel, event.data);
            break;
        case TransportEvent::Type::Disconnected:
            log::Info("the server closed the connection");
            Closed();
            break;
    }
}

void NetworkClient::HandlePacket(int /*channel*/, std::span<const uint8_t> packet) {
    if (!connection_ || closing_) return;
    NetworkConnection& connection = *connection_;
    // Names the message for the error log. It stays "packet" when parsing fails before a known
    // message was found.
    std::string_view current = "packet";
    try {
        PacketParser parser(packet);
        uint16_t id = 0;
        std::span<const uint8_t> payload;
        // closing_ is tested before each message, because a handler may disconnect; the rest of
        // the packet is then ignored.
        while (!closing_ && parser.Next(id, payload)) {
            const MessageHandlers::Entry* entry = handlers_.Find(id);
            if (!entry) {
                // An unknown id costs only that message, since the parser has already split off
                // its payload. A known message that comes before authentication ends the
                // connection.
                log::Warning("unknown message id " + std::to_string(id) +
                             " from the server dropped");
                continue;
            }
            current = entry->name;
            if (entry->requireAuthentication && !connection.authenticated_) {
                Fail(entry->name + " before authentication");
                return;
            }
            NetworkReader reader(payload, this);
            try {
                entry->handler(connection, reader);
            } catch (const InvalidMessage&) {
                // Passed on to the outer catch, which disconnects: a malformed message means the
                // two sides disagree about the format. Other exceptions are logged as a failed
                // handler, and the next message is still handled.
                throw;
            } catch (const std::exception& e) {
                log::Error("handling " + entry->name + " failed: " + e.what());
            }
        }
    } catch (const InvalidMessage& e) {
        Fail("invalid " + std::string(current) + ": " + e.what());
    }
}

// --- ready and time -----------------------------------------------------------------------

void NetworkClient::Ready() {
    if (!connection_ || closing_) {
        log::Warning("Ready: no client is active");
        return;
    }
    // The flag stays set until the server's not-ready message or a close clears it, so repeated
    // calls send one message.
    if (ready_) return;
    ready_ = true;
    connection_->SendRaw(MessageIdOf(detail::kReadyMsg), {});
}

double NetworkClient::localTime() const {
    return world_.time().realtimeSinceStartup();
}

double NetworkClient::networkTime() const {
    if (hostServer_) return hostServer_->networkTime();
    return time_.ServerTime(localTime());
}

void NetworkClient::SendPing() {
    // Noted before sending, so a ping lost on the unreliable channel is simply followed by another
    // after pingInterval.
    lastPing_ = localTime();
    NetworkWriter w;
    w.WriteDouble(lastPing_);
    connection_->SendRaw(MessageIdOf(detail::kPingMsg), w.data(), channel::kUnreliable);
    // Out at once, so the time in it is the time it leaves.
    connection_->Flush();
    if (transport_) transport_->Flush();
}

void NetworkClient::OnPong(NetworkReader& reader) {
    // The send time comes back inside the pong, so no list of pending pings is kept. A ping sent
    // at 10.0 whose pong is handled at 10.1 gives a round trip of 0.1 seconds.
    const double sent = reader.ReadDouble();
    const double serverTime = reader.ReadDouble();
    time_.AddSample(sent, serverTime, localTime());
}

// --- objects ------------------------------------------------------------------------------

NetworkIdentity* NetworkClient::FindSpawned(uint32_t netId) const {
    if (hostServer_) return hostServer_->FindSpawned(netId);
    auto it = spawned_.find(netId);
    return it == spawned_.end() ? nullptr : it->second;
}

// The fixed fields come first, then each component's full state in the order of components_, with
// no lengths between them. The count must therefore match exactly, or components would read each
// other's bytes.
void NetworkClient::OnSpawn(NetworkReader& reader) {
    const uint32_t netId = reader.ReadUInt32();
    const uint32_t templateId = reader.ReadUInt32();
    const uint8_t flags = reader.ReadByte();
    const std::string name = reader.ReadString();
    const Vec3 position = reader.ReadVec3();
    const Quat rotation = reader.ReadQuat();
    const Vec3 scale = reader.ReadVec3();
    const uint8_t count = reader.ReadByte();
    if (netId == 0) throw InvalidMessage("spawn with net id 0");

    if (NetworkIdentity* existing = FindSpawned(netId)) {
        // Spawned twice: the newer full state wins.
        if (count != existing->components_.size())
            throw InvalidMessage("spawn of " + existing->gameObject().name() +
                                 " with a different component count");
        // The object is updated in place, and the OnStart callbacks do not run a second time.
        existing->transform().SetPositionAndRotation(position, rotation);
        if (!name.empty()) existing->gameObject().SetName(name);
        for (NetworkComponent* component : existing->components_)
            component->OnDeserialize(reader, true);
        return;
    }

    GameObject* object =
        world_.Registry<SpawnableTemplates>().Instantiate(world_, templateId, position, rotation);
    // Leaving the rest of the payload unread does no harm to the packet: each message has its own
    // reader.
    if (!object) return;  // logged; nothing of it can be shown
    // Before any component wakes on the network: names are registry keys (players by name).
    if (!name.empty()) object->SetName(name);
    object->transform().SetLocalScale(scale);
    auto* identity = object->GetComponent<NetworkIdentity>();
    if (!identity) {
        log::Error("spawned template of " + object->name() + " has no NetworkIdentity");
        world_.Destroy(*object);
        return;
    }
    // Set before the components read their state, so OnDeserialize can already rely on the net id,
    // the client and the ownership flags.
    identity->netId_ = netId;
    identity->isClient_ = true;
    identity->client_ = this;
    identity->isOwned_ = flags & detail::kSpawnOwned;
    identity->isLocalPlayer_ = flags & detail::kSpawnLocalPlayer;
    identity->CollectComponents();
    try {
        if (count != identity->components_.size())
            throw InvalidMessage("spawn of " + object->name() + " with " + std::to_string(count) +
                                 " components, the template has " +
                                 std::to_string(identity->components_.size()));
        for (NetworkComponent* component : identity->components_)
            component->OnDeserialize(reader, true);
    } catch (...) {
        // The object is not in spawned_ yet, so detaching and destroying it undoes the spawn. The
        // rethrow lets HandlePacket decide between disconnecting and logging.
        identity->client_ = nullptr;
        identity->ReleaseComponents();
        world_.Destroy(*object);
        throw;
    }
    // Entered only once all state was read, so a failed spawn leaves no entry, yet before the
    // callbacks, so they can find the object by its id.
    spawned_[netId] = identity;
    identity->ResumeObjectUpdates();
    // A copy, so a callback that changes the component list cannot upset these loops. The order is
    // fixed: client, then authority, then local player.
    const auto components = identity->components_;
    for (NetworkComponent* component : components)
        component->OnStartClient();
    if (identity->isOwned_)
        for (NetworkComponent* component : components)
            component->OnStartAuthority();
    if (identity->isLocalPlayer_) {
        // Set before the callbacks, so localPlayer() already returns this object inside
        // OnStartLocalPlayer.
        localPlayer_ = Ref<NetworkIdentity>(identity);
        for (NetworkComponent* component : components)
            component->OnStartLocalPlayer();
    }
}

void NetworkClient::OnRemove(NetworkReader& reader) {
    const uint32_t netId = reader.ReadUInt32();
    // Searches spawned_ rather than calling FindSpawned: objects in a host's server table belong
    // to the server and must not be destroyed from here.
    auto it = spawned_.find(netId);
    if (it == spawned_.end()) {
        if (!hostServer_) log::Warning("removal of unknown object " + std::to_string(netId));
        return;
    }
    NetworkIdentity* identity = it->second;
    // Erased before the callbacks run, since they may change the map and make the iterator
    // invalid.
    spawned_.erase(it);
    for (NetworkComponent* component : std::vector(identity->components_))
        component->OnStopClient();
    if (localPlayer_.Get() == identity) localPlayer_ = nullptr;
    identity->client_ = nullptr;
    identity->isClient_ = false;
    identity->ReleaseComponents();
    world_.Destroy(identity->gameObject());
}

void NetworkClient::OnState(NetworkReader& reader) {
    uint32_t netId = 0;
    while (reader.remaining() > 0) {
        // Net ids are sent as steps from the previous entry: steps 5 and 3 address objects 5 and
        // 8.
        netId += static_cast<uint32_t>(reader.ReadVarUInt());
        const uint64_t mask = reader.ReadVarUInt();
        const uint64_t length = reader.ReadVarUInt();
        if (length > reader.remaining())
            throw InvalidMessage("state entry longer than the message");
        // Taking the whole entry out first lets an unknown object be skipped without losing the
        // start of the next entry.
        auto bytes = reader.ReadBytes(static_cast<std::size_t>(length));
        NetworkIdentity* identity = FindSpawned(netId);
        if (!identity) {
            log::Warning("state for unknown object " + std::to_string(netId) + " dropped");
            continue;
        }
        NetworkReader entry(bytes, this);
        for (std::size_t i = 0; i < 64; ++i) {
            // Bit i stands for component i. A mask of 5 (binary 101) makes components 0 and 2
            // read, in that order, from the same entry.
            if (!(mask >> i & 1)) continue;
            if (i >= identity->components_.size())
                throw InvalidMessage("state for unknown component " + std::to_string(i) + " of " +
                                     identity->gameObject().name());
            identity->components_[i]->OnDeserialize(entry, false);
        }
        // Leftover bytes mean that a component read less than was written for it, so values after
        // that point may be wrong as well.
        if (entry.remaining() != 0)
            throw InvalidMessage("state of " + identity->gameObject().name() +
                                 " is longer than its components read");
    }
}

void NetworkClient::OnCall(NetworkReader& reader, bool ownerCall) {
    const uint32_t netId = reader.ReadUInt32();
    const uint8_t index = reader.ReadByte();
    const uint16_t callId = reader.ReadUInt16();
    // The reader now stands at the arguments, which the call itself reads.
    RunCall(netId, index, callId, ownerCall ? CallKind::OwnerCall : CallKind::ObserverCall, reader);
}

void NetworkClient::OnCalls(NetworkReader& reader) {
    bool first = true;
    uint8_t index = 0;
    uint16_t callId = 0;
    while (reader.remaining() > 0) {
        // The low bit says "same component and call as before", and the other bits are the net id.
        // Head 24 is object 12 with its own index and call id following; head 27 is object 13
        // repeating them.
        const uint64_t head = reader.ReadVarUInt();
        // Tested before the cast below, which would otherwise wrap a large value round to some
        // other object's id.
        if (head >> 1 > UINT32_MAX) throw InvalidMessage("call for a net id out of range");
        if (!(head & 1)) {
            index = reader.ReadByte();
            callId = reader.ReadUInt16();
        } else if (first) {
            throw InvalidMessage("first call of a batch names no call");
        }
        first = false;
        const uint64_t length = reader.ReadVarUInt();
        if (length > reader.remaining()) throw InvalidMessage("call longer than its batch");
        // Each call gets its own reader, so one that leaves arguments unread does not shift the
        // next.
        NetworkReader args(reader.ReadBytes(static_cast<std::size_t>(length)), this);
        // An exception from a call leaves this loop, so the remaining calls of the batch are
        // skipped.
        RunCall(static_cast<uint32_t>(head >> 1), index, callId, CallKind::ObserverCall, args);
    }
}

void NetworkClient::RunCall(uint32_t netId, uint8_t index, uint16_t callId, CallKind kind,
                            NetworkReader& reader) {
    NetworkIdentity* identity = FindSpawned(netId);
    // The object may already be gone here when its call arrives, so this is only logged. A wrong
    // component or call on an existing object counts as an invalid message and disconnects.
    if (!identity) {
        log::Warning("call for unknown object " + std::to_string(netId) + " dropped");
        return;
    }
    if (index >= identity->components_.size())
        throw InvalidMessage("call for unknown component " + std::to_string(index));
    NetworkComponent& component = *identity->components_[index];
    const RemoteCall* call = component.FindCall(callId);
    // The kind must match too, so an observer message cannot run an owner call, nor the reverse.
    if (!call || call->kind != kind)
        throw InvalidMessage("unknown call " + std::to_string(callId) + " on " +
                             component.TypeName());
    call->invoke(component, reader);
}

void NetworkClient::OnIdentityDestroyed(NetworkIdentity& identity) {
    auto it = spawned_.find(identity.netId_);
    // The pointer is compared as well, because the id may by now belong to another identity, whose
    // entry has to stay.
    if (it != spawned_.end() && it->second == &identity) spawned_.erase(it);
    identity.client_ = nullptr;
}

void NetworkClient::DropSpawnedObjects() {
    // On a host the objects belong to the server, so they are only detached from this client and
    // live on.
    if (hostServer_) {
        for (auto& [netId, identity] : hostServer_->spawned_)
            if (identity->client_ == this) {
                identity->isClient_ = false;
                identity->client_ = nullptr;
            }
        localPlayer_ = nullptr;
        return;
    }
    // Moved out before the loop, because callbacks and destroyed identities may reach back into
    // spawned_ and would disturb the iteration.
    auto spawned = std::move(spawned_);
    spawned_.clear();
    for (auto& [netId, identity] : spawned) {
        for (NetworkComponent* component : std::vector(identity->components_))
            component->OnStopClient();
        identity->client_ = nullptr;
        identity->isClient_ = false;
        identity->ReleaseComponents();
        world_.Destroy(identity->gameObject());
    }
    localPlayer_ = nullptr;
}

// On a host nothing is sent: runHere tells the caller to run the command itself. Otherwise the
// layout is net id, component index, call id and arguments, and runHere is left as it was.
void NetworkClient::SendCommand(NetworkComponent& component, const RemoteCall& call,
                                std::span<const uint8_t> args, bool& runHere) {
    if (hostServer_) {
        // The host's own player: the command runs here, as the server.
        runHere = true;
        return;
    }
    if (!connection_ || closing_) return;
    NetworkWriter& w = commandScratch_;
    // The writer is reused between commands, so args must not point into it: this would discard
    // them.
    w.Clear();
    w.WriteUInt32(component.identity_->netId_);
    w.WriteByte(static_cast<uint8_t>(component.index_));
    w.WriteUInt16(call.id);
    w.WriteBytes(args);
    connection_->SendRaw(MessageIdOf(detail::kCommandMsg), w.data(), call.channel);
}

// --- the frame ----------------------------------------------------------------------------

void NetworkClient::BeginFrame() {
    if (closing_) {
        // Finish a close: the transport goes only outside its own callbacks.
        transport_.reset();
        connection_.reset();
        // Keeps the server only if it still names this client, so the pointer to another host
        // client is not cleared.
        hostServer_ = hostServer_ && hostServer_->hostClient_ == this ? hostServer_ : nullptr;
        if (hostServer_) hostServer_->hostClient_ = nullptr;
        hostServer_ = nullptr;
        closing_ = false;
        return;
    }
    if (transport_)
        transport_->Poll([this](const TransportEvent& event) { OnTransportEvent(event); });
    if (!fromServer_.empty()) {
        // Moved out first, so packets that arrive while these are handled wait for the next frame.
        // If one closes the client, HandlePacket ignores the others.
        auto packets = std::move(fromServer_);
        fromServer_.clear();
        for (auto& [channel, bytes] : packets)
            HandlePacket(channel, bytes);
    }
    // lastPing_ starts far in the past, so the first ping leaves in the first frame with the
    // transport up. A host reads the server's clock directly and needs none.
    if (isConnected() && !hostServer_ && !closing_ && localTime() - lastPing_ >= time_.pingInterval)
        SendPing();
}

void NetworkClient::EndFrame() {
    // The connection goes first: its flush hands messages to the transport, whose own flush then
    // sends them in the same frame.
    if (connection_ && !closing_) connection_->Flush();
    if (transport_) transport_->Flush();
}

double NetworkTimeOf(const World& world) {
    // Asked first because a host world has both systems, and there the server's clock is the one
    // that counts.
    if (auto* server = world.GetSystem<NetworkServer>(); server && server->active())
        return server->networkTime();
    if (auto* client = world.GetSystem<NetworkClient>(); client && client->active())
        return client->networkTime();
    return world.time().realtimeSinceStartup();
}

}  // namespace survival
