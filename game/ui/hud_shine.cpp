/*
 * Sweep and its completion callback form an endless chain: wait, move to the far end, jump back,
 * start again.
 */
#include "game/ui/hud_shine.h"

#include <algorithm>

#include "engine/ui/tween.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace survival {

void AnimateShine::Start() {
    Sweep();
}

void AnimateShine::Sweep() {
    UiRect* rect = shine.Get();
    UiSystem* ui = UiSystem::Find(world());
    if (!rect || !ui) return;
    // The distribution needs its lower bound first, so swapped delays are put in order.
    std::uniform_real_distribution<float> pause(std::min(mindelay, maxdelay),
                                                std::max(mindelay, maxdelay));
    const Vec2 to{offset, rect->anchoredPosition.y};
    ui->tweens()
        .Play(MoveTo(*rect, to, std::max(speed, 0.0f)))
        .SetDelay(pause(random_))
        // The sweeps repeat for as long as the shine and this component exist.
        .OnComplete([self = Ref<AnimateShine>(this), ref = Ref<UiRect>(rect)] {
            AnimateShine* shine = self.Get();
            UiRect* r = ref.Get();
            if (!shine || !r) return;
            // The jump back must precede Sweep, whose MoveTo gets a target but no starting point.
            r->anchoredPosition.x = -shine->offset;
            shine->Sweep();
        });
}

}  // namespace survival
