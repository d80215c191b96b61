#pragma once
// Multicast events whose listeners are set up per object (`health.onEmpty`).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace survival {

/// Identifies one listener of one event, for removing it again.
using ListenerId = uint64_t;

template <class... Args>
class Event {
  public:
    using Callback = std::function<void(Args...)>;

    /// Adds a listener; listeners run in the order they were added.
    ListenerId AddListener(Callback callback) {
        listeners_.push_back({++lastId_, std::move(callback), {}, false});
        return lastId_;
    }
    /// Adds a listener that is skipped and dropped once `lifetime` has expired
    /// (pass a component's lifetime token so a destroyed listener is never called).
    ListenerId AddListener(std::weak_ptr<const void> lifetime, Callback callback) {
        listeners_.push_back({++lastId_, std::move(callback), std::move(lifetime), true});
        return lastId_;
    }
    void RemoveListener(ListenerId id) {
        for (auto& listener : listeners_)
            if (listener.id == id) listener.removed = true;
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& listener : listeners_)
            listener.removed = true;
        Compact();
    }
    std::size_t ListenerCount() const {
        std::size_t count = 0;
        for (const auto& listener : listeners_)
            if (!listener.removed) ++count;
        return count;
    }

    /// Calls every listener. Listeners added during the call wait for the next one; listeners
    /// removed during the call are not called.
    void Invoke(Args... args) {
        ++depth_;
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (listeners_[i].removed) continue;
            if (listeners_[i].tracked && listeners_[i].lifetime.expired()) {
                listeners_[i].removed = true;
                continue;
            }
            Callback callback = listeners_[i].callback;  // the listener may remove itself
            callback(args...);
        }
        --depth_;
        Compact();
    }

  private:
    struct Listener {
        ListenerId id;
        Callback callback;
        std::weak_ptr<const void> lifetime;
        bool tracked;
        bool removed = false;
    };

    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
    }

    std::vector<Listener> listeners_;
    ListenerId lastId_ = 0;
    int depth_ = 0;
};

}  // namespace survival
