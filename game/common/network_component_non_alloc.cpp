/*
 * Keeps a networked object's name at hand and guards operations that need a running server or
 * client. The guards only warn and return false, so stopping is left to the caller.
 */
#include "game/common/network_component_non_alloc.h"

#include "engine/core/game_object.h"
#include "game/common/data_asset_non_alloc.h"

namespace survival {

const std::string& NetworkComponentNonAlloc::name() const {
    if (IsNullOrWhiteSpace(cachedName_)) cachedName_ = gameObject().name();
    return cachedName_;
}

void NetworkComponentNonAlloc::SetName(std::string value) {
    // Comes before the move below, which leaves value without a usable name to pass on.
    gameObject().SetName(value);
    cachedName_ = std::move(value);
}

}  // namespace survival

#include "engine/core/log.h"

namespace survival {

bool NetworkComponentNonAlloc::RequireServer(const char* operation) const {
    if (isServer()) return true;
    log::Warning(std::string(operation) + " called while no server is active");
    return false;
}

bool NetworkComponentNonAlloc::RequireClient(const char* operation) const {
    if (isClient()) return true;
    log::Warning(std::string(operation) + " called while no client is active");
    return false;
}

}  // namespace survival
