#pragma once
// Start positions and the picker that chooses among them. A NetworkStartPosition on an object
// marks its transform as a start position of its world.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace survival {

class Transform;

/// Marks its object's position and rotation as a start position.
class NetworkStartPosition : public Component {
  protected:
    void Awake() override;
    void OnDestroy() override;
};

/// The world's start positions (world.Registry<StartPositions>()).
class StartPositions {
  public:
    enum class Mode { Random, RoundRobin };
    /// How Next chooses.
    Mode mode = Mode::Random;

    /// The next start position, or nullptr when the world has none (inactive ones are skipped).
    Transform* Next();
    void Seed(uint32_t seed) { random_.seed(seed); }
    std::size_t size() const;

    void Add(NetworkStartPosition& position);
    void Remove(NetworkStartPosition& position);

  private:
    std::vector<Ref<NetworkStartPosition>> positions_;
    std::size_t next_ = 0;
    std::mt19937 random_{7};
};

}  // namespace survival
