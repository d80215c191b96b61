#pragma once
// Locks and hides the cursor for the game view unless one of the listed interface windows is
// open, a text field has focus (typing a chat line) or a click on the interface is under way;
// mouse look and item use work only while it is locked.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace survival {

class NetworkIdentity;

class CursorLocking : public Component {
  public:
    /// Names of the interface windows (objects) that free the cursor while they are active.
    std::vector<std::string> windowsThatUnlockCursor;

    template <class V>
    void Fields(V& v) {
        v("windowsThatUnlockCursor", windowsThatUnlockCursor);
    }

    /// Whether any of the windows is open now.
    bool AnyWindowOpen() const;

  protected:
    void Update() override;

  private:
    Ref<NetworkIdentity> identity_;  // kept: every player's copy asks each frame
    /// The objects named in the list, on or off, found again only when objects, components or
    /// names changed: a search of the world by name for each window each frame cost more than
    /// the rest of the player.
    mutable std::vector<Ref<GameObject>> windows_;
    mutable std::optional<World::Versions> windowsFound_;
    mutable std::vector<std::string> namesFound_;
};

}  // namespace survival
