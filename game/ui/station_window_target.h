#pragma once
// Which station a station window shows: the one the local player targets, while the player is
// alive and near enough to use it (the server's own checks), so walking away or dying closes
// the window even while the pointer rests on it and the target is kept.

#include "engine/core/world.h"
#include "game/player/player.h"
#include "game/player/player_interaction.h"
#include "game/stations/station_reach.h"

namespace survival {

/// The `T` (Furnace or Storage) that `player` can use now, or nullptr.
template <class T>
T* OpenStation(Player& player) {
    const PlayerInteraction* interaction = player.interaction();
    auto* target = interaction ? dynamic_cast<Component*>(interaction->current()) : nullptr;
    T* station = target ? target->GetComponent<T>() : nullptr;
    if (!station || !PlayerCanReach(player, station->gameObject())) return nullptr;
    return station;
}

}  // namespace survival
