#pragma once
// One server transport made of two: the load test's UDP bots come through the first (ENet),
// the bots it runs in its own process through the second (the in-memory network). Connection
// ids interleave: odd ones are the first transport's, even ones the second's. It counts the
// bytes each side carries, without a transport's own headers.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/net/transport.h"

namespace survival::bench {

class SplitServerTransport final : public ServerTransport {
  public:
    SplitServerTransport(std::unique_ptr<ServerTransport> udp,
                         std::unique_ptr<ServerTransport> memory);

    bool Start() override;
    void Stop() override;
    void Poll(const TransportEventHandler& handler) override;
    void Send(ConnectionId connection, int channel, std::span<const uint8_t> packet) override;
    void Disconnect(ConnectionId connection) override;
    void Flush() override;
    std::string AddressOf(ConnectionId connection) const override;
    std::string HostOf(ConnectionId connection) const override;

    ServerTransport& udp() const { return *sides_[0]; }
    /// Payload bytes sent to and received from the in-memory side's connections.
    uint64_t memorySentBytes() const { return sent_[1]; }
    uint64_t memoryReceivedBytes() const { return received_[1]; }

  private:
    static std::size_t Side(ConnectionId connection) { return (connection + 1) % 2; }
    static ConnectionId Inner(ConnectionId connection) { return (connection + 1) / 2; }
    static ConnectionId Outer(std::size_t side, ConnectionId inner) {
        return static_cast<ConnectionId>(inner * 2 - (side == 0 ? 1 : 0));
    }

    std::array<std::unique_ptr<ServerTransport>, 2> sides_;
    std::array<uint64_t, 2> sent_{};
    std::array<uint64_t, 2> received_{};
};

}  // namespace survival::bench
