#pragma once
// Raised on a client when its player opens a furnace or a storage box, so the interface can
// show the main panel where the station windows live (the stations know no interface).

#include "engine/core/event.h"

namespace survival {

class GameObject;

struct StationOpened {
    /// The station's object.
    Event<GameObject&> onOpened;
};

}  // namespace survival
