/*
 * Plays a one-off title animation: Start widens the title with a tween, whose completion starts a
 * coroutine that waits and then deactivates the object.
 */
#include "game/ui/game_components.h"

#include "engine/core/game_object.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

void GameComponents::Start() {
    GameObject* title = comp.component.Get();
    UiRect* rect = title ? title->GetComponent<UiRect>() : nullptr;
    UiSystem* ui = UiSystem::Find(world());
    if (!rect || !ui) return;
    ui->tweens()
        .Play(ScaleTo(*rect, {1.5f, 1}, 1.5f, Ease::OutBack))
        .OnComplete([self = Ref<GameComponents>(this)] {
            // The tween may finish after this component is gone, so the callback checks a Ref.
            if (GameComponents* c = self.Get()) c->StartRoutine(c->HideLater());
        });
}

Routine GameComponents::HideLater() {
    co_await Wait(3);
    // Resolved again because the title may have been destroyed during the wait.
    if (GameObject* title = comp.component.Get()) title->SetActive(false);
}

}  // namespace survival
