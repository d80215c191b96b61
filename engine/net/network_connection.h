#pragma once
// One connection as the server sees a client, or as a client sees its server. Messages sent
// on it are batched per channel and go out at the end of the frame.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>

#include "engine/core/prefetch.h"
#include "engine/net/channels.h"
#include "engine/net/detail/internal_messages.h"
#include "engine/net/network_message.h"
#include "engine/net/transport.h"

namespace survival {

class NetworkIdentity;

class NetworkConnection {
  public:
    /// Where the bytes of a finished packet go, and how the connection is closed.
    struct Link {
        std::function<void(int channel, std::span<const uint8_t> packet)> send;
        std::function<void()> close;
    };

    NetworkConnection(ConnectionId id, std::string address, Link link, bool local = false)
        : id_(id), address_(std::move(address)), link_(std::move(link)), local_(local) {}
    NetworkConnection(const NetworkConnection&) = delete;
    NetworkConnection& operator=(const NetworkConnection&) = delete;

    ConnectionId id() const { return id_; }
    /// Text form of the peer, for log lines.
    const std::string& address() const { return address_; }
    /// "connection 3 (127.0.0.1:5000)".
    std::string Describe() const {
        return "connection " + std::to_string(id_) + " (" + address_ + ")";
    }
    /// The host's own client, inside the same world as the server.
    bool isLocal() const { return local_; }
    bool isOpen() const { return open_; }
    bool isAuthenticated() const { return authenticated_; }
    /// Ready connections observe spawned objects.
    bool isReady() const { return ready_; }

    /// Queues a message for the end of the frame.
    template <NetworkMessage T>
    void Send(const T& message, int channel = channel::kReliable) {
        if (!open_ || channel < 0 || channel >= channel::kCount) return;
        CloseCallBatch(channel);
        outgoing_[static_cast<std::size_t>(channel)].Append(message);
    }
    /// Queues a message whose payload is already written.
    void SendRaw(uint16_t id, std::span<const uint8_t> payload, int channel = channel::kReliable) {
        if (!open_ || channel < 0 || channel >= channel::kCount) return;
        CloseCallBatch(channel);
        outgoing_[static_cast<std::size_t>(channel)].Append(id, payload);
    }
    /// Queues an observer call. Calls that follow each other on a channel travel as one
    /// ObserverCallsMsg; any other message on that channel closes the batch, so the order of
    /// everything sent stays as it was called.
    void SendObserverCall(uint32_t netId, uint8_t component, uint16_t callId,
                          std::span<const uint8_t> args, int channel = channel::kReliable) {
        if (!open_ || channel < 0 || channel >= channel::kCount) return;
        CallBatch& batch = calls_[static_cast<std::size_t>(channel)];
        const bool sameCall =
            !batch.calls.empty() && batch.component == component && batch.callId == callId;
        // The head goes together in one append: a crowd's moves make many small calls.
        uint8_t head[2 * NetworkWriter::kMaxVarUIntBytes + 3];
        std::size_t size = NetworkWriter::EncodeVarUInt(
            static_cast<uint64_t>(netId) << 1 | (sameCall ? 1 : 0), head);
        if (!sameCall) {
            head[size++] = component;
            head[size++] = static_cast<uint8_t>(callId);
            head[size++] = static_cast<uint8_t>(callId >> 8);
            batch.component = component;
            batch.callId = callId;
        }
        size += NetworkWriter::EncodeVarUInt(args.size(), head + size);
        batch.calls.WriteBytes({head, size});
        batch.calls.WriteBytes(args);
    }
    /// Asks for the memory SendObserverCall on `channel` reads first.
    void PrefetchCalls(int channel) const {
        Prefetch(&open_);
        if (channel >= 0 && channel < channel::kCount)
            Prefetch(&calls_[static_cast<std::size_t>(channel)], sizeof(CallBatch));
    }
    /// Closes the connection (queued messages still go out first where the transport can).
    void Disconnect() {
        if (open_ && link_.close) link_.close();
    }

    /// Server: the connection's player object, if any.
    NetworkIdentity* playerObject() const { return player_; }
    /// Server: every spawned object this connection owns.
    const std::unordered_set<NetworkIdentity*>& ownedObjects() const { return owned_; }
    /// Server: every spawned object this connection observes.
    const std::unordered_set<NetworkIdentity*>& observing() const { return observing_; }
    /// Free slot for the authenticator and the game (an account name, for example).
    std::any authenticationData;

  private:
    friend class NetworkServer;
    friend class NetworkClient;

    /// Sends every queued packet through the link.
    void Flush() {
        for (int c = 0; c < channel::kCount; ++c) {
            CloseCallBatch(c);
            auto& packet = outgoing_[static_cast<std::size_t>(c)];
            if (packet.empty()) continue;
            if (open_ && link_.send) link_.send(c, packet.data());
            packet.Clear();
        }
    }

    void CloseCallBatch(int channel) {
        CallBatch& batch = calls_[static_cast<std::size_t>(channel)];
        if (batch.calls.empty()) return;
        outgoing_[static_cast<std::size_t>(channel)].Append(MessageIdOf(detail::kObserverCallsMsg),
                                                            batch.calls.data());
        batch.calls.Clear();
    }

    /// The observer calls queued since the channel's last other message.
    struct CallBatch {
        NetworkWriter calls;
        uint8_t component = 0;
        uint16_t callId = 0;
    };

    ConnectionId id_;
    std::string address_;
    Link link_;
    bool local_;
    bool open_ = true;
    bool authenticated_ = false;
    bool ready_ = false;
    // Server: the host it came from, when it came (network time), and what it sent this frame.
    std::string host_;
    double connectedAt_ = 0;
    std::size_t frameMessages_ = 0;
    std::size_t frameBytes_ = 0;
    /// The server's frame those two count; they start again at a later frame's first packet.
    uint64_t countedFrame_ = 0;
    bool unknownMessageLogged_ = false;
    std::array<PacketBuilder, channel::kCount> outgoing_;
    std::array<CallBatch, channel::kCount> calls_;
    NetworkIdentity* player_ = nullptr;
    std::unordered_set<NetworkIdentity*> owned_;
    std::unordered_set<NetworkIdentity*> observing_;
    // This frame's batched state deltas (server side).
    NetworkWriter state_;
    uint32_t lastStateNetId_ = 0;
    uint64_t rebuildStamp_ = 0;
    // The observed objects it does not own (what the server's limit counts).
    std::size_t observedOthers_ = 0;
};

}  // namespace survival
