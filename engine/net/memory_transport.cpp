/*
 * Carries packets between a server and its clients through timed queues in memory. Each address
 * has one inbox for everything its clients send, and each link has a queue back to its client.
 * Push stamps an item with its due time, and the receiver's Poll drains what is due under the
 * network's lock, then runs the handlers with the lock released. A connection takes two trips: the
 * client's Connected item reaches the server, whose Poll opens the link and sends a Connected item
 * back. Push, Drain, Copy, Recycle and Drop take no lock themselves and rely on the caller holding
 * it.
 */
#include "engine/net/memory_transport.h"

#include "engine/core/log.h"
#include "engine/net/channels.h"

namespace survival {

namespace {
// Manual clocks add up steps in floating point; a packet due "now" must not wait a frame.
constexpr double kDueTolerance = 1e-9;
}  // namespace

void MemoryNetwork::Push(Queue& queue, Item item) {
    // Keep each queue in order even when the delay is changed while packets are in flight.
    item.deliverAt = std::max(Now() + delay, queue.last);
    queue.last = item.deliverAt;
    queue.items.push_back(std::move(item));
}

// Due times never fall within a queue, so it can stop at the first item that is not due. The
// tolerance matters when ten steps of 0.1 add up to just under 1.0 and a packet is due at 1.0.
void MemoryNetwork::Drain(Queue& queue, std::vector<Item>& due) {
    const double now = Now();
    while (!queue.items.empty() && queue.items.front().deliverAt <= now + kDueTolerance) {
        due.push_back(std::move(queue.items.front()));
        queue.items.pop_front();
    }
}

std::vector<uint8_t> MemoryNetwork::Copy(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> copy;
    if (!spare_.empty()) {
        copy = std::move(spare_.back());
        spare_.pop_back();
    }
    // assign replaces the old contents but keeps the capacity, so a reused buffer that is large
    // enough needs no allocation.
    copy.assign(bytes.begin(), bytes.end());
    return copy;
}

void MemoryNetwork::Recycle(std::vector<Item>& items) {
    // Enough for a few frames of a crowd; odd large packets are not worth keeping.
    constexpr std::size_t kMostSpare = 4096, kLargestKept = 64 * 1024;
    // Events without bytes have no capacity and are passed over. Buffers not taken, such as that
    // of a 100,000-byte packet, are freed by the clear.
    for (Item& item : items)
        if (spare_.size() < kMostSpare && item.bytes.capacity() > 0 &&
            item.bytes.capacity() <= kLargestKept)
            spare_.push_back(std::move(item.bytes));
    items.clear();
}

// The draw lies in [0, 1), so a loss of 1 drops every unreliable packet. Reliable packets return
// before the draw and do not advance the random sequence.
bool MemoryNetwork::Drop(int channel) {
    if (channel != channel::kUnreliable || loss <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(random_) < loss;
}

// Gives zeros for an unknown address or connection. Links stay in the endpoint after they close,
// so their counts can still be read.
MemoryNetwork::LinkStats MemoryNetwork::Stats(const std::string& address,
                                              ConnectionId connection) const {
    std::lock_guard lock(mutex_);
    auto it = endpoints_.find(address);
    if (it == endpoints_.end()) return {};
    auto link = it->second.links.find(connection);
    return link == it->second.links.end() ? LinkStats{} : link->second->stats;
}

void MemoryNetwork::ResetStats() {
    std::lock_guard lock(mutex_);
    for (auto& [address, endpoint] : endpoints_)
        for (auto& [id, link] : endpoint.links)
            link->stats = {};
}

// Send gathers packets in the transport without locking; Flush, Disconnect and Stop move them into
// the links under one lock. The outbox has no lock of its own, so calls on one server transport
// must not overlap.
class MemoryServerTransport final : public ServerTransport {
  public:
    MemoryServerTransport(std::shared_ptr<MemoryNetwork> network, std::string address)
        : network_(std::move(network)), address_(std::move(address)) {}
    ~MemoryServerTransport() override { Stop(); }

    bool Start() override {
        std::lock_guard lock(network_->mutex_);
        auto& endpoint = network_->endpoints_[address_];
        if (endpoint.listening) {
            log::Error("memory transport: \"" + address_ + "\" is already in use");
            return false;
        }
        endpoint.listening = true;
        // The pointer stays good because an unordered_map does not move its elements when it
        // grows, and endpoints are never erased.
        endpoint_ = &endpoint;
        started_ = true;
        return true;
    }
    void Stop() override {
        if (!started_) return;
        std::lock_guard lock(network_->mutex_);
        // Packets go into the links before the closing notice, so clients get them first.
        HandOver();
        started_ = false;
        // Walks the endpoint's links and not links_, because CloseFromServer erases from links_.
        for (auto& [id, link] : endpoint_->links)
            if (link->serverSideOpen) CloseFromServer(*link);
        endpoint_->listening = false;
        endpoint_->inbox.items.clear();
        links_.clear();
    }
    void Poll(const TransportEventHandler& handler) override {
        if (!started_) return;
        {
            std::lock_guard lock(network_->mutex_);
            // The packets handled at the last poll give their buffers back.
            network_->Recycle(due_);
            network_->Drain(endpoint_->inbox, due_);
            // The whole batch is noted before the first handler runs. If a link's data and its
            // disconnect come together, the link is already gone when the data is handled, and a
            // reply to it is dropped at hand-over.
            std::erase_if(due_, [&](MemoryNetwork::Item& item) { return !Arrive(item); });
        }
        // The lock is released here, since handlers may call Flush or Disconnect, which take it. A
        // handler must not call Poll, which would empty due_ during this loop.
        for (MemoryNetwork::Item& item : due_) {
            TransportEvent event{item.type, item.connection, item.channel, item.bytes};
            handler(event);
        }
    }
    void Send(ConnectionId connection, int channel, std::span<const uint8_t> packet) override {
        if (!started_) return;
        // Records the offset before the bytes are appended: packets of 10 and 4 bytes begin at 0
        // and 10. Offsets stay right when outBytes_ reallocates, where pointers would not.
        outbox_.push_back({connection, channel, outBytes_.size(), packet.size()});
        outBytes_.insert(outBytes_.end(), packet.begin(), packet.end());
    }
    void Flush() override {
        if (outbox_.empty()) return;
        std::lock_guard lock(network_->mutex_);
        HandOver();
    }
    // Hands over the waiting packets of all connections, not just this one. The client gets a
    // Disconnected item; the server's own handler is not called.
    void Disconnect(ConnectionId connection) override {
        std::lock_guard lock(network_->mutex_);
        // What was sent before goes first.
        HandOver();
        auto it = links_.find(connection);
        if (it != links_.end() && it->second->serverSideOpen) CloseFromServer(*it->second);
    }
    std::string AddressOf(ConnectionId connection) const override {
        return "memory:" + address_ + "#" + std::to_string(connection);
    }

  private:
    struct Outgoing {
        ConnectionId connection;
        int channel;
        std::size_t begin, size;
    };

    /// Takes note of an arrived item; false when it is for a link the server closed.
    bool Arrive(MemoryNetwork::Item& item) {
        if (item.type != TransportEvent::Type::Connected) {
            // Anything after the connection came: the link is one the server holds open.
            auto open = links_.find(item.connection);
            if (open == links_.end()) return false;
            // The client has left, so nothing is sent back, but the event still goes on to the
            // handler.
            if (item.type == TransportEvent::Type::Disconnected) {
                open->second->serverSideOpen = false;
                links_.erase(open);
            }
            return true;
        }
        auto it = endpoint_->links.find(item.connection);
        if (it == endpoint_->links.end() || it->second->closedByServer) return false;
        MemoryNetwork::Link& link = *it->second;
        link.serverSideOpen = true;
        links_[link.id] = it->second;
        // With a delay of 0.05, a client connecting at 1.0 reaches a server polling at 1.05 and
        // hears back at 1.10.
        network_->Push(link.toClient, {TransportEvent::Type::Connected, link.id, 0, {}, 0});
        return true;
    }
    /// Moves every packet sent since the last hand-over into its link (under the lock).
    void HandOver() {
        for (const Outgoing& out : outbox_) {
            auto it = links_.find(out.connection);
            // Packets for a connection that is unknown or has closed since Send are dropped here,
            // uncounted.
            if (it == links_.end() || !it->second->serverSideOpen) continue;
            MemoryNetwork::Link& link = *it->second;
            // Counted before the loss draw, so the figures show what was sent, not what arrived.
            link.stats.bytesToClient += out.size;
            ++link.stats.packetsToClient;
            if (network_->Drop(out.channel)) continue;
            const std::span<const uint8_t> bytes(outBytes_.data() + out.begin, out.size);
            network_->Push(link.toClient, {TransportEvent::Type::Data, out.connection, out.channel,
                                           network_->Copy(bytes), 0});
        }
        outbox_.clear();
        outBytes_.clear();
    }
    void CloseFromServer(MemoryNetwork::Link& link) {
        link.serverSideOpen = false;
        link.closedByServer = true;
        // The endpoint's map still shares ownership, so `link` remains valid for the push below.
        links_.erase(link.id);
        network_->Push(link.toClient, {TransportEvent::Type::Disconnected, link.id, 0, {}, 0});
    }

    std::shared_ptr<MemoryNetwork> network_;
    std::string address_;
    bool started_ = false;
    MemoryNetwork::Endpoint* endpoint_ = nullptr;
    // The links the server holds open, by connection.
    std::unordered_map<ConnectionId, std::shared_ptr<MemoryNetwork::Link>> links_;
    std::vector<MemoryNetwork::Item> due_;
    std::vector<Outgoing> outbox_;
    std::vector<uint8_t> outBytes_;
};

// Serves one connection in its life: link_ is never cleared, so a second Connect returns false
// even after a disconnect.
class MemoryClientTransport final : public ClientTransport {
  public:
    MemoryClientTransport(std::shared_ptr<MemoryNetwork> network, std::string address)
        : network_(std::move(network)), address_(std::move(address)) {}
    ~MemoryClientTransport() override { Disconnect(); }

    // Returns true even when nobody listens; that failure comes from Poll as a Disconnected event.
    bool Connect() override {
        if (link_) return false;
        std::lock_guard lock(network_->mutex_);
        auto& endpoint = network_->endpoints_[address_];
        link_ = std::make_shared<MemoryNetwork::Link>();
        link_->id = endpoint.nextId++;
        if (!endpoint.listening) {
            // Nobody listens: the attempt fails after one trip.
            link_->closedByServer = true;
            // With closedByServer set, Send and Disconnect put nothing into the inbox of an
            // address without a server.
            network_->Push(link_->toClient, {TransportEvent::Type::Disconnected, 0, 0, {}, 0});
            return true;
        }
        endpoint.links[link_->id] = link_;
        network_->Push(endpoint.inbox, {TransportEvent::Type::Connected, link_->id, 0, {}, 0});
        return true;
    }
    void Poll(const TransportEventHandler& handler) override {
        if (!link_ || !link_->clientSideOpen) return;
        auto link = link_;  // the handler may disconnect
        // Taking the vector out of the member keeps this loop's items apart from anything a
        // handler does to the transport.
        std::vector<MemoryNetwork::Item> due = std::move(due_);
        {
            std::lock_guard lock(network_->mutex_);
            network_->Recycle(due);
            network_->Drain(link->toClient, due);
        }
        for (MemoryNetwork::Item& item : due) {
            // Stops once the link is closed, by the server's notice or by a handler calling
            // Disconnect; the items left are not delivered.
            if (!link->clientSideOpen) break;
            // Closed before the handler hears of it, so a Send from that handler does nothing.
            if (item.type == TransportEvent::Type::Disconnected) link->clientSideOpen = false;
            TransportEvent event{item.type, 0, item.channel, item.bytes};
            handler(event);
        }
        // Kept for the next poll, which gives their buffers back.
        due_ = std::move(due);
    }
    void Send(int channel, std::span<const uint8_t> packet) override {
        std::lock_guard lock(network_->mutex_);
        // Packets stop counting as soon as the server closes the link, even before its notice has
        // reached this client. Others go straight into the inbox without waiting for a flush.
        if (!link_ || !link_->clientSideOpen || link_->closedByServer) return;
        link_->stats.bytesToServer += packet.size();
        ++link_->stats.packetsToServer;
        if (network_->Drop(channel)) return;
        auto& endpoint = network_->endpoints_[address_];
        network_->Push(endpoint.inbox,
                       {TransportEvent::Type::Data, link_->id, channel, network_->Copy(packet), 0});
    }
    void Disconnect() override {
        std::lock_guard lock(network_->mutex_);
        if (!link_ || !link_->clientSideOpen) return;
        link_->clientSideOpen = false;
        if (!link_->closedByServer) {
            auto& endpoint = network_->endpoints_[address_];
            // Queued behind the data already sent, so the server sees that data first.
            network_->Push(endpoint.inbox,
                           {TransportEvent::Type::Disconnected, link_->id, 0, {}, 0});
        }
    }

  private:
    std::shared_ptr<MemoryNetwork> network_;
    std::string address_;
    std::shared_ptr<MemoryNetwork::Link> link_;
    std::vector<MemoryNetwork::Item> due_;
};

// shared_from_this throws unless a shared_ptr owns the network. The transport then keeps the
// network alive, and the address is claimed only at Start.
std::unique_ptr<ServerTransport> MemoryNetwork::Listen(std::string address) {
    return std::make_unique<MemoryServerTransport>(shared_from_this(), std::move(address));
}

std::unique_ptr<ClientTransport> MemoryNetwork::Connect(std::string address) {
    return std::make_unique<MemoryClientTransport>(shared_from_this(), std::move(address));
}

}  // namespace survival
