/*
 * Keeps the sounds of a device that makes none as a list of voices, each with a clock that Update
 * advances. Play appends a voice and Stop or Update removes it, so whether a sound plays is simply
 * whether its id is still in the list.
 */
#include <algorithm>

#include "engine/audio/audio_device.h"

namespace survival {

VoiceId NullAudioDevice::Play(std::shared_ptr<const AudioClip> clip,
                              const VoiceSettings& settings) {
    if (!clip || clip->length() <= 0) return 0;
    // Ids count up from 1, so 0 stays free to mean failure, and appending keeps the list oldest
    // first.
    voices_.push_back({++lastId_, std::move(clip), settings, std::max(0.0f, settings.startTime)});
    return lastId_;
}

const NullAudioDevice::Voice* NullAudioDevice::Find(VoiceId id) const {
    for (const auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
NullAudioDevice::Voice* NullAudioDevice::Find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void NullAudioDevice::Stop(VoiceId voice) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}
bool NullAudioDevice::IsPlaying(VoiceId voice) const {
    return Find(voice) != nullptr;
}
void NullAudioDevice::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) v->settings.volume = volume;
}
float NullAudioDevice::PlaybackTime(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->time : 0.0f;
}
void NullAudioDevice::SetPlaybackTime(VoiceId voice, float seconds) {
    if (Voice* v = Find(voice)) v->time = std::clamp(seconds, 0.0f, v->clip->length());
}
float NullAudioDevice::VolumeOf(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->settings.volume : -1.0f;
}

void NullAudioDevice::Update(float dt) {
    for (auto& v : voices_) {
        v.time += dt * v.settings.pitch;
        const float length = v.clip->length();
        // Wrapping keeps the overshoot: a looping 2-second clip at 1.75 with `dt` 0.5 and pitch 1
        // reaches 2.25 and continues at 0.25.
        if (v.settings.loop && length > 0)
            while (v.time >= length)
                v.time -= length;
    }
    std::erase_if(voices_,
                  [](const Voice& v) { return !v.settings.loop && v.time >= v.clip->length(); });
}

}  // namespace survival
