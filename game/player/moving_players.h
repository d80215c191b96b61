#pragma once
// The world's players with movement, for the server's checks of one against the others. Looking
// at every player for every replayed move costs the square of the players, so the players near a
// point come from a grid of the ground each covers in one fixed step: where it is, its last claim
// and every move still queued, which is everywhere it can be until the step ends.

#include <cstdint>
#include <vector>

#include "engine/math/vector.h"

namespace survival {

class PlayerMovement;
class World;

class MovingPlayers {
  public:
    std::vector<PlayerMovement*> all;

    void Add(PlayerMovement& player);
    void Remove(PlayerMovement& player);
    /// A player moved other than by its queued moves, or queued more: the grid is built again.
    void Invalidate() { built_ = false; }
    /// The players other than `self` whose ground in this step comes within `kReach` of `at`.
    const std::vector<const PlayerMovement*>& Near(World& world, const PlayerMovement& self,
                                                   const Vec3& at);

    /// The widest reach asked about (two capsules' radii and skins) with room for a replay that
    /// ends off its claim.
    static constexpr float kReach = 2.5f;

  private:
    void Build(World& world);

    struct Entry {
        int64_t cell;
        const PlayerMovement* player;
        bool operator<(const Entry& other) const { return cell < other.cell; }
    };
    std::vector<Entry> cells_;
    /// Players whose ground spans too many cells to list them in each.
    std::vector<const PlayerMovement*> everywhere_;
    std::vector<const PlayerMovement*> near_;
    bool built_ = false;
    uint64_t builtFrame_ = 0;
    double builtStep_ = 0;
};

}  // namespace survival
