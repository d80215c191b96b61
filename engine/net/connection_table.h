#pragma once
// The server's connections in the order of their ids, in one block: the frame walks all of
// them several times (counters, deltas, flushes, the visibility grid), and a walk of a
// node-based map follows a pointer per connection. Found by id with a binary search.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/net/network_connection.h"
#include "engine/net/transport.h"

namespace survival {

class ConnectionTable {
  public:
    using Entry = std::pair<ConnectionId, std::unique_ptr<NetworkConnection>>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using key_type = ConnectionId;

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    /// The first entry whose id is not below `id`.
    const_iterator lower_bound(ConnectionId id) const { return LowerBound(entries_, id); }
    NetworkConnection* Find(ConnectionId id) const {
        const auto it = lower_bound(id);
        return it != end() && it->first == id ? it->second.get() : nullptr;
    }
    /// Adds `connection` under `id`, or replaces the one there.
    NetworkConnection& Put(ConnectionId id, std::unique_ptr<NetworkConnection> connection) {
        const auto at = LowerBound(entries_, id);
        if (at != entries_.end() && at->first == id) {
            at->second = std::move(connection);
            return *at->second;
        }
        return *entries_.emplace(at, id, std::move(connection))->second;
    }
    void Erase(ConnectionId id) {
        const auto at = LowerBound(entries_, id);
        if (at != entries_.end() && at->first == id) entries_.erase(at);
    }

  private:
    template <class Entries>
    static auto LowerBound(Entries& entries, ConnectionId id) -> decltype(entries.begin()) {
        return std::lower_bound(entries.begin(), entries.end(), id,
                                [](const Entry& e, ConnectionId key) { return e.first < key; });
    }

    std::vector<Entry> entries_;
};

}  // namespace survival
