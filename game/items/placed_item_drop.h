#pragma once
// A place in a level where an item drop lies from the start: once the server runs, the drop
// template is spawned here (once). Clients do nothing; they see the spawned drop.
//
//   { "name": "Spring", "position": [0, 0, 8],
//     "components": [{ "type": "PlacedItemDrop", "drop": "WaterBottleSpring" }] }

#include <string>

#include "engine/core/component.h"

namespace survival {

class PlacedItemDrop : public Component {
  public:
    /// The item-drop template to spawn.
    std::string drop;

    template <class V>
    void Fields(V& v) {
        v("drop", drop);
    }

  protected:
    void Update() override;

  private:
    bool placed_ = false;
};

}  // namespace survival
