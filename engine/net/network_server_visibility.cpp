// Who observes what: the visibility range on the grid of players, the limit of objects per
// connection, and the shares of the rebuilds each frame.

#include <algorithm>

#include "engine/core/world.h"
#include "engine/net/detail/internal_messages.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"

namespace survival {

namespace {

/// Appends the `count` keys of `map` from `cursor` on, wrapping round, and moves the cursor
/// past them.
template <class Map>
void TakeDue(const Map& map, std::size_t count, typename Map::key_type& cursor,
             std::vector<typename Map::key_type>& order) {
    order.clear();
    for (auto it = map.lower_bound(cursor); order.size() < count && !map.empty();) {
        if (it == map.end()) it = map.begin();
        order.push_back(it->first);
        ++it;
        cursor = it == map.end() ? typename Map::key_type{} : it->first;
    }
}

float DistanceSquared(const NetworkIdentity& a, const NetworkIdentity& b) {
    const Vec3 d = a.transform().position() - b.transform().position();
    return glm::dot(d, d);
}

}  // namespace

std::size_t NetworkServer::RebuildShare::Due(std::size_t size, double elapsed, double interval) {
    if (size == 0) return 0;
    credit += static_cast<double>(size) * elapsed / interval;
    const auto count = static_cast<std::size_t>(std::min(credit, static_cast<double>(size)));
    credit = std::min(credit - static_cast<double>(count), 1.0);
    return count;
}

bool NetworkServer::IsVisibleTo(const NetworkIdentity& identity,
                                const NetworkConnection& connection) const {
    if (!connection.open_ || !connection.ready_ || identity.forceHidden_) return false;
    if (identity.owner_ == &connection) return true;
    const bool seen = connection.observing_.count(const_cast<NetworkIdentity*>(&identity)) != 0;
    // A full connection takes no more; its own rebuild trades the farthest for nearer ones.
    if (!seen && maxObserved > 0 && connection.observedOthers_ >= maxObserved) return false;
    if (visibilityRange <= 0) return true;
    const NetworkIdentity* player = connection.player_;
    if (!player) return false;
    // What is seen already stays until it is clearly out of range: nothing flickers at the edge.
    const float range = seen ? LeaveRange() : visibilityRange;
    return DistanceSquared(*player, identity) <= range * range;
}

float NetworkServer::LeaveRange() const {
    return visibilityRange * Hysteresis();
}

float NetworkServer::Hysteresis() const {
    return 1 + std::max(visibilityHysteresis, 0.0f);
}

void NetworkServer::RefreshGrid() {
    const double now = networkTime();
    if (gridTime_ == now && grid_.cellSize() == LeaveRange()) return;
    gridTime_ = now;
    grid_.SetCellSize(LeaveRange());
    for (auto& [id, connection] : connections_)
        if (connection->ready_ && connection->open_ && connection->player_)
            grid_.Add(connection->player_->transform().position(), connection.get());
}

void NetworkServer::RebuildObservers(NetworkIdentity& identity) {
    if (identity.netId_ == 0 || identity.server_ != this) return;
    if (visibilityRange > 0) RefreshGrid();
    UpdateObservers(identity);
}

void NetworkServer::UpdateObservers(NetworkIdentity& identity) {
    const uint64_t stamp = ++rebuildStamp_;
    // Taken for the call and given back: a spawn from game code during it gets lists of its own.
    std::vector<NetworkConnection*> visible = std::move(visible_);
    std::vector<NetworkConnection*> stale = std::move(stale_);
    visible.clear();
    stale.clear();
    if (!identity.forceHidden_) {
        if (visibilityRange > 0) {
            near_.clear();
            grid_.Query(identity.transform().position(), LeaveRange(), near_);
            if (identity.owner_) near_.push_back(identity.owner_);
            for (NetworkConnection* connection : near_)
                if (connection->rebuildStamp_ != stamp && IsVisibleTo(identity, *connection)) {
                    connection->rebuildStamp_ = stamp;
                    visible.push_back(connection);
                }
        } else {
            for (auto& [id, connection] : connections_)
                if (IsVisibleTo(identity, *connection)) {
                    connection->rebuildStamp_ = stamp;
                    visible.push_back(connection.get());
                }
        }
    }
    for (NetworkConnection* observer : identity.observers_)
        if (observer->rebuildStamp_ != stamp) stale.push_back(observer);
    for (NetworkConnection* observer : stale)
        RemoveObserver(identity, *observer, true);
    for (NetworkConnection* connection : visible)
        if (identity.netId_ != 0) AddObserver(identity, *connection);
    visible_ = std::move(visible);
    stale_ = std::move(stale);
}

void NetworkServer::RebuildAllObservers() {
    if (visibilityRange > 0) RefreshGrid();
    std::vector<uint32_t> order = std::move(rebuildOrder_);
    uint32_t cursor = 0;
    TakeDue(spawned_, spawned_.size(), cursor, order);
    for (uint32_t netId : order)
        if (NetworkIdentity* identity = FindSpawned(netId)) UpdateObservers(*identity);
    rebuildOrder_ = std::move(order);
    if (maxObserved == 0) return;
    RefreshSpots();
    for (auto& [id, connection] : connections_)
        ObserveNearest(*connection, true);
}

void NetworkServer::RebuildSomeObservers(double elapsed) {
    // Every object (and with a limit every connection) once per interval, a share of them each
    // frame: no frame pays for them all.
    const std::size_t objects = objectShare_.Due(spawned_.size(), elapsed, observerRebuildInterval);
    if (objects > 0) {
        if (visibilityRange > 0) RefreshGrid();
        std::vector<uint32_t> order = std::move(rebuildOrder_);
        TakeDue(spawned_, objects, objectCursor_, order);
        for (uint32_t netId : order)
            if (NetworkIdentity* identity = FindSpawned(netId)) UpdateObservers(*identity);
        rebuildOrder_ = std::move(order);
    }
    if (maxObserved == 0) return;
    const std::size_t due =
        connectionShare_.Due(connections_.size(), elapsed, observerRebuildInterval);
    if (due == 0) return;
    std::vector<ConnectionId> order = std::move(connectionOrder_);
    TakeDue(connections_, due, connectionCursor_, order);
    RefreshSpots();
    for (ConnectionId id : order)
        if (NetworkConnection* connection = FindConnection(id)) ObserveNearest(*connection, true);
    connectionOrder_ = std::move(order);
}

void NetworkServer::ObserveVisible(NetworkConnection& connection) {
    if (maxObserved > 0) return ObserveNearest(connection);
    std::vector<uint32_t> order = std::move(rebuildOrder_);
    uint32_t cursor = 0;
    TakeDue(spawned_, spawned_.size(), cursor, order);
    for (uint32_t netId : order)
        if (NetworkIdentity* identity = FindSpawned(netId);
            identity && IsVisibleTo(*identity, connection))
            AddObserver(*identity, connection);
    rebuildOrder_ = std::move(order);
}

void NetworkServer::RefreshSpots() {
    for (Spot& spot : spots_)
        spot.position = spot.identity->transform().position();
}

void NetworkServer::ObserveNearest(NetworkConnection& connection, bool positionsFresh) {
    if (!connection.open_ || !connection.ready_) return;
    // Ranked by distance, where what is seen already counts as nearer by the hysteresis: an
    // object takes a seen one's place only when it is clearly nearer, so nothing flickers at
    // the limit.
    const float enter = visibilityRange * visibilityRange;
    const float leave = LeaveRange() * LeaveRange();
    const float bonus = 1 / (Hysteresis() * Hysteresis());
    const NetworkIdentity* player = connection.player_;
    if (!player && visibilityRange > 0) return;
    if (!positionsFresh && player) RefreshSpots();
    const Vec3 from = player ? player->transform().position() : Vec3(0);
    const uint64_t stamp = ++rebuildStamp_;
    std::vector<std::pair<float, NetworkIdentity*>> ranked = std::move(ranked_);
    ranked.clear();
    for (const Spot& spot : spots_) {
        // Most objects of a large world are far: the distance rules them out before anything
        // else of theirs is read.
        const Vec3 offset = spot.position - from;
        const float d = player ? glm::dot(offset, offset) : 0;
        if (visibilityRange > 0 && d > leave) continue;
        NetworkIdentity* identity = spot.identity;
        if (identity->forceHidden_ || identity->owner_ == &connection) continue;
        const bool seen = connection.observing_.count(identity) != 0;
        if (visibilityRange > 0 && !seen && d > enter) continue;
        ranked.emplace_back(seen ? d * bonus : d, identity);
    }
    if (ranked.size() > maxObserved) {
        std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(maxObserved),
                         ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        ranked.resize(maxObserved);
    }
    for (auto& [score, identity] : ranked)
        identity->observeStamp_ = stamp;
    // Out first, so that the count never passes the limit.
    std::vector<NetworkIdentity*> dropped = std::move(dropped_);
    dropped.clear();
    for (NetworkIdentity* identity : connection.observing_)
        if (identity->owner_ != &connection && identity->observeStamp_ != stamp)
            dropped.push_back(identity);
    for (NetworkIdentity* identity : dropped)
        RemoveObserver(*identity, connection, true);
    for (auto& [score, identity] : ranked)
        if (identity->netId_ != 0) AddObserver(*identity, connection);
    for (NetworkIdentity* identity : connection.owned_)
        if (identity->netId_ != 0 && IsVisibleTo(*identity, connection))
            AddObserver(*identity, connection);
    ranked_ = std::move(ranked);
    dropped_ = std::move(dropped);
}

void NetworkServer::AddObserver(NetworkIdentity& identity, NetworkConnection& connection) {
    if (connection.observing_.count(&identity)) return;
    // Observers so far get what changed before this one joins; the new one gets it all.
    FlushChanges(identity);
    identity.observers_.push_back(&connection);
    connection.observing_.insert(&identity);
    if (identity.owner_ != &connection) ++connection.observedOthers_;
    if (connection.local_)
        StartOnHostClient(identity);
    else
        SendSpawn(identity, connection);
}

void NetworkServer::RemoveObserver(NetworkIdentity& identity, NetworkConnection& connection,
                                   bool notify) {
    if (!connection.observing_.erase(&identity)) return;
    if (identity.owner_ != &connection) --connection.observedOthers_;
    std::erase(identity.observers_, &connection);
    if (notify && !connection.local_ && connection.open_) {
        NetworkWriter& w = callScratch_;
        w.Clear();
        w.WriteUInt32(identity.netId_);
        connection.SendRaw(MessageIdOf(detail::kHideMsg), w.data());
    }
}

}  // namespace survival
