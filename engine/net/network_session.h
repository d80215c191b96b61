#pragma once
// The base of a world's session manager: starts and stops the server, the client or both
// (host), owns the list of spawnable templates, picks start positions and makes player
// objects for connections. The game derives its own session manager from it and overrides
// the hooks.
//
//   auto& session = object.AddComponent<MySessionManager>();
//   session.spawnableTemplates = {"Warrior", "ItemDrop"};
//   session.StartHost();   // or StartServer() / StartClient()

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/enet_transport.h"
#include "engine/net/start_positions.h"

namespace survival {

class NetworkServer;
class NetworkClient;
class NetworkConnection;
class MemoryNetwork;
class Transform;
class GameObject;

class NetworkSession : public Component {
  public:
    /// The server the client connects to (a host name or dotted IPv4 address).
    std::string networkAddress = "localhost";
    uint16_t port = kDefaultPort;
    /// Address the server listens on.
    std::string bindAddress = "0.0.0.0";
    std::size_t maxConnections = 256;
    /// Templates the server may spawn, registered in this order when a side starts.
    std::vector<std::string> spawnableTemplates;
    /// Made for a connection that asks for a player (empty: nothing is made).
    std::string playerTemplate;
    /// Random or round robin ("RoundRobin").
    std::string startPositionMode = "Random";
    /// The client gets ready and asks for a player as soon as it is connected.
    bool autoCreatePlayer = true;
    /// When set, both sides use this in-memory network instead of ENet (tests, tools).
    std::shared_ptr<MemoryNetwork> memoryNetwork;

    template <class V>
    void Fields(V& v) {
        v("networkAddress", networkAddress);
        v("port", port);
        v("bindAddress", bindAddress);
        v("maxConnections", maxConnections);
        v("spawnableTemplates", spawnableTemplates);
        v("playerTemplate", playerTemplate);
        v("startPositionMode", startPositionMode);
        v("autoCreatePlayer", autoCreatePlayer);
    }

    [[nodiscard]] bool StartServer();
    [[nodiscard]] bool StartClient();
    /// Server and client in this world; the client joins its own server.
    [[nodiscard]] bool StartHost();
    void StopServer();
    void StopClient();
    void StopHost();
    bool isNetworkActive() const;

    NetworkServer* server() const;
    NetworkClient* client() const;
    /// The next start position of this world, or nullptr when it has none.
    Transform* GetStartPosition();
    /// Client: asks the server for a player object (OnServerAddPlayer runs there).
    void RequestPlayer();

  protected:
    void OnDestroy() override;

    // --- hooks ---
    virtual void OnStartServer() {}
    virtual void OnStopServer() {}
    virtual void OnStartClient() {}
    virtual void OnStopClient() {}
    /// A connection is authenticated.
    virtual void OnServerConnect(NetworkConnection& /*connection*/) {}
    /// A connection is going; its objects stay in the world unless this destroys them.
    virtual void OnServerDisconnect(NetworkConnection& /*connection*/) {}
    /// A client asked for a player: makes playerTemplate at a start position by default.
    virtual void OnServerAddPlayer(NetworkConnection& connection);
    /// The client is authenticated: gets ready and asks for a player when autoCreatePlayer.
    virtual void OnClientConnect();
    virtual void OnClientDisconnect() {}

  private:
    void RegisterTemplates();
    NetworkServer& EnsureServer();
    NetworkClient& EnsureClient();
    void UseStartPositionMode();
};

}  // namespace survival
