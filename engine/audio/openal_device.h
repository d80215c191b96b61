#pragma once
// Sound through OpenAL Soft. With ALSOFT_DRIVERS=null it opens a silent device, so the client
// runs where there is no sound card.

#include <memory>
#include <unordered_map>

#include "engine/audio/audio_device.h"

namespace survival {

class OpenAlDevice final : public AudioDevice {
  public:
    /// Opens the default output; nullptr (logged) when there is none.
    static std::unique_ptr<OpenAlDevice> Open();
    ~OpenAlDevice() override;

    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPosition(VoiceId voice, const Vec3& position) override;
    float PlaybackTime(VoiceId voice) const override;
    void SetPlaybackTime(VoiceId voice, float seconds) override;
    void SetListener(const Vec3& position, const Quat& rotation) override;
    void Update(float dt) override;

  private:
    struct Impl;
    explicit OpenAlDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace survival
