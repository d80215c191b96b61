/*
 * Starts and stops a world's networking as server, client or host, and gives connections their
 * player. Each start creates the needed system on first use, registers the templates, hands over a
 * transport and calls its start hook only on success. The systems' events lead back here: a
 * connected client reports ready and sends AddPlayerMsg, and the server answers by instantiating
 * the player template and spawning it for that connection. Stopping leaves the systems in the
 * world, ready for another start.
 */
#include "engine/net/network_session.h"

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/add_player_message.h"
#include "engine/net/authenticator.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"

namespace survival {

// Missing content is an error only when there are names to register. The result of each
// registration is dropped, so a failing name does not stop the start.
void NetworkSession::RegisterTemplates() {
    const Content* content = world().content();
    if (!content) {
        if (!spawnableTemplates.empty()) log::Error("spawnable templates need loaded content");
        return;
    }
    auto& registry = world().Registry<SpawnableTemplates>();
    for (const auto& name : spawnableTemplates)
        (void)registry.Register(name, content->templates());
}

// Only the exact text "RoundRobin" selects that mode; any other value, such as "roundrobin", gives
// Random.
void NetworkSession::UseStartPositionMode() {
    world().Registry<StartPositions>().mode = startPositionMode == "RoundRobin"
                                                  ? StartPositions::Mode::RoundRobin
                                                  : StartPositions::Mode::Random;
}

// Handlers and listeners are added only on creation, so a restart does not register them twice.
// The authenticator is also looked up just then.
NetworkServer& NetworkSession::EnsureServer() {
    if (NetworkServer* existing = server()) return *existing;
    auto& created = world().AddSystem<NetworkServer>(world());
    created.SetAuthenticator(GetComponent<Authenticator>());
    created.onConnected.AddListener(lifetime(),
                                    [this](NetworkConnection& c) { OnServerConnect(c); });
    created.onDisconnected.AddListener(lifetime(),
                                       [this](NetworkConnection& c) { OnServerDisconnect(c); });
    // The handler is not bound to lifetime() as the listeners are, so it holds a Ref and does
    // nothing once the session is gone. Registration keeps the default of requiring
    // authentication.
    created.RegisterHandler<AddPlayerMsg>(
        [self = Ref<NetworkSession>(this)](NetworkConnection& c, const AddPlayerMsg&) {
            if (NetworkSession* session = self.Get()) session->OnServerAddPlayer(c);
        });
    return created;
}

NetworkClient& NetworkSession::EnsureClient() {
    if (NetworkClient* existing = client()) return *existing;
    auto& created = world().AddSystem<NetworkClient>(world());
    created.SetAuthenticator(GetComponent<Authenticator>());
    created.onConnected.AddListener(lifetime(), [this] { OnClientConnect(); });
    created.onDisconnected.AddListener(lifetime(), [this] { OnClientDisconnect(); });
    return created;
}

NetworkServer* NetworkSession::server() const {
    return world().GetSystem<NetworkServer>();
}
NetworkClient* NetworkSession::client() const {
    return world().GetSystem<NetworkClient>();
}

bool NetworkSession::isNetworkActive() const {
    const NetworkServer* s = server();
    const NetworkClient* c = client();
    return (s && s->active()) || (c && c->active());
}

bool NetworkSession::StartServer() {
    NetworkServer& s = EnsureServer();
    if (s.active()) {
        log::Warning("StartServer: the server is already running");
        return false;
    }
    RegisterTemplates();
    UseStartPositionMode();
    // Copied at every start, so the server's cap matches the one given to the Enet transport.
    s.maxConnections = maxConnections;
    std::unique_ptr<ServerTransport> transport;
    if (memoryNetwork)
        transport = memoryNetwork->Listen(networkAddress);
    else
        transport = std::make_unique<EnetServerTransport>(
            EnetServerSettings{bindAddress, port, maxConnections});
    if (!s.Start(std::move(transport))) return false;
    log::Info("server started on port " + std::to_string(port));
    OnStartServer();
    return true;
}

bool NetworkSession::StartClient() {
    NetworkClient& c = EnsureClient();
    if (c.active()) {
        log::Warning("StartClient: the client is already running");
        return false;
    }
    RegisterTemplates();
    std::unique_ptr<ClientTransport> transport;
    if (memoryNetwork)
        transport = memoryNetwork->Connect(networkAddress);
    else
        transport = std::make_unique<EnetClientTransport>(networkAddress, port);
    if (!c.Connect(std::move(transport))) return false;
    OnStartClient();
    return true;
}

// A server that is already running makes this fail and is left running. If only the client's
// connection fails, the server just started is stopped again, so no half host remains.
bool NetworkSession::StartHost() {
    if (!StartServer()) return false;
    NetworkClient& c = EnsureClient();
    if (!c.ConnectHost(*server())) {
        StopServer();
        return false;
    }
    OnStartClient();
    return true;
}

void NetworkSession::StopClient() {
    if (NetworkClient* c = client(); c && c->active()) {
        c->Disconnect();
        OnStopClient();
    }
}

void NetworkSession::StopServer() {
    if (NetworkServer* s = server(); s && s->active()) {
        s->Stop();
        log::Info("server stopped");
        OnStopServer();
    }
}

// The client leaves first, while its server is still running. Either half does nothing when
// inactive, so this suits every role.
void NetworkSession::StopHost() {
    StopClient();
    StopServer();
}

void NetworkSession::OnDestroy() {
    StopHost();
}

Transform* NetworkSession::GetStartPosition() {
    return world().Registry<StartPositions>().Next();
}

void NetworkSession::RequestPlayer() {
    if (NetworkClient* c = client(); c && c->active())
        c->Send(AddPlayerMsg{});
    else
        log::Warning("RequestPlayer: no client is active");
}

// Without a player template requests are ignored silently, and a connection that already has a
// player gets no second one. With no start position the player appears at the origin, unrotated.
void NetworkSession::OnServerAddPlayer(NetworkConnection& connection) {
    if (playerTemplate.empty()) return;
    if (connection.playerObject()) {
        log::Warning(connection.Describe() + " already has a player");
        return;
    }
    Vec3 position{0, 0, 0};
    Quat rotation = quat::identity;
    if (Transform* start = GetStartPosition()) {
        position = start->position();
        rotation = start->rotation();
    }
    GameObject* player = world().Registry<SpawnableTemplates>().Instantiate(world(), playerTemplate,
                                                                            position, rotation);
    // An object the server refuses to spawn would otherwise stay in the world with no connection
    // owning it.
    if (player && !server()->SpawnPlayer(*player, connection)) world().Destroy(*player);
}

// Ready goes first because the server shows a connection nothing, not even its own objects, until
// it is ready. With autoCreatePlayer off neither step happens here, so game code has to do both.
void NetworkSession::OnClientConnect() {
    if (!autoCreatePlayer) return;
    client()->Ready();
    RequestPlayer();
}

}  // namespace survival
