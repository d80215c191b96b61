#pragma once
// A sound source on an object: plays its clip (once or looping) and one-shots on top, with
// volume. Sounds follow the object when `spatialBlend` is 1.

#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/component.h"

namespace survival {

class AudioSource : public Component {
  public:
    /// Name of the clip (see Audio::Clip); empty for none.
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0;

    template <class V>
    void Fields(V& v) {
        v("clip", clip);
        v("volume", volume);
        v("pitch", pitch);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
        v("spatialBlend", spatialBlend);
    }

    /// Plays `clip` from the start (or from `time` when it was set), replacing what played.
    void Play();
    void Stop();
    /// Plays a clip once on top of whatever plays, at volume × `volumeScale`.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1);
    /// Whether the main clip plays.
    bool isPlaying() const;
    /// Seconds into the main clip.
    float playbackTime() const;
    void SetPlaybackTime(float seconds);

  protected:
    void OnEnable() override;
    void OnDisable() override { StopAll(); }
    void OnDestroy() override { StopAll(); }
    void LateUpdate() override;

  private:
    VoiceSettings Settings(float volumeScale) const;
    void StopAll();
    VoiceId voice_ = 0;
    std::vector<std::pair<VoiceId, float>> oneShots_;  // voice, volume scale
    float appliedVolume_ = -1;
    float startTime_ = 0;
};

}  // namespace survival
