/*
 * Applies two one-time settings at start: the playback position of a sound, and whether a camera
 * is enabled.
 */
#include "game/ui/hud_presentation.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/net/network_identity.h"
#include "engine/presentation/camera.h"

namespace survival {

void AudioSourceStartTime::Start() {
    if (AudioSource* source = audio.Get()) source->SetPlaybackTime(time);
}

void AvatarCamera::Start() {
    Camera* camera = avatarCamera.Get();
    if (!camera) return;
    const GameObject* object = owner.Get();
    const NetworkIdentity* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
    // A missing owner or identity disables the camera too. This runs once, so the identity must
    // already know whether it is local.
    camera->SetEnabled(identity && identity->isLocalPlayer());
}

}  // namespace survival
