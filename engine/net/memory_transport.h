#pragma once
// An in-memory transport: a server and its clients in one process, with settable delay and
// loss. Used by tests, benchmarks and anything that wants a network without sockets.
//
//   auto network = std::make_shared<MemoryNetwork>(clock);
//   server.Start(network->Listen("server"));
//   client.Connect(network->Connect("server"));
//
// The reliable channel never loses or reorders packets; `loss` applies to the unreliable
// channel only. Delay is measured on the network's clock; without a clock packets arrive at
// the receiver's next poll. Its transports may be used from different threads (a load test's
// server and its bots); events are delivered outside the network's lock. A server's packets
// wait in its transport until Flush, which hands them over under one lock.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/time.h"
#include "engine/net/transport.h"

namespace survival {

class MemoryNetwork : public std::enable_shared_from_this<MemoryNetwork> {
  public:
    explicit MemoryNetwork(std::shared_ptr<const Clock> clock = nullptr)
        : clock_(std::move(clock)) {}

    /// Seconds each packet and connection event takes, each way.
    double delay = 0;
    /// Fraction (0..1) of unreliable packets that are dropped.
    double loss = 0;
    void Seed(uint32_t seed) { random_.seed(seed); }

    /// A server transport that accepts connections made to `address`.
    std::unique_ptr<ServerTransport> Listen(std::string address);
    /// A client transport that connects to `address`.
    std::unique_ptr<ClientTransport> Connect(std::string address);

    /// Bytes and packets the server at `address` sent to one connection, since its start.
    struct LinkStats {
        uint64_t bytesToClient = 0, packetsToClient = 0;
        uint64_t bytesToServer = 0, packetsToServer = 0;
    };
    LinkStats Stats(const std::string& address, ConnectionId connection) const;
    /// Clears every counter.
    void ResetStats();

  private:
    friend class MemoryServerTransport;
    friend class MemoryClientTransport;

    struct Item {
        TransportEvent::Type type;
        ConnectionId connection;
        int channel;
        std::vector<uint8_t> bytes;
        double deliverAt;
    };
    struct Queue {
        std::deque<Item> items;
        double last = 0;
    };
    struct Link {
        ConnectionId id = 0;
        Queue toClient;
        bool serverSideOpen = false;  // the server knows the connection
        bool clientSideOpen = true;   // the client still holds it
        bool closedByServer = false;
        LinkStats stats;
    };
    struct Endpoint {
        bool listening = false;
        Queue inbox;
        ConnectionId nextId = 1;
        std::map<ConnectionId, std::shared_ptr<Link>> links;
    };

    double Now() const { return clock_ ? clock_->Now() : 0; }
    void Push(Queue& queue, Item item);
    /// Pops every item due now into `due` (in order).
    void Drain(Queue& queue, std::vector<Item>& due);
    bool Drop(int channel);
    /// A byte buffer holding `bytes`, reused from delivered packets where one is spare.
    std::vector<uint8_t> Copy(std::span<const uint8_t> bytes);
    /// Keeps the buffers of delivered packets for later copies.
    void Recycle(std::vector<Item>& items);

    std::shared_ptr<const Clock> clock_;
    mutable std::mutex mutex_;
    std::mt19937 random_{12345};
    std::unordered_map<std::string, Endpoint> endpoints_;
    std::vector<std::vector<uint8_t>> spare_;
};

}  // namespace survival
