/*
 * Tests sound playback against a NullAudioDevice, whose voices can be counted and queried, and the
 * reading of WAV files. A source finds its clip by name, among clips added in memory or in the
 * clip folder, and starts voices on the device. The world's frames then move time on, carry volume
 * changes over and end finished voices, so the tests step the world before they look at the device
 * again.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

struct AudioFixture {
    // Install comes before the clips and the source. The clip lengths matter to the tests: beep
    // lasts 1 s, step 0.25 s.
    AudioFixture() {
        Audio::Install(world);
        Audio::Of(world).AddClip(AudioClip::Tone("beep", 440, 1.0f));
        Audio::Of(world).AddClip(AudioClip::Tone("step", 220, 0.25f));
        source = &world.CreateObject("Speaker").AddComponent<AudioSource>();
    }
    // The cast holds only as long as Install gives the world a NullAudioDevice.
    NullAudioDevice& device() { return static_cast<NullAudioDevice&>(Audio::Of(world).device()); }
    test::TestWorld world;
    AudioSource* source;
};

TEST(AudioSource, PlaysAClipOnceOrLooping) {
    AudioFixture f;
    f.source->clip = "beep";
    f.source->Play();
    f.world.Advance(0.5);
    EXPECT_TRUE(f.source->isPlaying());
    EXPECT_NEAR(f.source->playbackTime(), 0.5f, 0.03f);
    // 0.5 s and 0.6 s make 1.1 s, past the end of the 1 s clip.
    f.world.Advance(0.6);
    EXPECT_FALSE(f.source->isPlaying());

    f.source->loop = true;
    f.source->Play();
    // Two and a half rounds of the clip, so it must have started over twice.
    f.world.Advance(2.5);
    EXPECT_TRUE(f.source->isPlaying());
    f.source->Stop();
    EXPECT_FALSE(f.source->isPlaying());
}

TEST(AudioSource, OneShotsPlayOnTopAndFollowTheVolume) {
    AudioFixture f;
    f.source->clip = "beep";
    f.source->volume = 0.8f;
    f.source->Play();
    f.source->PlayOneShot("step", 0.5f);
    EXPECT_EQ(f.device().voiceCount(), 2u);
    f.world.Step();
    f.source->volume = 0.2f;  // the heartbeat changes volume every frame
    f.world.Step();
    EXPECT_EQ(f.device().voiceCount(), 2u);
    EXPECT_TRUE(f.source->isPlaying());
    // Longer than the 0.25 s of step but well within the 1 s of beep, so one voice is left.
    f.world.Advance(0.3);
    EXPECT_EQ(f.device().voiceCount(), 1u) << "the one-shot ended";
    // About 0.34 s of beep have played, so the silence after this comes from the destruction and
    // not from the clip's end.
    f.world.Destroy(f.source->gameObject());
    f.world.Step();
    EXPECT_EQ(f.device().voiceCount(), 0u) << "sounds end with their object";
}

TEST(AudioSource, VolumeChangesReachTheDevice) {
    AudioFixture f;
    f.source->clip = "beep";
    f.source->loop = true;
    f.source->Play();
    f.source->volume = 0.25f;
    f.world.Step();
    // Only one voice plays; its volume is what the source says now.
    ASSERT_EQ(f.device().voiceCount(), 1u);
    EXPECT_FLOAT_EQ(f.device().VolumeOf(f.device().voices()[0]), 0.25f);
}

// Writes a mono 16-bit PCM file at 8000 Hz in which sample i has the value i. For 4000 samples the
// header announces 8000 data bytes, which is 0.5 s. With truncate the header stays the same but
// half the samples follow, so the file is shorter than it claims. Numbers go out in the machine's
// byte order, which suits WAV on a little-endian host.
void WriteWav(const std::filesystem::path& file, int samples, bool truncate) {
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    u32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 1);
    u16(out, 1);
    u32(out, 8000);
    u32(out, 16000);
    u16(out, 2);
    u16(out, 16);
    out.write("data", 4);
    u32(out, uint32_t(samples * 2));
    for (int i = 0; i < (truncate ? samples / 2 : samples); ++i)
        u16(out, uint16_t(i));
}

TEST(AudioSource, MissingOrUnsafeClipsPlayNothing) {
    AudioFixture f;
    // A playable sound beside the clip folder: only the guard keeps a name from reaching it.
    test::TempDir root;
    const auto clips = root.path() / "clips";
    std::filesystem::create_directories(clips);
    WriteWav(root.path() / "outside.wav", 4000, false);
    // Shows that the file itself loads, so a null clip below cannot be blamed on a bad file.
    ASSERT_NE(AudioClip::LoadWav(root.path() / "outside.wav", "outside"), nullptr);
    Audio::Of(f.world).SetClipFolder(clips);
    const std::string absolute = (root.path() / "outside.wav").string();
    // The names climb out with and without the extension, climb only after a harmless first
    // folder, or are absolute; joining an absolute path to a folder with std::filesystem would
    // drop the folder.
    for (const std::string& name :
         {std::string("nothing"), std::string("../outside"), std::string("../outside.wav"),
          std::string("sub/../../outside"), absolute}) {
        f.source->clip = name;
        f.source->Play();
        f.source->PlayOneShot(name);
        EXPECT_FALSE(f.source->isPlaying()) << name;
        EXPECT_EQ(Audio::Of(f.world).Clip(name), nullptr) << name;
    }
    EXPECT_EQ(f.device().voiceCount(), 0u);
}

TEST(AudioClip, ReadsPcmWavAndRefusesBrokenFiles) {
    test::TempDir dir;
    WriteWav(dir.path() / "good.wav", 4000, false);
    WriteWav(dir.path() / "short.wav", 4000, true);
    auto good = AudioClip::LoadWav(dir.path() / "good.wav", "good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->sampleRate, 8000);
    EXPECT_FLOAT_EQ(good->length(), 0.5f);
    // Sample 3 was written as 3, so this catches a wrong data offset or sample width.
    EXPECT_EQ(good->samples[3], 3);
    EXPECT_EQ(AudioClip::LoadWav(dir.path() / "short.wav", "short"), nullptr);
    EXPECT_EQ(AudioClip::LoadWav(dir.path() / "none.wav", "none"), nullptr);

    // Clips by name come from the clip folder.
    test::TestWorld world;
    Audio::Of(world).SetClipFolder(dir.path());
    EXPECT_NE(Audio::Of(world).Clip("good"), nullptr);
}

}  // namespace
}  // namespace survival
