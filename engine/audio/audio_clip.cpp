/*
 * Builds clips of 16-bit samples, either decoded from a WAV file or generated as a sine. LoadWav
 * reads the whole file into memory, walks its chunks to find the format and the sample data, and
 * makes the clip only after both have been checked. A failed check logs and returns nullptr, so a
 * caller never gets a half-filled clip.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace survival {

namespace {
// Puts the bytes together in little-endian order by hand, so the result depends neither on the
// host's byte order nor on the alignment of `p`; bytes 44 AC 00 00 give 44100.
uint32_t U32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Warning("sound " + path.string() + " cannot be read");
        return nullptr;
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        log::Warning("sound " + path.string() + " is not usable: " + why);
        return nullptr;
    };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* samples = nullptr;
    std::size_t sampleBytes = 0;
    // Walk the chunks; every length is checked against what is left.
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const uint32_t size = U32(&data[at + 4]);
        const std::size_t body = at + 8;
        // The loop condition keeps `body` within the data, so this subtraction cannot wrap,
        // whereas `body + size` could where size_t has 32 bits.
        if (size > data.size() - body) return fail("chunk runs past the end");
        if (std::memcmp(&data[at], "fmt ", 4) == 0 && size >= 16) {
            format = U16(&data[body]);
            channels = U16(&data[body + 2]);
            rate = int(U32(&data[body + 4]));
            bits = U16(&data[body + 14]);
        } else if (std::memcmp(&data[at], "data", 4) == 0) {
            samples = &data[body];
            sampleBytes = size;
        }
        // Chunks are padded to an even length that `size` does not count: a 5-byte chunk with its
        // body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    if (format != 1) return fail("only uncompressed PCM is supported");
    if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16))
        return fail("needs 8 or 16 bits, one or two channels");
    if (!samples) return fail("no sample data");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = rate;
    clip->channels = channels;
    if (bits == 16) {
        clip->samples.resize(sampleBytes / 2);
        for (std::size_t i = 0; i < clip->samples.size(); ++i)
            clip->samples[i] = int16_t(U16(samples + 2 * i));
    } else {
        // 8-bit WAV samples are unsigned with silence at 128, so 0, 128 and 255 become -32768, 0
        // and 32512.
        clip->samples.resize(sampleBytes);
        for (std::size_t i = 0; i < sampleBytes; ++i)
            clip->samples[i] = int16_t((int(samples[i]) - 128) << 8);
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float frequency, float seconds,
                                           int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    // Half a second at 22050 gives 11025 samples; a negative duration gives an empty clip.
    const auto count = static_cast<std::size_t>(std::max(0.0f, seconds) * float(sampleRate));
    clip->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        clip->samples[i] =
            int16_t(12000 * std::sin(6.2831853f * frequency * float(i) / float(sampleRate)));
    return clip;
}

}  // namespace survival
