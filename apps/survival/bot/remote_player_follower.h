#pragma once
// Keeps other players cheap in a bot's world: a bot only predicts its own player, so theirs
// do not replay moves through a capsule; each frame they are simply put where their latest
// relayed move says. Hundreds of bots in one process stay affordable this way.

#include <vector>

#include "engine/core/ref.h"

namespace survival {

class PlayerMovement;
class World;

class RemotePlayerFollower {
  public:
    explicit RemotePlayerFollower(World& world) : world_(world) {}

    /// After each frame of the world.
    void Update();

  private:
    void Adopt(PlayerMovement& movement);

    World& world_;
    std::vector<Ref<PlayerMovement>> followed_;
    double nextScan_ = 0;
};

}  // namespace survival
