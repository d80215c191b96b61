#pragma once
// Where sounds go: a sound card through OpenAL on clients, nowhere on servers and in tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace survival {

using VoiceId = uint64_t;

struct VoiceSettings {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    /// 0 plays flat (interface sounds), 1 places the sound at `position`.
    float spatialBlend = 0;
    Vec3 position{0, 0, 0};
    /// Seconds into the clip to start at.
    float startTime = 0;
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    /// Starts a clip; 0 when it cannot play.
    virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPosition(VoiceId voice, const Vec3& position) = 0;
    /// Seconds played so far; 0 for unknown voices.
    virtual float PlaybackTime(VoiceId voice) const = 0;
    virtual void SetPlaybackTime(VoiceId voice, float seconds) = 0;
    virtual void SetListener(const Vec3& position, const Quat& rotation) = 0;
    /// Moves time on by `dt` seconds and forgets finished voices.
    virtual void Update(float dt) = 0;
};

/// Plays nothing but keeps time, so game code sees sounds start, run and end.
class NullAudioDevice final : public AudioDevice {
  public:
    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPosition(VoiceId, const Vec3&) override {}
    float PlaybackTime(VoiceId voice) const override;
    void SetPlaybackTime(VoiceId voice, float seconds) override;
    void SetListener(const Vec3&, const Quat&) override {}
    void Update(float dt) override;

    /// The volume a voice plays at, -1 for unknown voices (tests look at it).
    float VolumeOf(VoiceId voice) const;
    std::size_t voiceCount() const { return voices_.size(); }
    /// The voices that play now, oldest first.
    std::vector<VoiceId> voices() const {
        std::vector<VoiceId> ids;
        for (const auto& v : voices_)
            ids.push_back(v.id);
        return ids;
    }

  private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        VoiceSettings settings;
        float time = 0;
    };
    const Voice* Find(VoiceId id) const;
    Voice* Find(VoiceId id);
    std::vector<Voice> voices_;
    VoiceId lastId_ = 0;
};

}  // namespace survival
