#include "game/player/cursor_locking.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network_identity.h"
#include "engine/ui/ui_system.h"

namespace survival {

bool CursorLocking::AnyWindowOpen() const {
    const World& w = world();
    const World::Versions now = w.versions();
    if (windowsFound_ != now || namesFound_ != windowsThatUnlockCursor) {
        windowsFound_ = now;
        namesFound_ = windowsThatUnlockCursor;
        windows_.clear();
        w.ForEachObject([&](GameObject& object) {
            if (std::find(windowsThatUnlockCursor.begin(), windowsThatUnlockCursor.end(),
                          object.name()) != windowsThatUnlockCursor.end())
                windows_.push_back(&object);
        });
    }
    for (const Ref<GameObject>& ref : windows_)
        if (const GameObject* window = ref.Get();
            window && !window->isBeingDestroyed() && window->activeInHierarchy())
            return true;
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
