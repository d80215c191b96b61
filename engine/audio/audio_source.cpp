/*
 * Connects sound sources on objects to the world's audio device. An AudioSource resolves its clip
 * name through Audio, which remembers loaded clips and failed names, and starts a voice on the
 * device. From then on it holds only voice ids and pushes volume and position to them in
 * LateUpdate, while AudioSystem moves the device's time on in EndFrame. A source with no voices
 * pauses its late updates until Play or PlayOneShot resumes them.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace survival {

// --- audio ----------------------------------------------------------------------------

Audio::Audio() : device_(std::make_unique<NullAudioDevice>()) {}

Audio& Audio::Of(World& world) {
    Audio& audio = world.Registry<Audio>();
    // Checked on each call, so content that the world gets after the first use still supplies the
    // folder; one set through SetClipFolder stays.
    if (audio.folder_.empty() && world.content()) audio.folder_ = world.content()->root();
    return audio;
}

void Audio::Install(World& world) {
    // A second AudioSystem would move the device's time on twice per frame, so repeated calls must
    // not add one.
    if (!world.GetSystem<AudioSystem>()) world.AddSystem<AudioSystem>(world);
}

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
    // Null falls back to the null device, so `device_` is never empty and device() can dereference
    // it unchecked.
    device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void Audio::AddClip(std::shared_ptr<const AudioClip> clip) {
    if (clip) clips_[clip->name] = std::move(clip);
}

std::shared_ptr<const AudioClip> Audio::Clip(std::string_view name) {
    if (name.empty()) return nullptr;
    const std::string key(name);
    // Looking here before `missing_` lets a clip added with AddClip be found even after an earlier
    // lookup of its name failed.
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    if (missing_.count(key)) return nullptr;
    // Clip names must stay inside the content folder.
    const std::filesystem::path relative(key);
    bool inside = !relative.is_absolute();
    for (const auto& part : relative)
        if (part == "..") inside = false;
    std::shared_ptr<AudioClip> clip;
    if (inside && !folder_.empty()) {
        // The first regular file decides: if it fails to load, the other candidate is not tried.
        for (const auto& candidate : {folder_ / relative, folder_ / (key + ".wav")})
            if (std::filesystem::is_regular_file(candidate)) {
                clip = AudioClip::LoadWav(candidate, key);
                break;
            }
    }
    if (!clip) {
        missing_.insert(key);
        log::Warning("sound " + key + " not found");
        return nullptr;
    }
    clips_[key] = clip;
    return clip;
}

void AudioSystem::EndFrame() {
    Audio::Of(world_).device().Update(world_.time().deltaTime());
}

// --- source ---------------------------------------------------------------------------

VoiceSettings AudioSource::Settings(float volumeScale) const {
    VoiceSettings s;
    // The scale is applied before the clamp: volume 0.5 at scale 1.5 gives 0.75, while volume 1 at
    // scale 1.5 is held at 1.
    s.volume = std::clamp(volume * volumeScale, 0.0f, 1.0f);
    s.pitch = pitch;
    s.loop = loop;
    s.spatialBlend = spatialBlend;
    s.position = transform().position();
    return s;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    Audio& audio = Audio::Of(world());
    // The old voice stops before the new clip is looked up, so a Play with a missing clip leaves
    // no main voice.
    if (voice_) audio.device().Stop(voice_);
    voice_ = 0;
    auto c = audio.Clip(clip);
    if (!c) return;
    VoiceSettings s = Settings(1);
    s.startTime = startTime_;
    // The offset serves one start: on an idle source, SetPlaybackTime(3) and two calls of Play
    // start the first at 3 seconds and the second at 0.
    startTime_ = 0;
    voice_ = audio.device().Play(std::move(c), s);
    appliedVolume_ = volume;
    if (voice_) ResumeUpdates();
}

void AudioSource::Stop() {
    if (voice_) Audio::Of(world()).device().Stop(voice_);
    voice_ = 0;
}

void AudioSource::StopAll() {
    Stop();
    AudioDevice& device = Audio::Of(world()).device();
    for (const auto& [voice, scale] : oneShots_)
        device.Stop(voice);
    oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    Audio& audio = Audio::Of(world());
    auto c = audio.Clip(clipName);
    if (!c) return;
    VoiceSettings s = Settings(volumeScale);
    s.loop = false;
    if (VoiceId v = audio.device().Play(std::move(c), s)) {
        oneShots_.emplace_back(v, volumeScale);
        ResumeUpdates();
    }
}

bool AudioSource::isPlaying() const {
    return voice_ && Audio::Of(world()).device().IsPlaying(voice_);
}

float AudioSource::playbackTime() const {
    return voice_ ? Audio::Of(world()).device().PlaybackTime(voice_) : startTime_;
}

void AudioSource::SetPlaybackTime(float seconds) {
    if (voice_ && isPlaying())
        Audio::Of(world()).device().SetPlaybackTime(voice_, seconds);
    else
        startTime_ = std::max(0.0f, seconds);
}

void AudioSource::LateUpdate() {
    if (!voice_ && oneShots_.empty()) {
        // Nothing to follow until the next Play: most sources, a server's all.
        PauseUpdates(kLateUpdatePhase);
        return;
    }
    AudioDevice& device = Audio::Of(world()).device();
    // Finished one-shots are dropped first, so the loop at the end updates only voices the device
    // still plays.
    std::erase_if(oneShots_, [&](const auto& s) { return !device.IsPlaying(s.first); });
    const Vec3 position = transform().position();
    if (voice_) {
        if (!device.IsPlaying(voice_)) {
            // Forgetting the ended voice lets a later LateUpdate pause the source once no
            // one-shots remain.
            voice_ = 0;
        } else {
            if (volume != appliedVolume_) {
                device.SetVolume(voice_, std::clamp(volume, 0.0f, 1.0f));
                appliedVolume_ = volume;
            }
            if (spatialBlend > 0) device.SetPosition(voice_, position);
        }
    }
    for (const auto& [voice, scale] : oneShots_) {
        device.SetVolume(voice, std::clamp(volume * scale, 0.0f, 1.0f));
        if (spatialBlend > 0) device.SetPosition(voice, position);
    }
}

}  // namespace survival
