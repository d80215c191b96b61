#include "apps/survival/bot/remote_player_follower.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/player.h"
#include "game/player/player_movement.h"

namespace survival {

namespace {
// New players are found a few times a second; their first moves wait in their queue.
constexpr double kScanInterval = 0.25;
// A player that arrives comes with new components, so a world where none came is only
// searched now and then (one turned on would be found then).
constexpr double kQuietScanInterval = 2.0;
}  // namespace

void RemotePlayerFollower::Update() {
    const double now = world_.time().time();
    const bool changed = world_.componentVersion() != scannedVersion_;
    if (now >= nextScan_ && (changed || now >= nextQuietScan_)) {
        nextScan_ = now + kScanInterval;
        nextQuietScan_ = now + kQuietScanInterval;
        scannedVersion_ = world_.componentVersion();
        for (Player* player : world_.FindObjectsOfType<Player>()) {
            if (player == Player::localPlayer(world_)) continue;
            auto* movement = player->gameObject().GetComponent<PlayerMovement>();
            if (movement && movement->enabled()) Adopt(*movement);
        }
    }
    std::erase_if(followed_, [](const Ref<PlayerMovement>& m) { return !m; });
    for (const Ref<PlayerMovement>& ref : followed_) {
        PlayerMovement& movement = *ref.Get();
        if (movement.pendingMoves.empty()) continue;
        const PlayerMovement::Move last = movement.pendingMoves.back();
        movement.pendingMoves.clear();
        movement.transform().SetPositionAndRotation(last.position,
                                                    math::Euler(0, last.yRotation, 0));
        movement.state = last.state;
    }
}

void RemotePlayerFollower::Adopt(PlayerMovement& movement) {
    // The capsule stays, since the server's copy collides with it and so must the prediction;
    // only the controller's own per-frame slope checks go.
    movement.SetEnabled(false);
    if (auto* controller = movement.gameObject().GetComponent<CharacterControllerVelt>())
        controller->SetEnabled(false);
    followed_.push_back(&movement);
}

}  // namespace survival
