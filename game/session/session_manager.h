#pragma once
// The game's connection life cycle on top of the networking layer. On the server: the lobby
// of logged-in connections, character creation, deletion and selection with their checks and
// error replies, the repeating save and the delayed, saving disconnect. On the client: the
// NetworkState machine, server errors and the last character list.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "engine/net/network_server.h"
#include "game/session/messages.h"
#include "game/session/network_state.h"

namespace survival {

class Database;
class Player;

struct ServerInfo {
    std::string name;
    std::string ip;
};

class SessionManager : public Component {
  public:
    SessionManager();

    /// Client state.
    NetworkState state = NetworkState::Offline;
    /// Server: account of every connection that logged in and has not chosen a character.
    std::map<ConnectionId, std::string> lobby;
    std::vector<ServerInfo> serverList;
    /// Seconds after the last combat that a disconnecting player stays in the world.
    float combatLogoutDelay = 5;
    int characterLimit = 4;
    int characterNameMaxLength = 16;
    /// Seconds between two saves of everything persistent.
    float saveInterval = 60;
    bool showDebugGUI = true;
    /// Metres within which a player observes other objects (and hears local chat); 0: all.
    float visibilityRange = 0;
    /// Most objects a player observes besides its own, the nearest; 0: no limit.
    int maxObserved = 0;
    /// The player class templates, in registration order (the class index).
    std::vector<const ObjectTemplate*> playerClasses;
    /// Client: the last character list received.
    CharactersAvailableMsg charactersAvailableMsg;
    /// Client: what the popup shows (errors and the disconnect notice), lines appended.
    std::string popupText;

    /// Client: raised on every state change, every error text and every character list.
    Event<NetworkState> onStateChanged;
    Event<const std::string&> onClientError;
    Event<const CharactersAvailableMsg&> onCharactersAvailable;
    /// Client: raised with each notice for the popup (the front end's popup shows it).
    Event<const std::string&> onPopup;

    template <class V>
    void Fields(V& v) {
        v("combatLogoutDelay", combatLogoutDelay);
        v("characterLimit", characterLimit);
        v("characterNameMaxLength", characterNameMaxLength);
        v("saveInterval", saveInterval);
        v("showDebugGUI", showDebugGUI);
        v("visibilityRange", visibilityRange);
        v("maxObserved", maxObserved);
    }

    // --- starting and stopping (the platform part) ---
    /// Starts the server: connects the database, registers the handlers, starts the save.
    [[nodiscard]] bool StartServer(std::unique_ptr<ServerTransport> transport);
    [[nodiscard]] bool StartClient(std::unique_ptr<ClientTransport> transport);
    /// Server and client in this world; `transport` may be null for a host without remote clients.
    [[nodiscard]] bool StartHost(std::unique_ptr<ServerTransport> transport);
    /// Orderly stop: saves every online player as offline and every world object, then stops.
    /// False when something could not be saved (logged).
    bool StopServer();
    void StopClient();
    void StopHost();
    NetworkServer* server() const;
    NetworkClient* client() const;

    /// Quits the application (the quit buttons of the screens).
    static void Quit(World& world);

    // --- shared ---
    /// At most `characterNameMaxLength` characters of ASCII letters, digits and underscores.
    bool IsAllowedCharacterName(const std::string& name) const;
    std::vector<const ObjectTemplate*> FindPlayerClasses() const;

    // --- server ---
    void ServerSendError(NetworkConnection& connection, const std::string& text, bool disconnect);
    CharactersAvailableMsg MakeCharactersAvailableMessage(const std::string& account);
    /// A new character of the class at the start position with its creation defaults.
    GameObject* CreateCharacter(const ObjectTemplate& playerClass, const std::string& name,
                                const std::string& account);
    /// Saves all online players, storages, furnaces and structures.
    void Save();
    /// The same, with the players stored as online or (on an orderly stop) offline; false
    /// when any of it failed (logged).
    bool SaveEverything(bool playersOnline);
    /// The character objects of the online players.
    std::vector<GameObject*> OnlinePlayerObjects() const;
    /// Players who left but whose logout save failed: they stay in the world, offline, until
    /// a save of them succeeds.
    std::vector<GameObject*> UnsavedLeavers() const;

    // --- client ---
    void SetState(NetworkState next);

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    Database* database() const;
    void RegisterSpawnableTemplates();
    void OnServerConnect(NetworkConnection& connection);
    void OnServerCharacterCreate(NetworkConnection& connection, const CharacterCreateMsg& message);
    void OnServerCharacterSelect(NetworkConnection& connection, const CharacterSelectMsg& message);
    void OnServerCharacterDelete(NetworkConnection& connection, const CharacterDeleteMsg& message);
    void OnServerDisconnect(NetworkConnection& connection);
    Routine DoServerDisconnect(ConnectionId connection, Ref<GameObject> player, double delay);
    void OnClientError(const ErrorMsg& message);
    void OnClientCharactersAvailable(const CharactersAvailableMsg& message);
    void OnClientDisconnect();
    void ShowPopup(const std::string& text);
    const std::string* LobbyAccount(const NetworkConnection& connection) const;
    /// The (account, character name) a lobby request's index picks; answers the refusals.
    std::optional<std::pair<std::string, std::string>> LobbyCharacter(
        NetworkConnection& connection, int32_t index, const std::string& notInLobbyLog,
        const std::string& notInLobbyError);

    /// Saves the unsaved leavers as offline and destroys those that were saved.
    bool SaveLeavers();
    /// Saves a leaving player offline and destroys it, or keeps it for the next save.
    void FinishLeaving(GameObject& player);

    bool serverStarted_ = false;
    bool clientStarted_ = false;
    std::vector<Ref<GameObject>> unsavedLeavers_;
    // The network systems outlive a stop, and so do the listeners added to them.
    bool serverListening_ = false;
    bool clientListening_ = false;
};

}  // namespace survival
