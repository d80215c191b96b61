#pragma once
// What the server and client need from a transport: connections, packets on two channels,
// and events polled once per frame.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace survival {

using ConnectionId = uint32_t;

struct TransportEvent {
    enum class Type { Connected, Data, Disconnected };
    Type type = Type::Data;
    /// Server side: which connection; client side always 0.
    ConnectionId connection = 0;
    int channel = 0;
    /// Valid only during the callback.
    std::span<const uint8_t> data;
};

using TransportEventHandler = std::function<void(const TransportEvent&)>;

class ServerTransport {
  public:
    virtual ~ServerTransport() = default;
    /// Starts accepting connections; false (logged) when that is impossible.
    [[nodiscard]] virtual bool Start() = 0;
    virtual void Stop() = 0;
    /// Delivers every pending event.
    virtual void Poll(const TransportEventHandler& handler) = 0;
    virtual void Send(ConnectionId connection, int channel, std::span<const uint8_t> packet) = 0;
    /// Closes a connection; no Disconnected event follows for it.
    virtual void Disconnect(ConnectionId connection) = 0;
    /// Pushes queued packets out (end of frame).
    virtual void Flush() {}
    /// Text form of the peer's address, for log lines.
    virtual std::string AddressOf(ConnectionId connection) const = 0;
    /// The peer's host without its port: connections with one host count against one cap.
    virtual std::string HostOf(ConnectionId connection) const { return AddressOf(connection); }
};

class ClientTransport {
  public:
    virtual ~ClientTransport() = default;
    /// Starts connecting; a Connected or Disconnected event follows.
    [[nodiscard]] virtual bool Connect() = 0;
    virtual void Poll(const TransportEventHandler& handler) = 0;
    virtual void Send(int channel, std::span<const uint8_t> packet) = 0;
    /// Closes the connection; no Disconnected event follows.
    virtual void Disconnect() = 0;
    virtual void Flush() {}
};

}  // namespace survival
