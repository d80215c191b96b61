#pragma once
// A replicated field: a server-owned value sent to observers when it changes.
//
//   SyncVar<int32_t> selection{*this};          // dirty bit = declaration order
//   selection = 3;                              // server: marks it dirty
//   selection.onChanged.AddListener(lifetime(), [](int32_t old, int32_t now) { ... });
// Writes on a client change only the local copy; the next update from the server replaces it.

#include <concepts>
#include <utility>

#include "engine/core/event.h"
#include "engine/net/network_codec.h"
#include "engine/net/sync_object.h"

namespace survival {

template <class T>
class SyncVar final : public SyncVarBase {
  public:
    explicit SyncVar(NetworkComponent& owner, T initial = T{})
        : SyncVarBase(owner), value_(std::move(initial)) {}

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    const T* operator->() const { return &value_; }

    SyncVar& operator=(const T& value) {
        Set(value);
        return *this;
    }
    /// Stores the value; on a server a different value is sent to observers.
    void Set(const T& value) {
        if constexpr (std::equality_comparable<T>) {
            if (value_ == value) return;
        }
        T old = std::exchange(value_, value);
        MarkDirty();
        if (RaisesHooksHere()) onChanged.Invoke(old, value_);
    }
    /// Marks the field for sending without changing it (for values changed in place).
    void SetDirty() { MarkDirty(); }

    /// The change hook: (old value, new value), raised on clients and on a host's server.
    Event<const T&, const T&> onChanged;

    void Write(NetworkWriter& writer) const override { writer.Write(value_); }
    void Read(NetworkReader& reader) override {
        T received = reader.Read<T>();
        if constexpr (std::equality_comparable<T>) {
            if (received == value_) return;
        }
        T old = std::exchange(value_, std::move(received));
        onChanged.Invoke(old, value_);
    }

  private:
    T value_;
};

}  // namespace survival
