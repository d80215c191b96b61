#include "game/common/network_component_non_alloc.h"

#include "engine/core/game_object.h"
#include "game/common/data_asset_non_alloc.h"

namespace survival {

const std::string& NetworkComponentNonAlloc::name() const {
    if (IsNullOrWhiteSpace(cachedName_)) cachedName_ = gameObject().name();
    return cachedName_;
}

void NetworkComponentNonAlloc::SetName(std::string value) {
    gameObject().SetName(value);
    cachedName_ = std::move(value);
}

}  // namespace survival
