/*
 * Keeps a list of player and station pairs and finds everything linked through it. Record adds
 * pairs, GroupOf follows them outward from one player, and Forget drops the pairs of the given
 * stations.
 */
#include "game/stations/station_touches.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace survival {

namespace {
template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

void StationTouches::Record(GameObject& station, const std::string& player) {
    const Ref<GameObject> ref(station);
    for (const Touch& touch : touches)
        if (touch.station == ref && touch.player == player) return;
    touches.push_back({ref, player});
}

StationTouches::Group StationTouches::GroupOf(const std::string& player) const {
    Group group;
    group.players.push_back(player);
    // Passes repeat until one adds nothing, since a pair may come before its link is known. With
    // (box2, B), (box1, B), (box1, A) and a start at A, the passes add box1, then B, then box2,
    // and the fourth ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Touch& touch : touches) {
            if (!touch.station) continue;
            const bool hasPlayer = Contains(group.players, touch.player);
            const bool hasStation = Contains(group.stations, touch.station);
            if (hasPlayer && !hasStation) {
                group.stations.push_back(touch.station);
                grew = true;
            } else if (hasStation && !hasPlayer) {
                group.players.push_back(touch.player);
                grew = true;
            }
        }
    }
    return group;
}

void StationTouches::Forget(const std::vector<Ref<GameObject>>& stations) {
    std::erase_if(touches, [&](const Touch& touch) {
        return !touch.station || Contains(stations, touch.station);
    });
}

}  // namespace survival
