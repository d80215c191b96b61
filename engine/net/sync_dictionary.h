/*
 * Holds a sorted map and a log of the operations made on it since the last ClearChanges. Set,
 * Remove and Clear change the map first, then go through Record, which logs the operation and
 * raises onChange where each applies. WriteChanges sends the log and ReadChanges replays it, while
 * WriteFull and ReadFull carry the whole map. Replay relies on the receiver holding the contents
 * the log started from.
 */
#pragma once
// A replicated dictionary: the server's operations are sent to observers and replayed there
// in order, each raising onChange(operation, key, old value, new value).
//
// Wire: full state = uint32 count, then key and value per entry in key order. Changes =
// uint32 count of operations, then per operation a byte (SyncDictionaryOp) and:
// Add key, value | Set key, value | Remove key | Clear nothing.

#include <cstdint>
#include <map>
#include <optional>

#include "engine/core/event.h"
#include "engine/net/network_codec.h"
#include "engine/net/sync_object.h"

namespace survival {

enum class SyncDictionaryOp : uint8_t { Add = 0, Set = 1, Remove = 2, Clear = 3 };

// K must be ordered, and both K and V need a default constructor, since K{} and V{} fill the slots
// an operation doesn't use.
template <class K, class V>
class SyncDictionary final : public SyncObject {
  public:
    explicit SyncDictionary(NetworkComponent& owner) : SyncObject(owner) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool Contains(const K& key) const { return items_.count(key) != 0; }
    /// The value stored under `key`, if any.
    std::optional<V> Find(const K& key) const {
        auto it = items_.find(key);
        return it == items_.end() ? std::nullopt : std::optional<V>(it->second);
    }
    // Read-only, so that changes go through Set, Remove or Clear and get recorded.
    const std::map<K, V>& items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    /// Adds or replaces the value under `key`.
    void Set(const K& key, const V& value) {
        auto it = items_.find(key);
        if (it == items_.end()) {
            items_.emplace(key, value);
            Record(SyncDictionaryOp::Add, key, V{}, value);
        } else {
            // No comparison is made: setting an equal value is still recorded and raised as a Set.
            V old = std::exchange(it->second, value);
            Record(SyncDictionaryOp::Set, key, old, value);
        }
    }
    bool Remove(const K& key) {
        auto it = items_.find(key);
        if (it == items_.end()) return false;
        // Copied before the erase destroys it, because the event needs the old value.
        V old = it->second;
        items_.erase(it);
        Record(SyncDictionaryOp::Remove, key, old, V{});
        return true;
    }
    // Unlike Remove of an absent key, this records an operation even when the dictionary is
    // already empty.
    void Clear() {
        items_.clear();
        Record(SyncDictionaryOp::Clear, K{}, V{}, V{});
    }

    /// (operation, key, old value, new value) after each applied operation.
    Event<SyncDictionaryOp, const K&, const V&, const V&> onChange;

    void WriteFull(NetworkWriter& w) const override {
        w.WriteUInt32(static_cast<uint32_t>(items_.size()));
        for (const auto& [key, value] : items_) {
            w.Write(key);
            w.Write(value);
        }
    }
    // Replaces the contents without raising onChange. Entries are read into a local map first, so
    // a message that throws midway leaves items_ as it was.
    void ReadFull(NetworkReader& r) override {
        const uint32_t count = r.ReadUInt32();
        // If a key and a value take at least 4 bytes each, 80 remaining bytes allow a count of 10
        // and reject 11.
        if (count > r.remaining() / (NetworkMinBytes<K>() + NetworkMinBytes<V>()))
            throw InvalidMessage("dictionary count larger than the message");
        std::map<K, V> items;
        for (uint32_t i = 0; i < count; ++i) {
            K key = r.Read<K>();
            items[key] = r.Read<V>();
        }
        items_ = std::move(items);
    }
    // Sends every logged step, not just the result: a new key set to 1 and then to 2 goes out as
    // Add 1, Set 2.
    void WriteChanges(NetworkWriter& w) const override {
        w.WriteUInt32(static_cast<uint32_t>(changes_.size()));
        for (const auto& change : changes_) {
            w.WriteByte(static_cast<uint8_t>(change.op));
            // No lengths are written per operation, so ReadChanges must read exactly the fields
            // chosen here.
            if (change.op != SyncDictionaryOp::Clear) w.Write(change.key);
            if (change.op == SyncDictionaryOp::Add || change.op == SyncDictionaryOp::Set)
                w.Write(change.value);
        }
    }
    // Applies operations as they are read and doesn't log them. If a later one throws, the earlier
    // ones stay applied and their events have been raised.
    void ReadChanges(NetworkReader& r) override {
        const uint32_t count = r.ReadUInt32();
        // Each operation takes at least its operation byte, and Clear takes only that.
        if (count > r.remaining()) throw InvalidMessage("more dictionary changes than bytes");
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t op = r.ReadByte();
            switch (static_cast<SyncDictionaryOp>(op)) {
                // Whether the key exists decides between insert and replace, not the operation
                // received; the event still reports the received one, with V{} as the old value
                // for a new key.
                case SyncDictionaryOp::Add:
                case SyncDictionaryOp::Set: {
                    K key = r.Read<K>();
                    V value = r.Read<V>();
                    auto it = items_.find(key);
                    V old{};
                    if (it == items_.end())
                        items_.emplace(key, value);
                    else
                        old = std::exchange(it->second, value);
                    onChange.Invoke(static_cast<SyncDictionaryOp>(op), key, old, value);
                    break;
                }
                case SyncDictionaryOp::Remove: {
                    K key = r.Read<K>();
                    auto it = items_.find(key);
                    if (it == items_.end())
                        throw InvalidMessage("dictionary remove of a missing key");
                    V old = it->second;
                    items_.erase(it);
                    onChange.Invoke(SyncDictionaryOp::Remove, key, old, V{});
                    break;
                }
                case SyncDictionaryOp::Clear:
                    items_.clear();
                    onChange.Invoke(SyncDictionaryOp::Clear, K{}, V{}, V{});
                    break;
                default:
                    throw InvalidMessage("unknown dictionary operation " + std::to_string(op));
            }
        }
    }
    void ClearChanges() override { changes_.clear(); }

  private:
    // The old value isn't kept, as it isn't sent: the receiver takes it from its own map.
    struct Change {
        SyncDictionaryOp op;
        K key;
        V value;
    };
    // Runs after items_ has changed, so listeners see the new contents. The event comes last, so a
    // change made by a listener is logged after this one.
    void Record(SyncDictionaryOp op, const K& key, const V& old, const V& value) {
        if (Recording()) {
            changes_.push_back({op, key, value});
            MarkDirty();
        }
        if (RaisesHooksHere()) onChange.Invoke(op, key, old, value);
    }

    // The sorted order is what makes WriteFull write entries in key order.
    std::map<K, V> items_;
    std::vector<Change> changes_;
};

}  // namespace survival
