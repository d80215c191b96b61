/*
 * Answers which moving players may be close to a point, using a flat list of (cell key, player)
 * pairs sorted by key instead of a map. Adding or removing a player only marks the list stale; the
 * next query rebuilds it, as does the first query of a new frame or fixed step. The reach is added
 * while building, so a query reads a single cell.
 */
#include "game/player/moving_players.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/player/player_movement.h"

namespace survival {
namespace {

constexpr float kCell = 8;
constexpr int64_t kMostCells = 64;

// Rounds down rather than towards zero: x = -1 gives cell -1, not 0, so the cells beside the
// origin stay separate.
int64_t CellOf(float x) {
    return static_cast<int64_t>(std::floor(x / kCell));
}

int64_t Key(int64_t x, int64_t z) {
    return x * 2'000'003 + z;
}

}  // namespace

void MovingPlayers::Add(PlayerMovement& player) {
    all.push_back(&player);
    built_ = false;
}

void MovingPlayers::Remove(PlayerMovement& player) {
    std::erase(all, &player);
    built_ = false;
}

void MovingPlayers::Build(World& world) {
    cells_.clear();
    everywhere_.clear();
    for (const PlayerMovement* player : all) {
        const Vec3 at = player->transform().position();
        float minX = at.x, maxX = at.x, minZ = at.z, maxZ = at.z;
        auto cover = [&](const Vec3& p) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        };
        if (player->lastClaim()) cover(*player->lastClaim());
        for (const PlayerMovement::Move& move : player->pendingMoves)
            cover(move.position);
        // An infinite bound makes the sum non-finite and has no cell range, so that player is
        // offered to every query.
        if (!std::isfinite(minX + maxX + minZ + maxZ)) {
            everywhere_.push_back(player);
            continue;
        }
        // A player standing at x = 7 covers 4.5 to 9.5 and is listed in cells 0 and 1.
        const int64_t x0 = CellOf(minX - kReach), x1 = CellOf(maxX + kReach);
        const int64_t z0 = CellOf(minZ - kReach), z1 = CellOf(maxZ + kReach);
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostCells) {
            everywhere_.push_back(player);
            continue;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t z = z0; z <= z1; ++z)
                cells_.push_back({Key(x, z), player});
    }
    std::sort(cells_.begin(), cells_.end());
    built_ = true;
    builtFrame_ = world.time().frameCount();
    builtStep_ = world.time().fixedTime();
}

const std::vector<const PlayerMovement*>& MovingPlayers::Near(World& world,
                                                              const PlayerMovement& self,
                                                              const Vec3& at) {
    // Moves are queued as a frame begins and replayed in its steps, so within a step the
    // ground each player covers stays as it was built.
    if (!built_ || builtFrame_ != world.time().frameCount() ||
        builtStep_ != world.time().fixedTime())
        Build(world);
    near_.clear();
    // Entries compare by cell alone, so the null player does not affect the search.
    const Entry key{Key(CellOf(at.x), CellOf(at.z)), nullptr};
    const auto [first, last] = std::equal_range(cells_.begin(), cells_.end(), key);
    for (auto it = first; it != last; ++it)
        if (it->player != &self) near_.push_back(it->player);
    for (const PlayerMovement* player : everywhere_)
        if (player != &self) near_.push_back(player);
    // The next call overwrites this list, and its players are only candidates: the caller still
    // has to measure distances.
    return near_;
}

}  // namespace survival
