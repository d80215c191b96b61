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

void MemoryNetwork::Drain(Queue& queue, std::vector<Item>& due) {
    const double now = Now();
    while (!queue.items.empty() && queue.items.front().deliverAt <= now + kDueTolerance) {
        due.push_back(std::move(queue.items.front()));
        queue.items.pop_front();
    }
}

bool MemoryNetwork::Drop(int channel) {
    if (channel != channel::kUnreliable || loss <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(random_) < loss;
}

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
        started_ = true;
        return true;
    }
    void Stop() override {
        if (!started_) return;
        std::lock_guard lock(network_->mutex_);
        started_ = false;
        auto& endpoint = network_->endpoints_[address_];
        for (auto& [id, link] : endpoint.links)
            if (link->serverSideOpen) CloseFromServer(*link);
        endpoint.listening = false;
        endpoint.inbox.items.clear();
    }
    void Poll(const TransportEventHandler& handler) override {
        if (!started_) return;
        due_.clear();
        {
            std::lock_guard lock(network_->mutex_);
            auto& endpoint = network_->endpoints_[address_];
            std::vector<MemoryNetwork::Item> arrived;
            network_->Drain(endpoint.inbox, arrived);
            for (MemoryNetwork::Item& item : arrived) {
                auto it = endpoint.links.find(item.connection);
                if (it == endpoint.links.end() || it->second->closedByServer) continue;
                MemoryNetwork::Link& link = *it->second;
                if (item.type == TransportEvent::Type::Connected) {
                    link.serverSideOpen = true;
                    network_->Push(link.toClient,
                                   {TransportEvent::Type::Connected, link.id, 0, {}, 0});
                } else if (item.type == TransportEvent::Type::Disconnected) {
                    link.serverSideOpen = false;
                }
                due_.push_back(std::move(item));
            }
        }
        for (MemoryNetwork::Item& item : due_) {
            TransportEvent event{item.type, item.connection, item.channel, item.bytes};
            handler(event);
        }
        due_.clear();
    }
    void Send(ConnectionId connection, int channel, std::span<const uint8_t> packet) override {
        std::lock_guard lock(network_->mutex_);
        auto& endpoint = network_->endpoints_[address_];
        auto it = endpoint.links.find(connection);
        if (it == endpoint.links.end() || !it->second->serverSideOpen) return;
        MemoryNetwork::Link& link = *it->second;
        link.stats.bytesToClient += packet.size();
        ++link.stats.packetsToClient;
        if (network_->Drop(channel)) return;
        network_->Push(link.toClient, {TransportEvent::Type::Data, connection, channel,
                                       std::vector<uint8_t>(packet.begin(), packet.end()), 0});
    }
    void Disconnect(ConnectionId connection) override {
        std::lock_guard lock(network_->mutex_);
        auto& endpoint = network_->endpoints_[address_];
        auto it = endpoint.links.find(connection);
        if (it != endpoint.links.end() && it->second->serverSideOpen) CloseFromServer(*it->second);
    }
    std::string AddressOf(ConnectionId connection) const override {
        return "memory:" + address_ + "#" + std::to_string(connection);
    }

  private:
    void CloseFromServer(MemoryNetwork::Link& link) {
        link.serverSideOpen = false;
        link.closedByServer = true;
        network_->Push(link.toClient, {TransportEvent::Type::Disconnected, link.id, 0, {}, 0});
    }

    std::shared_ptr<MemoryNetwork> network_;
    std::string address_;
    bool started_ = false;
    std::vector<MemoryNetwork::Item> due_;
};

class MemoryClientTransport final : public ClientTransport {
  public:
    MemoryClientTransport(std::shared_ptr<MemoryNetwork> network, std::string address)
        : network_(std::move(network)), address_(std::move(address)) {}
    ~MemoryClientTransport() override { Disconnect(); }

    bool Connect() override {
        if (link_) return false;
        std::lock_guard lock(network_->mutex_);
        auto& endpoint = network_->endpoints_[address_];
        link_ = std::make_shared<MemoryNetwork::Link>();
        link_->id = endpoint.nextId++;
        if (!endpoint.listening) {
            // Nobody listens: the attempt fails after one trip.
            link_->closedByServer = true;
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
        std::vector<MemoryNetwork::Item> due;
        {
            std::lock_guard lock(network_->mutex_);
            network_->Drain(link->toClient, due);
        }
        for (MemoryNetwork::Item& item : due) {
            if (!link->clientSideOpen) return;
            if (item.type == TransportEvent::Type::Disconnected) link->clientSideOpen = false;
            TransportEvent event{item.type, 0, item.channel, item.bytes};
            handler(event);
        }
    }
    void Send(int channel, std::span<const uint8_t> packet) override {
        std::lock_guard lock(network_->mutex_);
        if (!link_ || !link_->clientSideOpen || link_->closedByServer) return;
        link_->stats.bytesToServer += packet.size();
        ++link_->stats.packetsToServer;
        if (network_->Drop(channel)) return;
        auto& endpoint = network_->endpoints_[address_];
        network_->Push(endpoint.inbox, {TransportEvent::Type::Data, link_->id, channel,
                                        std::vector<uint8_t>(packet.begin(), packet.end()), 0});
    }
    void Disconnect() override {
        std::lock_guard lock(network_->mutex_);
        if (!link_ || !link_->clientSideOpen) return;
        link_->clientSideOpen = false;
        if (!link_->closedByServer) {
            auto& endpoint = network_->endpoints_[address_];
            network_->Push(endpoint.inbox,
                           {TransportEvent::Type::Disconnected, link_->id, 0, {}, 0});
        }
    }

  private:
    std::shared_ptr<MemoryNetwork> network_;
    std::string address_;
    std::shared_ptr<MemoryNetwork::Link> link_;
};

std::unique_ptr<ServerTransport> MemoryNetwork::Listen(std::string address) {
    return std::make_unique<MemoryServerTransport>(shared_from_this(), std::move(address));
}

std::unique_ptr<ClientTransport> MemoryNetwork::Connect(std::string address) {
    return std::make_unique<MemoryClientTransport>(shared_from_this(), std::move(address));
}

}  // namespace survival
