#pragma once
// What world objects that a player can use implement (doors, furnaces, item drops, storages).
// The player's interaction finds it on the object whose collider its look ray hits.

#include <string>

namespace survival {

class Player;

class Interactable {
  public:
    virtual ~Interactable() = default;
    /// The prompt the interface shows while the object is targeted.
    virtual std::string GetInteractionText() = 0;
    /// On the interacting client, before the command goes out (opening a window, say).
    virtual void OnInteractClient(Player& player) = 0;
    /// The authoritative reaction, on the server, after its own range and sight check.
    virtual void OnInteractServer(Player& player) = 0;
};

}  // namespace survival
