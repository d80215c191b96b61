#pragma once
// A replicated list: the server's operations are sent to observers and replayed there in
// order, each raising onChange(operation, index, old item, new item).
//
// Wire: full state = uint32 count, then the items. Changes = uint32 count of operations,
// then per operation a byte (SyncListOp) and: Add item | Insert uint32 index, item |
// Set uint32 index, item | RemoveAt uint32 index | Clear nothing.

#include <cstdint>
#include <vector>

#include "engine/core/event.h"
#include "engine/net/network_codec.h"
#include "engine/net/sync_object.h"

namespace survival {

enum class SyncListOp : uint8_t { Add = 0, Insert = 1, Set = 2, RemoveAt = 3, Clear = 4 };

template <class T>
class SyncList final : public SyncObject {
  public:
    explicit SyncList(NetworkComponent& owner) : SyncObject(owner) {}

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    /// Items are read by value; write with Set so that the change replicates.
    const T& operator[](std::size_t index) const { return items_[index]; }
    const std::vector<T>& items() const { return items_; }
    /// Rises with every change of the items, here or received, so a reader can tell whether
    /// what it derived from them still holds.
    uint64_t version() const { return version_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void Add(const T& item) {
        items_.push_back(item);
        Record(SyncListOp::Add, items_.size() - 1, T{}, item);
    }
    void Insert(std::size_t index, const T& item) {
        if (index > items_.size()) return;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
        Record(SyncListOp::Insert, index, T{}, item);
    }
    void Set(std::size_t index, const T& item) {
        if (index >= items_.size()) return;
        T old = items_[index];
        items_[index] = item;
        Record(SyncListOp::Set, index, old, item);
    }
    void RemoveAt(std::size_t index) {
        if (index >= items_.size()) return;
        T old = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        Record(SyncListOp::RemoveAt, index, old, T{});
    }
    void Clear() {
        items_.clear();
        Record(SyncListOp::Clear, 0, T{}, T{});
    }

    /// (operation, index, old item, new item) after each applied operation.
    Event<SyncListOp, std::size_t, const T&, const T&> onChange;

    void WriteFull(NetworkWriter& w) const override {
        w.WriteUInt32(static_cast<uint32_t>(items_.size()));
        for (const auto& item : items_)
            w.Write(item);
    }
    void ReadFull(NetworkReader& r) override {
        const uint32_t count = r.ReadUInt32();
        if (count > r.remaining() / NetworkMinBytes<T>())
            throw InvalidMessage("list count larger than the message");
        std::vector<T> items;
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            items.push_back(r.Read<T>());
        items_ = std::move(items);
        ++version_;
    }
    void WriteChanges(NetworkWriter& w) const override {
        w.WriteUInt32(static_cast<uint32_t>(changes_.size()));
        for (const auto& change : changes_) {
            w.WriteByte(static_cast<uint8_t>(change.op));
            if (change.op != SyncListOp::Add && change.op != SyncListOp::Clear)
                w.WriteUInt32(static_cast<uint32_t>(change.index));
            if (change.op == SyncListOp::Add || change.op == SyncListOp::Insert ||
                change.op == SyncListOp::Set)
                w.Write(change.item);
        }
    }
    void ReadChanges(NetworkReader& r) override {
        const uint32_t count = r.ReadUInt32();
        if (count > r.remaining()) throw InvalidMessage("more list changes than bytes");
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t op = r.ReadByte();
            // Bumped before the operation: one that throws half-way may have changed the list.
            ++version_;
            switch (static_cast<SyncListOp>(op)) {
                case SyncListOp::Add: {
                    T item = r.Read<T>();
                    items_.push_back(item);
                    onChange.Invoke(SyncListOp::Add, items_.size() - 1, T{}, item);
                    break;
                }
                case SyncListOp::Insert: {
                    const uint32_t index = r.ReadUInt32();
                    T item = r.Read<T>();
                    if (index > items_.size()) throw InvalidMessage("list insert out of range");
                    items_.insert(items_.begin() + index, item);
                    onChange.Invoke(SyncListOp::Insert, index, T{}, item);
                    break;
                }
                case SyncListOp::Set: {
                    const uint32_t index = r.ReadUInt32();
                    T item = r.Read<T>();
                    if (index >= items_.size()) throw InvalidMessage("list set out of range");
                    T old = std::exchange(items_[index], item);
                    onChange.Invoke(SyncListOp::Set, index, old, item);
                    break;
                }
                case SyncListOp::RemoveAt: {
                    const uint32_t index = r.ReadUInt32();
                    if (index >= items_.size()) throw InvalidMessage("list remove out of range");
                    T old = items_[index];
                    items_.erase(items_.begin() + index);
                    onChange.Invoke(SyncListOp::RemoveAt, index, old, T{});
                    break;
                }
                case SyncListOp::Clear:
                    items_.clear();
                    onChange.Invoke(SyncListOp::Clear, 0, T{}, T{});
                    break;
                default:
                    throw InvalidMessage("unknown list operation " + std::to_string(op));
            }
        }
    }
    void ClearChanges() override { changes_.clear(); }

  private:
    struct Change {
        SyncListOp op;
        std::size_t index;
        T item;
    };
    void Record(SyncListOp op, std::size_t index, const T& old, const T& item) {
        ++version_;
        if (Recording()) {
            changes_.push_back({op, index, item});
            MarkDirty();
        }
        if (RaisesHooksHere()) onChange.Invoke(op, index, old, item);
    }

    std::vector<T> items_;
    std::vector<Change> changes_;
    uint64_t version_ = 0;
};

}  // namespace survival
