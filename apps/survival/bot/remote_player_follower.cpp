#include "apps/survival/bot/remote_player_follower.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/moving_players.h"
#include "game/player/player.h"
#include "game/player/player_movement.h"

namespace survival {

namespace {
// New players are found a few times a second; their first moves wait in their queue.
constexpr double kScanInterval = 0.25;
}  // namespace

void RemotePlayerFollower::Update() {
    const double now = world_.time().time();
    if (now >= nextScan_) {
        nextScan_ = now + kScanInterval;
        // The players' own list, not a search of every component in the world (the scene's
        // too), which cost more than following them.
        const Player* local = Player::localPlayer(world_);
        const std::vector<PlayerMovement*> players = world_.Registry<MovingPlayers>().all;
        for (PlayerMovement* movement : players) {
            const Player* player = movement->GetComponent<Player>();
            if (player && player != local && movement->enabled() &&
                !movement->gameObject().isBeingDestroyed() &&
                movement->gameObject().activeInHierarchy())
                Adopt(*movement);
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
