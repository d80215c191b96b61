/*
 * Joins two server transports into one by translating connection ids. Poll turns a side's own id
 * into an outer one before the handler sees it, and calls that name a connection turn it back to
 * find the side and its id. Both sides run or neither does.
 */
#include "bench/load/split_transport.h"

namespace survival::bench {

SplitServerTransport::SplitServerTransport(std::unique_ptr<ServerTransport> udp,
                                           std::unique_ptr<ServerTransport> memory)
    : sides_{std::move(udp), std::move(memory)} {}

bool SplitServerTransport::Start() {
    if (!sides_[0]->Start()) return false;
    if (sides_[1]->Start()) return true;
    // The first side is already running here, so it is stopped before the failure is reported.
    sides_[0]->Stop();
    return false;
}

void SplitServerTransport::Stop() {
    for (auto& side : sides_)
        side->Stop();
}

void SplitServerTransport::Poll(const TransportEventHandler& handler) {
    for (std::size_t side = 0; side < sides_.size(); ++side)
        sides_[side]->Poll([&](const TransportEvent& event) {
            TransportEvent outer = event;
            // Inner id 2 becomes 3 on side 0 and 4 on side 1; Side and Inner reverse this, which
            // needs inner ids to start at 1.
            outer.connection = Outer(side, event.connection);
            received_[side] += event.data.size();
            handler(outer);
        });
}

void SplitServerTransport::Send(ConnectionId connection, int channel,
                                std::span<const uint8_t> packet) {
    const std::size_t side = Side(connection);
    sent_[side] += packet.size();
    sides_[side]->Send(Inner(connection), channel, packet);
}

void SplitServerTransport::Disconnect(ConnectionId connection) {
    sides_[Side(connection)]->Disconnect(Inner(connection));
}

void SplitServerTransport::Flush() {
    for (auto& side : sides_)
        side->Flush();
}

std::string SplitServerTransport::AddressOf(ConnectionId connection) const {
    return sides_[Side(connection)]->AddressOf(Inner(connection));
}

std::string SplitServerTransport::HostOf(ConnectionId connection) const {
    return sides_[Side(connection)]->HostOf(Inner(connection));
}

}  // namespace survival::bench
