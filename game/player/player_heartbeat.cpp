#include "game/player/player_heartbeat.h"

#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "game/survival/energies.h"

namespace survival {

AudioSource* PlayerHeartbeat::audioSource() const {
    if (audioSourcePath.empty()) return GetComponent<AudioSource>();
    const Transform* child = transform().Find(audioSourcePath);
    return child ? child->gameObject().GetComponent<AudioSource>() : nullptr;
}

Health* PlayerHeartbeat::health() const {
    return GetComponent<Health>();
}

void PlayerHeartbeat::Update() {
    AudioSource* source = audioSource();
    const Health* life = health();
    if (!source || !life) return;
    source->volume = isLocalPlayer() ? 1 - life->Percent() : 0.0f;
}

}  // namespace survival
