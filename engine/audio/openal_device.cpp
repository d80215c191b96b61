/*
 * Plays clips on a sound card through OpenAL. Each voice gets its own source, while voices of one
 * clip share a buffer that is uploaded at the first Play. Open makes the context current before it
 * constructs the device object, and the other methods rely on that, because OpenAL calls act on
 * the current context. OpenAL advances the playback itself; Update only frees sources that have
 * stopped.
 */
#include "engine/audio/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

#include "engine/core/log.h"

namespace survival {

namespace {
// OpenAL is right-handed with -z forward; our z points forward.
ALfloat Z(float z) {
    return -z;
}
}  // namespace

// Holds the OpenAL handles, so that the class's header needs no OpenAL headers.
struct OpenAlDevice::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unordered_map<const AudioClip*, ALuint> buffers;
    // Buffers are keyed by clip address, so each uploaded clip is kept alive: were one freed, a
    // new clip at the same address would be given the old clip's sound.
    std::vector<std::shared_ptr<const AudioClip>> keepAlive;
    struct Voice {
        ALuint source;
        std::shared_ptr<const AudioClip> clip;
    };
    std::unordered_map<VoiceId, Voice> voices;
    VoiceId lastId = 0;

    ALuint Buffer(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = buffers.find(clip.get()); it != buffers.end()) return it->second;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     clip->samples.data(), ALsizei(clip->samples.size() * sizeof(int16_t)),
                     clip->sampleRate);
        buffers[clip.get()] = buffer;
        keepAlive.push_back(clip);
        return buffer;
    }
    const Voice* Find(VoiceId id) const {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
};

std::unique_ptr<OpenAlDevice> OpenAlDevice::Open() {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        log::Warning("no sound device; sounds are off");
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        log::Warning("sound device could not start; sounds are off");
        // A device cannot be closed while it still has a context, so the context goes first.
        if (impl->context) alcDestroyContext(impl->context);
        alcCloseDevice(impl->device);
        return nullptr;
    }
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

OpenAlDevice::OpenAlDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlDevice::~OpenAlDevice() {
    // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
    // uses. The context stays current until both are gone, since deleting them needs it.
    for (auto& [id, voice] : impl_->voices)
        alDeleteSources(1, &voice.source);
    for (auto& [clip, buffer] : impl_->buffers)
        alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

VoiceId OpenAlDevice::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& s) {
    if (!clip || clip->samples.empty()) return 0;
    ALuint source = 0;
    alGenSources(1, &source);
    // alGenSources returns nothing, so running out of sources shows only in alGetError; 0 then
    // tells the caller that no voice started.
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_BUFFER, ALint(impl_->Buffer(clip)));
    alSourcef(source, AL_GAIN, s.volume);
    // OpenAL rejects a negative pitch, so zero and negative values fall back to 1.
    alSourcef(source, AL_PITCH, s.pitch > 0 ? s.pitch : 1);
    alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    // The blend acts as a switch here: 0.1 places the sound in the world just as 1 does.
    if (s.spatialBlend > 0) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, s.position.x, s.position.y, Z(s.position.z));
    } else {
        // At offset zero relative to the listener, the sound stays with the listener wherever it
        // moves and so plays flat. SetPosition on such a voice would set an offset from the
        // listener, not a place in the world.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
    if (s.startTime > 0) alSourcef(source, AL_SEC_OFFSET, s.startTime);
    alSourcePlay(source);
    impl_->voices[++impl_->lastId] = {source, std::move(clip)};
    return impl_->lastId;
}

void OpenAlDevice::Stop(VoiceId voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    impl_->voices.erase(it);
}

bool OpenAlDevice::IsPlaying(VoiceId voice) const {
    const auto* v = impl_->Find(voice);
    if (!v) return false;
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // A sound that has run out answers false here even before Update frees its source.
    return state == AL_PLAYING || state == AL_INITIAL;
}

void OpenAlDevice::SetVolume(VoiceId voice, float volume) {
    if (const auto* v = impl_->Find(voice)) alSourcef(v->source, AL_GAIN, volume);
}

void OpenAlDevice::SetPosition(VoiceId voice, const Vec3& p) {
    if (const auto* v = impl_->Find(voice)) alSource3f(v->source, AL_POSITION, p.x, p.y, Z(p.z));
}

float OpenAlDevice::PlaybackTime(VoiceId voice) const {
    const auto* v = impl_->Find(voice);
    if (!v) return 0;
    ALfloat seconds = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenAlDevice::SetPlaybackTime(VoiceId voice, float seconds) {
    if (const auto* v = impl_->Find(voice)) alSourcef(v->source, AL_SEC_OFFSET, seconds);
}

void OpenAlDevice::SetListener(const Vec3& position, const Quat& rotation) {
    alListener3f(AL_POSITION, position.x, position.y, Z(position.z));
    const Vec3 f = rotation * vec3::forward;
    const Vec3 u = rotation * vec3::up;
    // OpenAL takes the forward axis and then the up axis in one array. Both are mirrored like
    // positions, so a forward of (0, 0, 1) is passed as (0, 0, -1).
    const ALfloat orientation[6] = {f.x, f.y, Z(f.z), u.x, u.y, Z(u.z)};
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlDevice::Update(float) {
    for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
        ALint state = 0;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        // A looping source does not reach this state by itself, so it keeps its voice until Stop.
        if (state == AL_STOPPED) {
            alDeleteSources(1, &it->second.source);
            it = impl_->voices.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace survival
