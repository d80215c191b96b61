#pragma once
// The base of every networked component of the game: a NetworkComponent that keeps its
// object's name, since registries, database keys and log lines read it all the time.

#include <string>

#include "engine/net/network_component.h"

namespace survival {

class NetworkComponentNonAlloc : public NetworkComponent {
  public:
    /// The object's name, read from the object the first time (or while the kept name is empty
    /// or blank) and then served from the cache. A rename made other than through SetName is
    /// not seen.
    const std::string& name() const;
    /// Renames the object and the cache together.
    void SetName(std::string value);

    /// True where this world's server has the object; otherwise logs that `operation` is
    /// server-only and returns false (the caller then does nothing).
    bool RequireServer(const char* operation) const;
    /// The same for client-only operations.
    bool RequireClient(const char* operation) const;

  private:
    mutable std::string cachedName_;
};

}  // namespace survival
