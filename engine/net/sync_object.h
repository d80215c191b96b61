#pragma once
// The pieces a networked component's replicated state is made of: fields (SyncVar) and
// collections (SyncList, SyncDictionary). Each registers with its component when constructed,
// so declaration order is dirty-bit order.

#include <cstdint>

#include "engine/net/network_reader.h"
#include "engine/net/network_writer.h"

namespace survival {

class NetworkComponent;

/// One replicated field.
class SyncVarBase {
  public:
    SyncVarBase(const SyncVarBase&) = delete;
    SyncVarBase& operator=(const SyncVarBase&) = delete;
    virtual ~SyncVarBase() = default;
    virtual void Write(NetworkWriter& writer) const = 0;
    /// Reads a new value; raises the change hook when it differs.
    virtual void Read(NetworkReader& reader) = 0;
    /// The field's dirty bit (its declaration index in the component).
    int bit() const { return bit_; }

  protected:
    explicit SyncVarBase(NetworkComponent& owner);
    /// Marks the field changed when the owner is spawned on a server.
    void MarkDirty();
    /// True where a change made here raises hooks at once (the server of a host).
    bool RaisesHooksHere() const;

    NetworkComponent& owner_;
    int bit_;
};

/// One replicated collection: full state plus per-operation changes.
class SyncObject {
  public:
    SyncObject(const SyncObject&) = delete;
    SyncObject& operator=(const SyncObject&) = delete;
    virtual ~SyncObject() = default;
    virtual void WriteFull(NetworkWriter& writer) const = 0;
    virtual void ReadFull(NetworkReader& reader) = 0;
    /// The operations recorded since the last ClearChanges, in order.
    virtual void WriteChanges(NetworkWriter& writer) const = 0;
    /// Applies received operations in order, raising the change callbacks.
    virtual void ReadChanges(NetworkReader& reader) = 0;
    virtual void ClearChanges() = 0;
    int index() const { return index_; }

  protected:
    explicit SyncObject(NetworkComponent& owner);
    /// True when operations must be recorded for observers (owner spawned on a server).
    bool Recording() const;
    void MarkDirty();
    bool RaisesHooksHere() const;

    NetworkComponent& owner_;
    int index_;
};

}  // namespace survival
