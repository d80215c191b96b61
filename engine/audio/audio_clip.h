#pragma once
// A sound: 16-bit samples, mono or stereo.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace survival {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    /// Interleaved samples.
    std::vector<int16_t> samples;

    /// Seconds the clip lasts.
    float length() const {
        return sampleRate > 0 && channels > 0
                   ? float(samples.size()) / float(channels) / float(sampleRate)
                   : 0.0f;
    }

    /// Reads a PCM WAV file (8 or 16 bit, mono or stereo); nullptr with a log line when the
    /// file is missing or not such a file.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, std::string name);
    /// A sine tone, for tests and placeholders.
    static std::shared_ptr<AudioClip> Tone(std::string name, float frequency, float seconds,
                                           int sampleRate = 22050);
};

}  // namespace survival
