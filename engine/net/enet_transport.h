#pragma once
// The UDP transport: ENet over IPv4 with two channels (0 reliable-ordered, 1 unreliable) and
// connect data 0.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/net/transport.h"

namespace survival {

inline constexpr uint16_t kDefaultPort = 7777;

/// "HOST" or "HOST:PORT" as a host and port (kDefaultPort when none is given); nullopt for
/// an empty host or a port outside 1..65535.
std::optional<std::pair<std::string, uint16_t>> ParseServerAddress(const std::string& address);

struct EnetServerSettings {
    /// Address to bind; "0.0.0.0" listens on every interface.
    std::string bindAddress = "0.0.0.0";
    /// 0 lets the system choose a free port (read it back with port()).
    uint16_t port = kDefaultPort;
    std::size_t maxConnections = 1024;
    /// Largest packet either way. ENet applies it to what the server sends as well, and the
    /// spawn of a crowded world to a newcomer is one large packet; a client's own are small.
    std::size_t maxPacketSize = 4 * 1024 * 1024;
    /// Most bytes of one client's packets waiting to be received; beyond it ENet drops them.
    std::size_t maxWaitingData = 256 * 1024;
};

class EnetServerTransport final : public ServerTransport {
  public:
    explicit EnetServerTransport(EnetServerSettings settings = {});
    ~EnetServerTransport() override;

    bool Start() override;
    void Stop() override;
    void Poll(const TransportEventHandler& handler) override;
    void Send(ConnectionId connection, int channel, std::span<const uint8_t> packet) override;
    void Disconnect(ConnectionId connection) override;
    void Flush() override;
    std::string AddressOf(ConnectionId connection) const override;
    std::string HostOf(ConnectionId connection) const override;

    /// The port actually bound (after Start).
    uint16_t port() const;
    /// Bytes ENet put on the wire since Start, its own headers included (UDP/IP excluded).
    uint64_t totalSentBytes() const;
    /// Bytes ENet took off the wire since Start, counted like totalSentBytes.
    uint64_t totalReceivedBytes() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

class EnetClientTransport final : public ClientTransport {
  public:
    /// `host` is a name or dotted IPv4 address.
    EnetClientTransport(std::string host, uint16_t port = kDefaultPort);
    ~EnetClientTransport() override;

    bool Connect() override;
    void Poll(const TransportEventHandler& handler) override;
    void Send(int channel, std::span<const uint8_t> packet) override;
    void Disconnect() override;
    void Flush() override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace survival
