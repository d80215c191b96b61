#pragma once
// Networked objects placed in a scene (furnaces, storage boxes): made from a spawnable
// template, they exist once, on the server, which spawns them to every client. A client
// that is not also the server drops its own copies, since the server's arrive.

namespace survival {

class World;

/// Server: spawns every root object of the active scene that was made from a spawnable
/// template with a NetworkIdentity. Returns how many were spawned.
int SpawnSceneNetworkObjects(World& world);

/// Remote client: destroys those objects (the server spawns its own to this client).
int RemoveSceneNetworkObjects(World& world);

}  // namespace survival
