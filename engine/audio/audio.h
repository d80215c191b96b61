#pragma once
// The sound of one world: its device (a null device unless the client sets a real one) and
// the clips by name, loaded from the content folder on first use.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/audio_device.h"
#include "engine/core/world_system.h"

namespace survival {

class World;

class Audio {
  public:
    Audio();
    /// The world's audio, made on first use with a null device.
    static Audio& Of(World& world);
    /// Adds the system that moves the device's time on at the end of every frame.
    static void Install(World& world);

    AudioDevice& device() { return *device_; }
    void SetDevice(std::unique_ptr<AudioDevice> device);
    /// Where clip names are looked up: `<folder>/<name>` or `<folder>/<name>.wav`.
    void SetClipFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    /// The clip of this name, or nullptr (logged once) when there is none.
    std::shared_ptr<const AudioClip> Clip(std::string_view name);
    void AddClip(std::shared_ptr<const AudioClip> clip);

  private:
    std::unique_ptr<AudioDevice> device_;
    std::filesystem::path folder_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::unordered_set<std::string> missing_;
};

class AudioSystem final : public WorldSystem {
  public:
    explicit AudioSystem(World& world) : world_(world) {}
    void EndFrame() override;

  private:
    World& world_;
};

}  // namespace survival
