/*
 * Puts ENet hosts behind the server and client transport interfaces. Start or Connect creates the
 * host, Poll services it without waiting and turns its events into handler calls, and Send queues
 * packets that leave at the next Poll or Flush. The server ties each ENet peer to a ConnectionId
 * from both sides, in peer->data and in its peers map, and reports data or a disconnect only while
 * both still hold the id. Both transports share a locked count of ENet's users, but the hosts
 * themselves have no lock, so a transport must not be used from two threads at once.
 */
#include "engine/net/enet_transport.h"

#include <enet/enet.h>

#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/net/channels.h"

namespace survival {

// Splits at the last colon: "play:7000" gives "play" and 7000, "play" gives the default port, and
// "play:" or ":7000" gives nullopt.
std::optional<std::pair<std::string, uint16_t>> ParseServerAddress(const std::string& address) {
    const auto colon = address.rfind(':');
    std::string host = colon == std::string::npos ? address : address.substr(0, colon);
    if (host.empty()) return std::nullopt;
    if (colon == std::string::npos) return std::make_pair(std::move(host), kDefaultPort);
    const std::string port = address.substr(colon + 1);
    // Digits only, and at most five of them, keep std::stoi from throwing and refuse signs and
    // spaces. "99999" gets through here and fails the range check below.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(port);
    if (value < 1 || value > 65535) return std::nullopt;
    return std::make_pair(std::move(host), static_cast<uint16_t>(value));
}

namespace {

// ENet keeps process-wide state behind enet_initialize; count its users.
std::mutex gEnetMutex;
int gEnetUsers = 0;

// A failed initialisation leaves the count at 0, so the next caller tries again. Each true result
// must be paired with one ReleaseEnet.
bool AcquireEnet() {
    std::lock_guard lock(gEnetMutex);
    if (gEnetUsers == 0 && enet_initialize() != 0) {
        log::Error("ENet could not be initialised");
        return false;
    }
    ++gEnetUsers;
    return true;
}

// The last user shuts ENet down, so a transport destroys its host before calling this.
void ReleaseEnet() {
    std::lock_guard lock(gEnetMutex);
    if (--gEnetUsers == 0) enet_deinitialize();
}

std::string HostIp(const ENetAddress& address) {
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof(text)) != 0) return "?";
    return text;
}

std::string FormatAddress(const ENetAddress& address) {
    return HostIp(address) + ":" + std::to_string(address.port);
}

// Sends a copy of `bytes`; ENet owns the packet only when the send succeeds.
bool SendPacket(ENetPeer* peer, int channel, std::span<const uint8_t> bytes) {
    // Without the reliable flag ENet may lose a packet, and it discards one that arrives after a
    // newer one.
    const enet_uint32 flags = channel == channel::kReliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return false;
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) != 0) {
        // A count above zero means queued commands still refer to the packet; ENet frees it with
        // the last of them, and destroying it here would free it twice.
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        return false;
    }
    return true;
}

}  // namespace

struct EnetServerTransport::State {
    EnetServerSettings settings;
    ENetHost* host = nullptr;
    // True while this transport holds one count of gEnetUsers, which can be so without a host when
    // Start fails halfway.
    bool initialised = false;
    // Starts at 1 because 0 in peer->data means "no connection". Stop does not reset it, so a
    // restarted server does not hand out old ids again.
    ConnectionId nextId = 1;
    std::unordered_map<ConnectionId, ENetPeer*> peers;
    uint64_t sentBytes = 0;
    uint64_t receivedBytes = 0;

    // ENet's own counters are 32 bits wide and left for the user to reset; a loaded server
    // passes 4 GiB within minutes, so they move into 64-bit totals after every send or receive.
    void CollectTotals() {
        if (!host) return;
        sentBytes += host->totalSentData;
        receivedBytes += host->totalReceivedData;
        host->totalSentData = 0;
        host->totalReceivedData = 0;
    }
};

EnetServerTransport::EnetServerTransport(EnetServerSettings settings)
    : state_(std::make_unique<State>()) {
    state_->settings = std::move(settings);
}

EnetServerTransport::~EnetServerTransport() {
    Stop();
}

// Returns true at once when already running. Failures after AcquireEnet go through Stop, which
// gives the ENet count back because `initialised` is already set.
bool EnetServerTransport::Start() {
    if (state_->host) return true;
    if (!AcquireEnet()) return false;
    state_->initialised = true;
    ENetAddress address{};
    address.port = state_->settings.port;
    if (enet_address_set_host_ip(&address, state_->settings.bindAddress.c_str()) != 0) {
        log::Error("ENet: bad bind address " + state_->settings.bindAddress);
        Stop();
        return false;
    }
    // The two zeros leave bandwidth unlimited in both directions.
    state_->host =
        enet_host_create(&address, state_->settings.maxConnections, channel::kCount, 0, 0);
    if (!state_->host) {
        log::Error("ENet: cannot listen on " + state_->settings.bindAddress + ":" +
                   std::to_string(state_->settings.port));
        Stop();
        return false;
    }
    // ENet's defaults (32 MB each) let one client make the server hold far more than it needs.
    state_->host->maximumPacketSize = state_->settings.maxPacketSize;
    state_->host->maximumWaitingData = state_->settings.maxWaitingData;
    return true;
}

// Harmless when nothing runs, so the destructor and a failed Start can call it. The handler gets
// no Disconnected events for the connections closed here.
void EnetServerTransport::Stop() {
    if (state_->host) {
        // What is queued goes out first. A peer told to disconnect later waits for the
        // acknowledgement of its reliable data, which a stopping host never services, so every
        // live peer, closing ones included, is told now: clients hear of the stop at once.
        enet_host_flush(state_->host);
        for (std::size_t i = 0; i < state_->host->peerCount; ++i) {
            ENetPeer& peer = state_->host->peers[i];
            if (peer.state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(&peer, 0);
        }
        // The map points into the host's own peer array, so it is emptied before the host goes.
        // The totals also have to be taken while the host still exists.
        state_->peers.clear();
        state_->CollectTotals();
        enet_host_destroy(state_->host);
        state_->host = nullptr;
    }
    if (state_->initialised) {
        state_->initialised = false;
        ReleaseEnet();
    }
}

// Asks the socket instead of the settings, so a configured port of 0 yields the one the system
// chose. Returns 0 while not running.
uint16_t EnetServerTransport::port() const {
    if (!state_->host) return 0;
    ENetAddress bound{};
    if (enet_socket_get_address(state_->host->socket, &bound) != 0) return 0;
    return bound.port;
}

// Adds what ENet has counted since the last CollectTotals: 5000 bytes collected and 200 still in
// the host give 5200. After Stop the collected part alone remains.
uint64_t EnetServerTransport::totalSentBytes() const {
    return state_->sentBytes + (state_->host ? state_->host->totalSentData : 0);
}

uint64_t EnetServerTransport::totalReceivedBytes() const {
    return state_->receivedBytes + (state_->host ? state_->host->totalReceivedData : 0);
}

void EnetServerTransport::Poll(const TransportEventHandler& handler) {
    if (!state_->host) return;
    ENetEvent event;
    // The host is tested again each round because a handler may call Stop. A timeout of 0 returns
    // at once, and a negative result, an error, ends the loop like an empty queue.
    while (state_->host && enet_host_service(state_->host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // The id is stored on both sides before the handler runs, so the handler can
                // already Send to the new connection.
                const ConnectionId id = state_->nextId++;
                event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                state_->peers[id] = event.peer;
                handler({TransportEvent::Type::Connected, id, 0, {}});
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                // A peer the server has disconnected may still deliver packets while it closes;
                // its data is null, so the id is 0 and they are skipped.
                const auto id =
                    static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                if (id != 0 && state_->peers.count(id))
                    handler({TransportEvent::Type::Data,
                             id,
                             event.channelID,
                             {event.packet->data, event.packet->dataLength}});
                // A received packet belongs to the caller, so it is freed whether handled or
                // skipped, and only after the handler has finished with its bytes.
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const auto id =
                    static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
                event.peer->data = nullptr;
                // Erasing first means that during the handler the connection is already unknown: a
                // Send does nothing and AddressOf gives "connection N".
                if (id != 0 && state_->peers.erase(id))
                    handler({TransportEvent::Type::Disconnected, id, 0, {}});
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    state_->CollectTotals();
}

// An unknown or closed id is ignored silently. Success means only that ENet has queued the packet.
void EnetServerTransport::Send(ConnectionId connection, int channel,
                               std::span<const uint8_t> packet) {
    auto it = state_->peers.find(connection);
    if (it == state_->peers.end()) return;
    if (!SendPacket(it->second, channel, packet))
        log::Warning("ENet: send to " + AddressOf(connection) + " failed");
}

// Forgets the connection at once, while ENet closes the peer in the background. With data cleared,
// ENet's later disconnect event finds id 0, so the handler is not told of a close the server asked
// for.
void EnetServerTransport::Disconnect(ConnectionId connection) {
    auto it = state_->peers.find(connection);
    if (it == state_->peers.end()) return;
    it->second->data = nullptr;
    // Let queued packets (an error message, for example) go out first.
    enet_peer_disconnect_later(it->second, 0);
    state_->peers.erase(it);
}

void EnetServerTransport::Flush() {
    if (!state_->host) return;
    enet_host_flush(state_->host);
    state_->CollectTotals();
}

std::string EnetServerTransport::AddressOf(ConnectionId connection) const {
    auto it = state_->peers.find(connection);
    if (it == state_->peers.end()) return "connection " + std::to_string(connection);
    return FormatAddress(it->second->address);
}

// Leaves out the port, so connections from one IP address give the same text.
std::string EnetServerTransport::HostOf(ConnectionId connection) const {
    auto it = state_->peers.find(connection);
    if (it == state_->peers.end()) return AddressOf(connection);
    return HostIp(it->second->address);
}

// `peer` is set from the start of an attempt, `connected` only once ENet confirms it; Send needs
// both.
struct EnetClientTransport::State {
    std::string hostName;
    uint16_t port = kDefaultPort;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool initialised = false;
    bool connected = false;
};

EnetClientTransport::EnetClientTransport(std::string host, uint16_t port)
    : state_(std::make_unique<State>()) {
    state_->hostName = std::move(host);
    state_->port = port;
}

// The order matters: the disconnect needs the host, and the host must be gone before ENet may shut
// down.
EnetClientTransport::~EnetClientTransport() {
    Disconnect();
    if (state_->host) enet_host_destroy(state_->host);
    if (state_->initialised) ReleaseEnet();
}

// True means only that the attempt has begun; Poll later reports Connected, or Disconnected if it
// fails. Returns false while a peer exists. The host and ENet count survive a failure, so a retry
// reuses them.
bool EnetClientTransport::Connect() {
    if (state_->peer) return false;
    if (!state_->initialised) {
        if (!AcquireEnet()) return false;
        state_->initialised = true;
    }
    // The null address makes a host that accepts no incoming connections, and it has room for one
    // peer.
    if (!state_->host) state_->host = enet_host_create(nullptr, 1, channel::kCount, 0, 0);
    if (!state_->host) {
        log::Error("ENet: cannot create a client host");
        return false;
    }
    ENetAddress address{};
    address.port = state_->port;
    // This may look the name up in DNS and block the caller meanwhile.
    if (enet_address_set_host(&address, state_->hostName.c_str()) != 0) {
        log::Error("ENet: cannot resolve " + state_->hostName);
        return false;
    }
    state_->peer = enet_host_connect(state_->host, &address, channel::kCount, 0);
    if (!state_->peer) {
        log::Error("ENet: cannot connect to " + state_->hostName);
        return false;
    }
    return true;
}

void EnetClientTransport::Poll(const TransportEventHandler& handler) {
    if (!state_->host) return;
    ENetEvent event;
    while (state_->host && enet_host_service(state_->host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                state_->connected = true;
                handler({TransportEvent::Type::Connected, 0, 0, {}});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                // An earlier handler call in this loop may have disconnected; data after that is
                // freed without being reported.
                if (state_->peer)
                    handler({TransportEvent::Type::Data,
                             0,
                             event.channelID,
                             {event.packet->data, event.packet->dataLength}});
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                // The peer is cleared before the handler runs, so the handler may call Connect
                // again straight away.
                if (state_->peer == event.peer) {
                    state_->peer = nullptr;
                    state_->connected = false;
                    handler({TransportEvent::Type::Disconnected, 0, 0, {}});
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

void EnetClientTransport::Send(int channel, std::span<const uint8_t> packet) {
    if (!state_->peer || !state_->connected) return;
    if (!SendPacket(state_->peer, channel, packet)) log::Warning("ENet: send to the server failed");
}

// ENet drops packets still queued for the peer and raises no event for this, so call Flush first
// if they must go out, and expect no Disconnected from Poll.
void EnetClientTransport::Disconnect() {
    if (!state_->peer) return;
    enet_peer_disconnect_now(state_->peer, 0);
    state_->peer = nullptr;
    state_->connected = false;
    if (state_->host) enet_host_flush(state_->host);
}

void EnetClientTransport::Flush() {
    if (state_->host) enet_host_flush(state_->host);
}

}  // namespace survival
