#pragma once
// The one instance of a screen in a world: the first one created (worlds own it, so a server
// and its clients in one process each have their own).

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace survival {

template <class T>
struct UISingleton {
    Ref<T> instance;

    /// Makes `candidate` the world's instance unless one is alive already.
    static void Claim(T& candidate) {
        auto& self = candidate.world().template Registry<UISingleton<T>>();
        if (!self.instance) self.instance = &candidate;
    }
    static T* Of(World& world) { return world.Registry<UISingleton<T>>().instance.Get(); }
};

}  // namespace survival
