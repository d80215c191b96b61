/*
 * Sets the heartbeat source's volume from the local player's health each frame and mutes it for
 * other players.
 */
#include "game/player/player_heartbeat.h"

#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "game/survival/energies.h"

namespace survival {

AudioSource* PlayerHeartbeat::audioSource() const {
    if (AudioSource* kept = audioSource_.Get()) return kept;
    if (audioSourcePath.empty()) {
        audioSource_ = GetComponent<AudioSource>();
    } else if (const Transform* child = transform().Find(audioSourcePath)) {
        audioSource_ = child->gameObject().GetComponent<AudioSource>();
    }
    // Null when nothing was found; the next call searches again.
    return audioSource_.Get();
}

Health* PlayerHeartbeat::health() const {
    if (Health* kept = health_.Get()) return kept;
    health_ = GetComponent<Health>();
    return health_.Get();
}

void PlayerHeartbeat::Update() {
    AudioSource* source = audioSource();
    const Health* life = health();
    if (!source || !life) return;
    if (!isLocalPlayer()) {
        // Muted first, since the updates pause right after.
        source->volume = 0;
        PauseUpdates(kUpdatePhase);
        return;
    }
    // A Percent of 0.25 gives volume 0.75.
    source->volume = 1 - life->Percent();
}

}  // namespace survival
