/*
 * Each frame turns the local player's health into one pulsing strength and spreads it over the
 * strips, leaving them as they were when there is no player.
 */
#include "game/ui/hud_vignette.h"

#include "engine/ui/image.h"
#include "game/player/player.h"
#include "game/survival/energies.h"
#include "game/ui/hud_text.h"

namespace survival {

void HealthBasedVignette::Update() {
    const Player* player = Player::localPlayer(world());
    const Health* health = player ? player->health() : nullptr;
    if (!health) return;
    smoothness_ = hud_text::VignetteSmoothness(health->Percent(), time().realtimeSinceStartup(),
                                               healthBasedSpeedMultiplier);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        Image* strip = strips[i].Get();
        if (!strip) continue;
        // Depth restarts at 0 on each edge; strip 4 has 0.5, so at full strength its alpha is 0.55
        // * 0.25 = 0.1375.
        const float depth = static_cast<float>(i % kVignetteStripsPerEdge) / kVignetteStripsPerEdge;
        strip->color.w = smoothness_ * maxAlpha * (1 - depth) * (1 - depth);
    }
}

}  // namespace survival
