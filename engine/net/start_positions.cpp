#include "engine/net/start_positions.h"

#include <algorithm>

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
    std::erase_if(positions_,
                  [&](const Ref<NetworkStartPosition>& p) { return !p || p.Get() == &position; });
}

std::size_t StartPositions::size() const {
    return static_cast<std::size_t>(
        std::count_if(positions_.begin(), positions_.end(), [](const auto& p) { return bool(p); }));
}

Transform* StartPositions::Next() {
    std::vector<NetworkStartPosition*> usable;
    for (const auto& p : positions_)
        if (NetworkStartPosition* position = p.Get(); position && position->isActiveAndEnabled())
            usable.push_back(position);
    if (usable.empty()) return nullptr;
    std::size_t index;
    if (mode == Mode::RoundRobin) {
        index = next_ % usable.size();
        next_ = index + 1;
    } else {
        index = std::uniform_int_distribution<std::size_t>(0, usable.size() - 1)(random_);
    }
    return &usable[index]->transform();
}

}  // namespace survival
