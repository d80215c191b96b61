#include "game/player/cursor_locking.h"

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace survival {

bool CursorLocking::AnyWindowOpen() const {
    for (const std::string& name : windowsThatUnlockCursor)
        if (world().FindByName(name)) return true;  // finds active objects only
    return false;
}

void CursorLocking::Update() {
    Input& input = Input::Of(world());
    const bool open = AnyWindowOpen();
    input.SetCursorLockState(open ? CursorLockMode::None : CursorLockMode::Locked);
    input.SetCursorVisible(open);
}

}  // namespace survival
