/*
 * Runs the wait between a player's death and its return on the server. OnDeath stores the end time
 * and resumes Update, which otherwise pauses itself on clients and while the player lives. After
 * that time Update invokes onRespawn each frame until health is no longer zero.
 */
#include "game/player/player_respawning.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/free_start_position.h"
#include "game/player/move_state.h"
#include "game/survival/energies.h"

namespace survival {

void PlayerRespawning::Awake() {
    onRespawn.Bind(*this);
}

Health* PlayerRespawning::health() const {
    // A failed lookup is not remembered as final: while no Health is held, each call searches
    // again.
    if (Health* kept = health_.Get()) return kept;
    health_ = GetComponent<Health>();
    return health_.Get();
}

void PlayerRespawning::OnDeath() {
    if (!RequireServer("PlayerRespawning.OnDeath")) return;
    // A death at network time 100 with a respawnTime of 10 gives 110. The time must be set before
    // updates resume, or Update would compare with the previous death's value.
    respawnTimeEnd = NetworkTimeOf(world()) + respawnTime;
    ResumeUpdates();
}

void PlayerRespawning::Update() {
    if (!isServer()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    const Health* life = health();
    if (!life || life->current() != 0) {
        // The living wait for OnDeath, which wakes this again.
        PauseUpdates(kUpdatePhase);
        return;
    }
    if (NetworkTimeOf(world()) >= respawnTimeEnd.get()) onRespawn.Invoke();
}

void PlayerRespawning::OnRespawn() {
    if (!RequireServer("PlayerRespawning.OnRespawn")) return;
    // Without a start position the body stays where it is, yet the energies below are still
    // filled.
    if (Transform* start = FreeStartPosition(world(), &gameObject())) {
        const Vec3 position = start->position();
        const Quat rotation = start->rotation();
        if (auto* motion = GetComponent<IPlayerMotion>()) {
            motion->Warp(position, rotation);
        } else {
            transform().SetRotation(rotation);
            if (auto* capsule = GetComponent<CharacterControllerVelt>())
                capsule->SetPosition(position, false);
            else
                transform().SetPosition(position);
        }
    }
    for (Energy* energy : gameObject().GetComponents<Energy>())
        energy->SetCurrent(energy->max());
    log::Info(name() + " respawned");
}

}  // namespace survival
