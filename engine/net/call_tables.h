#pragma once
// One copy of the call registrations per component type, in a world's registry
// (world.Registry<CallTables>()). Every instance of a type registers the same calls in its
// constructor; spawned ones look their calls up in the shared copy, which stays in the cache
// where each instance's own list would be read from memory far apart.

#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/net/remote_call.h"

namespace survival {

class NetworkComponent;

class CallTables {
  public:
    /// The shared copy of the component's calls, or nullptr when its own list differs from
    /// its type's (it keeps using its own then).
    const std::vector<RemoteCall>* Share(const NetworkComponent& component);

  private:
    std::unordered_map<std::type_index, std::vector<RemoteCall>> tables_;
};

}  // namespace survival
