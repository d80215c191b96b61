#pragma once
// Which players moved items into or out of which stations since the world was last saved.
// A leaving player's save takes these stations along (and the other players who touched
// them), so an item moved between a bag and a box is saved on both sides or on neither.

#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace survival {

class GameObject;
class World;

struct StationTouches {
    struct Touch {
        Ref<GameObject> station;
        std::string player;
    };
    std::vector<Touch> touches;

    /// Notes that `player` (a character name) changed the station's slots.
    void Record(GameObject& station, const std::string& player);
    /// Everything the world save covers from now on.
    void Clear() { touches.clear(); }

    /// What must be saved with `player`: the stations it touched, the other players who
    /// touched those, their stations, and so on.
    struct Group {
        std::vector<std::string> players;
        std::vector<Ref<GameObject>> stations;
    };
    Group GroupOf(const std::string& player) const;
    /// Forgets the touches of these stations (they were just saved with all their players).
    void Forget(const std::vector<Ref<GameObject>>& stations);
};

}  // namespace survival
