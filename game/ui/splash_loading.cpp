/*
 * Plays a fill tween whose completion loads the next scene by name, and turns an image's fill
 * amount into the width of its rectangle.
 */
#include "game/ui/splash_loading.h"

#include <algorithm>

#include "engine/app/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

bool LoadSceneNamed(World& world, const std::string& scene) {
    auto* scenes = world.GetSystem<app::SceneManager>();
    if (!scenes) {
        log::Error("no scene manager to load " + scene);
        return false;
    }
    return scenes->LoadScene(scene);
}

void SplashLoading::Start() {
    Image* bar = loadingbar.Get();
    UiSystem* ui = UiSystem::Find(world());
    if (!bar || !ui) return;
    // The callback holds a Ref and checks it, since the component may be gone by the time the
    // tween completes.
    ui->tweens().Play(FillTo(*bar, 1, k_FillSeconds)).OnComplete([self = Ref<SplashLoading>(this)] {
        if (SplashLoading* splash = self.Get()) LoadSceneNamed(splash->world(), k_LobbyScene);
    });
}

void HorizontalFill::LateUpdate() {
    const Image* image = GetComponent<Image>();
    UiRect* rect = GetComponent<UiRect>();
    if (!image || !rect) return;
    rect->anchorMin = {0, 0};
    // A fill of 0.25 puts the right anchor at a quarter of the parent's width; the zero size and
    // position below add nothing to that.
    rect->anchorMax = {std::clamp(image->fillAmount, 0.0f, 1.0f), 1};
    rect->sizeDelta = {0, 0};
    rect->anchoredPosition = {0, 0};
}

}  // namespace survival
