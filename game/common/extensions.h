#pragma once
// Helpers called like methods of their first argument: rebinding an event's one listener,
// duplicate checks on lists, and stopping a navigation agent.

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/event.h"

namespace survival {

class NavMeshAgent;

class Extensions {
  public:
    Extensions() = delete;

    /// Removes every listener of `event` and adds `action`, so code that runs every frame can
    /// rebind a button without piling up listeners.
    template <class... Args>
    static void SetListener(Event<Args...>& event, typename Event<Args...>::Callback action) {
        event.RemoveAllListeners();
        event.AddListener(std::move(action));
    }

    /// True when some element occurs more than once.
    template <class T>
    static bool HasDuplicates(const std::vector<T>& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (list[i] == list[j]) return true;
        return false;
    }

    /// The keys that more than one element has, each once, in order of first occurrence.
    template <class T, class KeySelector>
    static auto FindDuplicates(const std::vector<T>& list, KeySelector key) {
        using Key = std::decay_t<std::invoke_result_t<KeySelector, const T&>>;
        std::vector<Key> keys;
        keys.reserve(list.size());
        for (const T& item : list)
            keys.push_back(key(item));
        std::vector<Key> duplicates;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i), keys[i]) !=
                keys.begin() + static_cast<std::ptrdiff_t>(i))
                continue;  // reported at its first occurrence
            if (std::find(keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys.end(), keys[i]) !=
                keys.end())
                duplicates.push_back(keys[i]);
        }
        return duplicates;
    }

    /// Drops the agent's path and stops it at once.
    static void ResetMovement(NavMeshAgent& agent);
};

}  // namespace survival
