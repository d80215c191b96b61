/*
 * Drives the lobby's animations and ends by loading the chosen location's scene. Start slides the
 * banners in, and levelselectionscreen moves the controls in and out. Loading is a chain in which
 * each step plays tweens and names the next method to run on completion: LoadWorldScene,
 * doanimate, movetext, loadscene, loadworld. A step whose element is missing passes control
 * straight on.
 */
#include "game/ui/lobby_manager.h"

#include "engine/app/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/ui/location_chooser.h"

namespace survival {

namespace {

/// Moves an element's anchored x, leaving its y.
TweenStep MoveX(UiRect& rect, float x, float seconds, Ease ease = Ease::Linear) {
    // The y is read when the step is made, not when it plays, so the element should not be moving
    // vertically at the time.
    return MoveTo(rect, {x, rect.anchoredPosition.y}, seconds, ease);
}

TweenStep MoveY(UiRect& rect, float y, float seconds, Ease ease = Ease::Linear) {
    return MoveTo(rect, {rect.anchoredPosition.x, y}, seconds, ease);
}

}  // namespace

void LobbyManager::Start() {
    UiSystem* ui = UiSystem::Find(world());
    if (!ui) return;
    if (UiRect* left = Leftbanners.Get()) ui->tweens().Play(MoveX(*left, -468, 1.5f));
    std::vector<TweenStep> right;
    // Each step reads its start where the last one ended, so the second banner moves after.
    if (UiRect* first = rightbanner1.Get()) right.push_back(MoveX(*first, 483, 0.5f));
    if (UiRect* second = rightbanner2.Get()) right.push_back(MoveX(*second, 483, 0.5f));
    // One Play call runs its steps in turn, so the right banners take 0.5 s each, while the left
    // one moves separately over 1.5 s.
    if (!right.empty()) ui->tweens().Play(std::move(right));
}

// Negative and large offsets are the hidden places set by BuildLobby. When hiding, the panel
// vanishes at once while the controls are still sliding back.
void LobbyManager::levelselectionscreen(bool show) {
    UiSystem* ui = UiSystem::Find(world());
    GameObject* panel = levelSelection.Get();
    if (show && panel) panel->SetActive(true);
    if (ui) {
        if (UiRect* r = back.Get())
            ui->tweens().Play(MoveX(*r, show ? 70 : -115, 0.5f, Ease::OutBack));
        if (UiRect* r = play.Get())
            ui->tweens().Play(MoveY(*r, show ? 52 : 115, 0.5f, Ease::OutBack));
        if (UiRect* r = topinfo.Get())
            ui->tweens().Play(MoveY(*r, show ? -25 : -115, 0.5f, Ease::OutBack));
    }
    if (!show && panel) panel->SetActive(false);
}

void LobbyManager::Then(std::vector<TweenStep> steps, void (LobbyManager::*step)()) {
    UiSystem* ui = UiSystem::Find(world());
    if (!ui) return;
    // The Ref is checked on completion, so the chain ends quietly if the lobby is gone by then.
    ui->tweens().Play(std::move(steps)).OnComplete([self = Ref<LobbyManager>(this), step] {
        if (LobbyManager* lobby = self.Get()) (lobby->*step)();
    });
}

// With all elements present the chain takes 1 + 0.5 + 0.5 + 1 = 3 s before the scene loads. The
// bar fills to half here and to the end in loadscene.
void LobbyManager::LoadWorldScene() {
    if (UiRect* overlay = splash.Get()) overlay->gameObject().SetActive(true);
    Image* bar = loadingbar.Get();
    if (!bar) return loadworld();
    Then({FillTo(*bar, 0.5f, 1)}, &LobbyManager::doanimate);
}

void LobbyManager::doanimate() {
    UiRect* picture = zombiepng.Get();
    if (!picture) return movetext();
    Then({MoveX(*picture, 147, 0.5f, Ease::OutBack)}, &LobbyManager::movetext);
}

void LobbyManager::movetext() {
    UiRect* tips = tipstext.Get();
    if (!tips) return loadscene();
    Then({MoveTo(*tips, {0, 0}, 0.5f, Ease::OutBack)}, &LobbyManager::loadscene);
}

void LobbyManager::loadscene() {
    Image* bar = loadingbar.Get();
    if (!bar) return loadworld();
    Then({FillTo(*bar, 1, 1)}, &LobbyManager::loadworld);
}

void LobbyManager::loadworld() {
    // Stops every tween of this UI system, not just the lobby's, before the scene is replaced.
    if (UiSystem* ui = UiSystem::Find(world())) ui->tweens().StopAll();
    const LocationChooser* locations = chooser.Get();
    const Location* location = locations ? locations->Chosen() : nullptr;
    auto* scenes = world().GetSystem<app::SceneManager>();
    // Without a chosen location or a scene manager nothing is loaded and only the log tells of it.
    if (!location || !scenes) {
        log::Error("the lobby has no location to load");
        return;
    }
    log::Info("loading " + location->name);
    scenes->LoadScene(location->sceneIndex);
}

}  // namespace survival
