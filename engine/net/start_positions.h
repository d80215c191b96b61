#pragma once
// Start positions and the picker that chooses among them. A NetworkStartPosition on an object
// marks its transform as a start position of its world.

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"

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
    /// The next start position with none of `occupied` within `clearance` of it; when every
    /// one has, the one whose nearest occupant is farthest away. nullptr without any.
    Transform* NextFree(const std::vector<Vec3>& occupied, float clearance);
    void Seed(uint32_t seed) { random_.seed(seed); }
    std::size_t size() const;

    void Add(NetworkStartPosition& position);
    void Remove(NetworkStartPosition& position);

  private:
    std::vector<NetworkStartPosition*> Usable() const;
    /// Chooses among `candidates` by the mode.
    Transform* Pick(const std::vector<NetworkStartPosition*>& candidates);

    std::vector<Ref<NetworkStartPosition>> positions_;
    std::size_t next_ = 0;
    std::mt19937 random_{7};
};

}  // namespace survival
