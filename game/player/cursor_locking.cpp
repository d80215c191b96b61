#include "game/player/cursor_locking.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network_identity.h"
#include "engine/ui/ui_system.h"

namespace survival {

bool CursorLocking::AnyWindowOpen() const {
    for (const std::string& name : windowsThatUnlockCursor)
        if (world().FindByName(name)) return true;  // finds active objects only
    return false;
}

void CursorLocking::Update() {
    // The cursor is the local player's: every other player's copy (all of them on a server)
    // would only search the world for the windows each frame.
    NetworkIdentity* identity = identity_.Get();
    if (!identity) {
        identity = GetComponent<NetworkIdentity>();
        identity_ = identity;
    }
    if (identity && !identity->isLocalPlayer()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    Input& input = Input::Of(world());
    // A press reaches the interface only while the cursor is free; it keeps it free until the
    // release, so that a click which ends the typing still lands.
    UiSystem* ui = UiSystem::Find(world());
    bool clicking = false;
    for (PointerButton button : {PointerButton::Left, PointerButton::Right, PointerButton::Middle})
        clicking = clicking || (ui && ui->events().IsButtonHeld(button));
    const bool open = AnyWindowOpen() || input.textFieldFocused() || clicking;
    input.SetCursorLockState(open ? CursorLockMode::None : CursorLockMode::Locked);
    input.SetCursorVisible(open);
}

}  // namespace survival
