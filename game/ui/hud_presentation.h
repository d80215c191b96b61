#pragma once
// Two small presentation pieces: a sound that starts part-way in, and a camera (an avatar
// portrait) that only its own player's client renders.

#include "engine/core/component.h"

namespace survival {

class AudioSource;
class Camera;
class GameObject;

class AudioSourceStartTime : public Component {
  public:
    Ref<AudioSource> audio;
    /// Seconds into the clip where playback starts.
    float time = 0;

    template <class V>
    void Fields(V& v) {
        v("time", time);
    }

  protected:
    void Start() override;
};

class AvatarCamera : public Component {
  public:
    /// The networked object the camera belongs to.
    Ref<GameObject> owner;
    Ref<Camera> avatarCamera;

  protected:
    void Start() override;
};

}  // namespace survival
