#pragma once
// What a reload display reads: how long the running reload still blocks the player. The
// player's reloading part implements it; nothing else needs to know that part.

namespace survival {

class IReloadTimeSource {
  public:
    virtual ~IReloadTimeSource() = default;
    /// Seconds until the running reload ends; 0 or less when none runs.
    virtual double remainingReloadTime() const = 0;
};

}  // namespace survival
