#pragma once
// A world on a manual clock for tests, with helpers to step it.

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/world.h"

namespace survival::test {

class TestWorld : public World {
  public:
    using World::World;
    /// Runs `frames` frames of `dt` seconds each.
    void Step(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i)
            Tick(dt);
    }
    /// Runs as many frames of `dt` as make up `seconds` (rounded to whole frames).
    void Advance(double seconds, float dt = 0.02f) {
        const long long frames = std::llround(seconds / dt);
        for (long long i = 0; i < frames; ++i)
            Tick(dt);
    }
};

/// The repository's content folder.
inline std::filesystem::path ContentDir() {
    return SURVIVAL_CONTENT_DIR;
}

/// A fresh empty folder below the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace survival::test
