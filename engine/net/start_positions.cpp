/*
 * Keeps a list of start positions that components join in Awake and leave in OnDestroy. Each
 * choice first filters the list down to active, enabled positions, then picks at random or by a
 * cursor. NextFree also filters by distance to the occupied places before it uses the same pick.
 */
#include "engine/net/start_positions.h"

#include <algorithm>
#include <limits>

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace survival {

void NetworkStartPosition::Awake() {
    world().Registry<StartPositions>().Add(*this);
}

void NetworkStartPosition::OnDestroy() {
    world().Registry<StartPositions>().Remove(*this);
}

void StartPositions::Add(NetworkStartPosition& position) {
    positions_.emplace_back(position);
}

void StartPositions::Remove(NetworkStartPosition& position) {
    // Entries whose Ref no longer resolves are dropped along the way.
    std::erase_if(positions_,
                  [&](const Ref<NetworkStartPosition>& p) { return !p || p.Get() == &position; });
}

// Inactive positions count too, so this can be above zero while Next returns nullptr.
std::size_t StartPositions::size() const {
    return static_cast<std::size_t>(
        std::count_if(positions_.begin(), positions_.end(), [](const auto& p) { return bool(p); }));
}

std::vector<NetworkStartPosition*> StartPositions::Usable() const {
    std::vector<NetworkStartPosition*> usable;
    for (const auto& p : positions_)
        if (NetworkStartPosition* position = p.Get(); position && position->isActiveAndEnabled())
            usable.push_back(position);
    return usable;
}

Transform* StartPositions::Pick(const std::vector<NetworkStartPosition*>& candidates) {
    if (candidates.empty()) return nullptr;
    std::size_t index;
    if (mode == Mode::RoundRobin) {
        // The candidate list can shrink between calls, hence the modulo: next_ 3 with 2 candidates
        // picks index 1 and leaves next_ at 2.
        index = next_ % candidates.size();
        next_ = index + 1;
    } else {
        index = std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random_);
    }
    return &candidates[index]->transform();
}

Transform* StartPositions::Next() {
    return Pick(Usable());
}

Transform* StartPositions::NextFree(const std::vector<Vec3>& occupied, float clearance) {
    const std::vector<NetworkStartPosition*> usable = Usable();
    std::vector<NetworkStartPosition*> free;
    NetworkStartPosition* leastCrowded = nullptr;
    // Below any distance, so a position with an occupant right on it can still become the
    // fallback.
    float widest = -1;
    for (NetworkStartPosition* position : usable) {
        float nearest = std::numeric_limits<float>::max();
        for (const Vec3& place : occupied)
            nearest = std::min(nearest, glm::distance(place, position->transform().position()));
        // Strictly greater: with clearance 2, an occupant exactly 2 away blocks the position.
        if (nearest > clearance) free.push_back(position);
        if (nearest > widest) {
            widest = nearest;
            leastCrowded = position;
        }
    }
    // The round-robin cursor is shared with Next but counts within the shorter free list here.
    if (!free.empty()) return Pick(free);
    return leastCrowded ? &leastCrowded->transform() : nullptr;
}

}  // namespace survival
