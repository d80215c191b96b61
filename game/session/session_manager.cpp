/*
 * Runs both ends of a session: starting and stopping, the character messages, saving, and the
 * client's NetworkState. On the server a connection waits in lobby, where LoginAuthenticator puts
 * it, until a successful select spawns its player and removes the entry. A disconnect may be
 * delayed after combat; the player is then saved and only after that destroyed, with
 * unsavedLeavers_ holding those whose save is still due. On the client, incoming messages, the
 * local player's appearance and disconnects drive SetState, which notifies the listeners.
 */
#include "game/session/session_manager.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/net/add_player_message.h"
#include "engine/net/network_identity.h"
#include "engine/net/spawnable_templates.h"
#include "game/persistence/character_persistence.h"
#include "game/persistence/database.h"
#include "game/player/free_start_position.h"
#include "game/player/player.h"
#include "game/session/login_authenticator.h"
#include "game/session/name_rules.h"
#include "game/session/scene_network_objects.h"
#include "game/session/world_save.h"
#include "game/stations/station_persistence.h"
#include "game/survival/combat.h"

namespace survival {

std::string_view ToString(NetworkState state) {
    switch (state) {
        case NetworkState::Offline:
            return "Offline";
        case NetworkState::Handshake:
            return "Handshake";
        case NetworkState::Lobby:
            return "Lobby";
        case NetworkState::World:
            return "World";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "?";
}

void CharactersAvailableMsg::Load(const std::vector<Player*>& players) {
    // An empty player list still yields a present list, sent as count 0 and not as -1. The
    // pointers must not be null.
    characters.emplace();
    for (const Player* player : players)
        characters->push_back({player->gameObject().name(), player->className});
}

SessionManager::SessionManager() {
    serverList.push_back({"Local", "localhost"});
}

Database* SessionManager::database() const {
    return Database::singleton(world());
}
// Null until StartServer has added the system to the world; client() depends on StartClient in the
// same way.
NetworkServer* SessionManager::server() const {
    return world().GetSystem<NetworkServer>();
}
NetworkClient* SessionManager::client() const {
    return world().GetSystem<NetworkClient>();
}

// The order matters: FindPlayerClasses reads the registry that RegisterSpawnableTemplates fills,
// and playerClasses would come out empty if that registry had not been filled yet.
void SessionManager::Awake() {
    RegisterSpawnableTemplates();
    playerClasses = FindPlayerClasses();
}

// Destroying the manager of a running server still saves, because StopServer does. After an
// explicit stop the flags are false and nothing runs twice.
void SessionManager::OnDestroy() {
    if (serverStarted_) StopServer();
    if (clientStarted_) StopClient();
}

void SessionManager::RegisterSpawnableTemplates() {
    const Content* content = world().content();
    if (!content) return;
    auto& spawnables = world().Registry<SpawnableTemplates>();
    // The registry belongs to the world, so it may already be filled by an earlier manager; the
    // templates are registered only once.
    if (!spawnables.templates().empty()) return;
    for (const auto& name : content->templates().names())
        spawnables.Register(name, content->templates());
}

// The order of the result is part of the protocol: classIndex in CharacterCreateMsg is a position
// in this list.
std::vector<const ObjectTemplate*> SessionManager::FindPlayerClasses() const {
    std::vector<const ObjectTemplate*> classes;
    for (const ObjectTemplate* t : world().Registry<SpawnableTemplates>().templates())
        for (const auto& component : t->root().components)
            if (component.entry->type == std::type_index(typeid(Player))) {
                classes.push_back(t);
                break;
            }
    return classes;
}

bool SessionManager::IsAllowedCharacterName(const std::string& name) const {
    return IsAllowedName(name, characterNameMaxLength);
}

// --- starting and stopping -------------------------------------------------------------------

bool SessionManager::StartServer(std::unique_ptr<ServerTransport> transport) {
    // The database comes first, so a failed connection returns before any server system, handler
    // or listener is set up.
    Database* db = database();
    if (!db || !db->Connect()) {
        log::Error("server not started: no database");
        return false;
    }
    NetworkServer* s = server();
    if (!s) s = &world().AddSystem<NetworkServer>(world());
    s->SetAuthenticator(GetComponent<LoginAuthenticator>());
    s->visibilityRange = visibilityRange;
    // A negative limit becomes 0 before the cast; -1 would otherwise turn into the largest size_t.
    s->maxObserved = static_cast<std::size_t>(std::max(maxObserved, 0));
    // The three character handlers check the lobby themselves, so they can refuse a connection
    // that is already in the world.
    s->RegisterHandler<CharacterCreateMsg>(
        [this](NetworkConnection& c, const CharacterCreateMsg& m) {
            OnServerCharacterCreate(c, m);
        });
    s->RegisterHandler<CharacterSelectMsg>(
        [this](NetworkConnection& c, const CharacterSelectMsg& m) {
            OnServerCharacterSelect(c, m);
        });
    s->RegisterHandler<CharacterDeleteMsg>(
        [this](NetworkConnection& c, const CharacterDeleteMsg& m) {
            OnServerCharacterDelete(c, m);
        });
    // Players come only from a character selection.
    s->RegisterHandler<AddPlayerMsg>([](NetworkConnection&, const AddPlayerMsg&) {
        log::Warning("Use the CharacterSelectMsg instead");
    });
    // A second start (host again after a refused login) must not answer everything twice.
    if (!serverListening_) {
        serverListening_ = true;
        s->onConnected.AddListener(lifetime(),
                                   [this](NetworkConnection& c) { OnServerConnect(c); });
        s->onDisconnected.AddListener(lifetime(),
                                      [this](NetworkConnection& c) { OnServerDisconnect(c); });
    }
    // Without a transport the server takes only the local client, which StartHost connects next.
    if (transport) {
        if (!s->Start(std::move(transport))) return false;
    } else {
        s->StartLocalOnly();
    }
    // This must follow the start, since SpawnSceneNetworkObjects does nothing on an inactive
    // server.
    SpawnSceneNetworkObjects(world());
    LoadStructures(*db, world());
    // The timer is set only after the stored structures are loaded, and the first save comes a
    // full saveInterval later.
    InvokeRepeating("Save", saveInterval, saveInterval, [this] { Save(); });
    serverStarted_ = true;
    return true;
}

// Returns true when there was nothing to stop, otherwise whether everything was saved. The flag is
// cleared first, so a further call returns at once.
bool SessionManager::StopServer() {
    if (!serverStarted_) return true;
    serverStarted_ = false;
    log::Info("OnStopServer");
    CancelInvoke("Save");
    // An orderly stop keeps everything: the players go offline with their last state.
    const bool saved = SaveEverything(false);
    // The server stops only after the save, which needs the player objects; the lobby and the
    // leavers are forgotten last.
    if (NetworkServer* s = server()) s->Stop();
    lobby.clear();
    unsavedLeavers_.clear();
    return saved;
}

bool SessionManager::StartClient(std::unique_ptr<ClientTransport> transport) {
    NetworkClient* c = client();
    if (!c) c = &world().AddSystem<NetworkClient>(world());
    c->SetAuthenticator(GetComponent<LoginAuthenticator>());
    // Login refusals arrive before the client is authenticated, so this handler is registered with
    // false like those of the login messages.
    c->RegisterHandler<ErrorMsg>([this](const ErrorMsg& m) { OnClientError(m); }, false);
    c->RegisterHandler<CharactersAvailableMsg>(
        [this](const CharactersAvailableMsg& m) { OnClientCharactersAvailable(m); });
    if (!clientListening_) {
        clientListening_ = true;
        c->onDisconnected.AddListener(lifetime(), [this] { OnClientDisconnect(); });
    }
    // Set before the attempt, so StopClient also cleans up after a connection that failed.
    clientStarted_ = true;
    // A null transport means a host, and server() is dereferenced, so the server must have been
    // started in this world.
    if (!transport) return c->ConnectHost(*server());
    // Only a remote client does this: a host shares its world with the server, whose objects have
    // to stay.
    RemoveSceneNetworkObjects(world());
    return c->Connect(std::move(transport));
}

bool SessionManager::StartHost(std::unique_ptr<ServerTransport> transport) {
    // The server goes first because StartClient(nullptr) connects to it; if it fails, the client
    // is not started.
    return StartServer(std::move(transport)) && StartClient(nullptr);
}

void SessionManager::StopClient() {
    if (!clientStarted_) return;
    // Cleared before Disconnect, so a call to StopClient from a disconnect listener returns at
    // once.
    clientStarted_ = false;
    if (NetworkClient* c = client()) c->Disconnect();
}

void SessionManager::StopHost() {
    // The client leaves while the server still runs, and StopServer then saves and shuts down.
    StopClient();
    StopServer();
}

// --- server ------------------------------------------------------------------------------------

const std::string* SessionManager::LobbyAccount(const NetworkConnection& connection) const {
    // Null means not logged in or already in the world. The pointer leads into lobby and is valid
    // only while the entry exists, so callers that go on to do more work copy the string.
    auto it = lobby.find(connection.id());
    return it == lobby.end() ? nullptr : &it->second;
}

// The flag only tells the client to disconnect, which OnClientError does; the connection is not
// closed here. LoginAuthenticator::Refuse closes it itself.
void SessionManager::ServerSendError(NetworkConnection& connection, const std::string& text,
                                     bool disconnect) {
    connection.Send(ErrorMsg{text, disconnect});
}

void SessionManager::OnServerConnect(NetworkConnection& connection) {
    // The character list goes only to a connection whose login was accepted, as only those have a
    // lobby entry.
    if (const std::string* account = LobbyAccount(connection))
        connection.Send(MakeCharactersAvailableMessage(*account));
}

// Previews keep the order of CharactersForAccount, because select and delete send back a position
// in this list. Without a database the list is empty but present.
CharactersAvailableMsg SessionManager::MakeCharactersAvailableMessage(const std::string& account) {
    CharactersAvailableMsg message;
    message.characters.emplace();
    Database* db = database();
    if (!db) return message;
    for (const std::string& name : db->CharactersForAccount(account)) {
        // A character whose class is gone keeps its place, so the indices that select and
        // delete carry still match the list the client shows.
        CharacterPreview preview{name, db->CharacterClassName(name)};
        // The character is loaded as a temporary object only to read its class name, then
        // destroyed. When it cannot be loaded, the class name stored in the database stays in the
        // preview.
        if (GameObject* object = db->CharacterLoad(name, playerClasses, true)) {
            if (const Player* player = object->GetComponent<Player>())
                preview.className = player->className;
            world().Destroy(*object);
        }
        message.characters->push_back(std::move(preview));
    }
    return message;
}

// Builds a new character in the world and leaves it there: the caller has to save and destroy it.
// Returns null when the template cannot be instantiated.
GameObject* SessionManager::CreateCharacter(const ObjectTemplate& playerClass,
                                            const std::string& name, const std::string& account) {
    Vec3 position = vec3::zero;
    Quat rotation = quat::identity;
    // With no free start position the character is placed at the origin without rotation.
    if (Transform* start = FreeStartPosition(world(), nullptr)) {
        position = start->position();
        rotation = start->rotation();
    }
    GameObject* object = world().Registry<SpawnableTemplates>().Instantiate(
        world(), playerClass.name(), position, rotation);
    if (!object) return nullptr;
    object->SetName(name);
    if (Player* player = object->GetComponent<Player>()) {
        player->account = account;
        // The template's name is kept as the class name, from which OnServerCharacterSelect later
        // derives the template id.
        player->className = playerClass.name();
    }
    // Runs last, when name, account and class are already set.
    InitializeNewCharacter(*object);
    return object;
}

// Only a connection outside the lobby is told to disconnect; the other refusals leave it there to
// try again. Success is answered with the complete new list, not with a separate confirmation.
void SessionManager::OnServerCharacterCreate(NetworkConnection& connection,
                                             const CharacterCreateMsg& message) {
    const std::string* lobbyAccount = LobbyAccount(connection);
    if (!lobbyAccount) {
        ServerSendError(connection, "CharacterCreate: not in lobby", true);
        return;
    }
    const std::string account = *lobbyAccount;
    Database* db = database();
    if (!IsAllowedCharacterName(message.name)) {
        ServerSendError(connection, "character name not allowed", false);
        return;
    }
    if (!db || db->CharacterExists(message.name)) {
        ServerSendError(connection, "name already exists", false);
        return;
    }
    // The count is taken before the new character is added: with a limit of 4, an account with 3
    // may create one more and an account with 4 may not.
    if (static_cast<int>(db->CharactersForAccount(account).size()) >= characterLimit) {
        ServerSendError(connection, "character limit reached", false);
        return;
    }
    // The index comes from the client, so both ends are checked before it is cast and used on
    // playerClasses.
    if (message.classIndex < 0 || message.classIndex >= static_cast<int>(playerClasses.size())) {
        ServerSendError(connection, "character invalid class", false);
        return;
    }
    GameObject* player = CreateCharacter(
        *playerClasses[static_cast<std::size_t>(message.classIndex)], message.name, account);
    if (!player) {
        ServerSendError(connection, "character invalid class", false);
        return;
    }
    const bool saved = db->CharacterSave(*player, false, true);
    // The object existed only to be written to the database, so it goes whether or not the save
    // worked; the character enters the world only through a select.
    world().Destroy(*player);
    if (!saved) {
        ServerSendError(connection, "character could not be saved", false);
        return;
    }
    connection.Send(MakeCharactersAvailableMessage(account));
}

// Turns a client's list index into the account and character name, or answers with an error and
// returns nullopt. The account comes from the lobby and not from the message, so a client can
// reach only its own characters. A bad index leaves the connection in the lobby.
std::optional<std::pair<std::string, std::string>> SessionManager::LobbyCharacter(
    NetworkConnection& connection, int32_t index, const std::string& notInLobbyLog,
    const std::string& notInLobbyError) {
    const std::string* lobbyAccount = LobbyAccount(connection);
    if (!lobbyAccount) {
        log::Info(notInLobbyLog + connection.Describe());
        ServerSendError(connection, notInLobbyError, true);
        return std::nullopt;
    }
    const std::string account = *lobbyAccount;
    Database* db = database();
    // The names are read again from the database: with two characters, indices 0 and 1 are valid
    // and 2 is refused. A missing database gives no names and so refuses every index, which is why
    // callers may use database() unchecked after a success.
    const auto names = db ? db->CharactersForAccount(account) : std::vector<std::string>{};
    if (index < 0 || index >= static_cast<int>(names.size())) {
        log::Info("invalid character index: " + account + " " + std::to_string(index));
        ServerSendError(connection, "invalid character index", false);
        return std::nullopt;
    }
    return std::make_pair(account, names[static_cast<std::size_t>(index)]);
}

// Loads the chosen character and gives it to the connection as its player. Each failure before the
// last line leaves the lobby entry in place, so the client can choose again.
void SessionManager::OnServerCharacterSelect(NetworkConnection& connection,
                                             const CharacterSelectMsg& message) {
    const auto chosen = LobbyCharacter(connection, message.value, "AddPlayer: not in lobby",
                                       "AddPlayer: not in lobby");
    if (!chosen) return;
    GameObject* player = database()->CharacterLoad(chosen->second, playerClasses, false);
    if (!player) {
        ServerSendError(connection, "character class not available", false);
        return;
    }
    // Saved where someone else stands now: two capsules inside each other push, and neither
    // can aim at the other.
    StepOutOfOthers(world(), *player);
    // The template id is set before the spawn, since the object was loaded from the database and
    // its class name tells which template it belongs to.
    if (auto* identity = player->GetComponent<NetworkIdentity>())
        identity->SetTemplateId(
            SpawnableTemplates::IdOf(player->GetComponent<Player>()->className));
    if (!server() || !server()->SpawnPlayer(*player, connection)) {
        // The loaded object has no owner if the spawn fails, so it is destroyed before the error
        // is sent.
        world().Destroy(*player);
        ServerSendError(connection, "character could not enter the world", false);
        return;
    }
    // From here on, further character messages from this connection are refused as not in lobby,
    // so it cannot bring in a second player.
    lobby.erase(connection.id());
}

void SessionManager::OnServerCharacterDelete(NetworkConnection& connection,
                                             const CharacterDeleteMsg& message) {
    const auto chosen =
        LobbyCharacter(connection, message.value,
                       "CharacterDelete: not in lobby: ", "CharacterDelete: not in lobby");
    if (!chosen) return;
    log::Info("delete character: " + chosen->second);
    database()->CharacterDelete(chosen->second);
    // The fresh list matters because the deletion may shift the later characters: index 2 can
    // become index 1.
    connection.Send(MakeCharactersAvailableMessage(chosen->first));
}

std::vector<GameObject*> SessionManager::OnlinePlayerObjects() const {
    // Players whose logout save failed still stand in the world, but SaveLeavers handles them, so
    // they are kept out of the online list.
    const auto leavers = UnsavedLeavers();
    std::vector<GameObject*> players;
    for (const auto& [name, player] : world().Registry<OnlinePlayers>().players)
        // A player saved on leaving is destroyed at the end of the frame: not online any more.
        if (Player* p = player.Get();
            p && !p->gameObject().isBeingDestroyed() &&
            std::find(leavers.begin(), leavers.end(), &p->gameObject()) == leavers.end())
            players.push_back(&p->gameObject());
    return players;
}

std::vector<GameObject*> SessionManager::UnsavedLeavers() const {
    std::vector<GameObject*> leavers;
    // A reference whose object has been destroyed yields null and is dropped.
    for (const Ref<GameObject>& ref : unsavedLeavers_)
        if (GameObject* object = ref.Get()) leavers.push_back(object);
    return leavers;
}

void SessionManager::Save() {
    SaveEverything(true);
}

// Tries to save the players who have left and destroys each one only after its save succeeded. If
// A is saved and B fails, A is destroyed, B stays in the list for the next attempt and the result
// is false.
bool SessionManager::SaveLeavers() {
    const auto leavers = UnsavedLeavers();
    // The list is emptied after the copy was taken, and the loop puts back only those that failed.
    unsavedLeavers_.clear();
    if (leavers.empty()) return true;
    Database* db = database();
    bool ok = db != nullptr;
    for (GameObject* object : leavers) {
        // Each leaver goes with the boxes and furnaces it touched, in one transaction.
        if (!db || !SaveLeavingPlayer(*db, world(), *object)) {
            unsavedLeavers_.emplace_back(object);
            ok = false;
            continue;
        }
        log::Info("saved:" + object->name());
        // With a server the object is destroyed through it, as it is a networked object; otherwise
        // directly in the world.
        if (NetworkServer* s = server())
            s->Destroy(*object);
        else
            world().Destroy(*object);
    }
    return ok;
}

// Used by the timer with true and by StopServer with false. Returns true only if both the leavers
// and the world were saved.
bool SessionManager::SaveEverything(bool playersOnline) {
    Database* db = database();
    if (!db) return false;
    // Leavers go first, so those saved here are already being destroyed when OnlinePlayerObjects
    // builds its list. The result is kept in a variable so that the world is saved even when a
    // leaver failed.
    const bool leaversSaved = SaveLeavers();
    return SaveWorld(*db, world(), OnlinePlayerObjects(), playersOnline) && leaversSaved;
}

// Starts the logout. A connection without a player, or with one whose last combat time is 0, gets
// no delay; otherwise the wait is the remaining logout time after combat.
void SessionManager::OnServerDisconnect(NetworkConnection& connection) {
    log::Info("OnServerDisconnect " + connection.Describe());
    Ref<GameObject> player;
    double delay = 0;
    if (NetworkIdentity* identity = connection.playerObject()) {
        player = identity->gameObject();
        // A player who never fought (no combat time yet) leaves at once, even in the
        // server's first seconds.
        if (const Player* p = identity->GetComponent<Player>();
            p && p->combat() && p->combat()->lastCombatTime.get() != 0)
            delay = p->remainingLogoutTime(server() ? server()->networkTime() : time().time(),
                                           combatLogoutDelay);
    }
    // The routine receives the id and a Ref, not the connection or a plain pointer, because both
    // objects may be gone by the time the wait ends.
    StartRoutine(DoServerDisconnect(connection.id(), player, delay));
}

Routine SessionManager::DoServerDisconnect(ConnectionId connection, Ref<GameObject> player,
                                           double delay) {
    co_await Wait(static_cast<float>(delay));
    // During the wait the player stays among the online players, so AccountLoggedIn still refuses
    // a new login to that account. The lobby entry matters for connections that never selected a
    // character.
    lobby.erase(connection);
    if (GameObject* object = player.Get()) FinishLeaving(*object);
}

void SessionManager::FinishLeaving(GameObject& player) {
    // The player joins the list before the attempt, so a failed save is repeated by the next Save,
    // and one logout also retries earlier failures.
    unsavedLeavers_.emplace_back(&player);
    if (!SaveLeavers())
        log::Error("could not save " + player.name() +
                   " at logout: it stays in the world until a save succeeds");
}

// --- client ------------------------------------------------------------------------------------

void SessionManager::SetState(NetworkState next) {
    // Repeated states are ignored, so listeners hear each change once even though Update asks for
    // World on every call. The field is set before the event, so listeners already read the new
    // state.
    if (state == next) return;
    state = next;
    onStateChanged.Invoke(next);
}

void SessionManager::Update() {
    // The local player's arrival is detected by polling here; the other states are set where their
    // event occurs.
    if (NetworkClient* c = client(); c && c->localPlayer()) SetState(NetworkState::World);
}

void SessionManager::ShowPopup(const std::string& text) {
    // popupText collects the messages while the event carries only the new one: after a refused
    // login it can read "invalid account" with "Disconnected." on the next line.
    popupText = popupText.empty() ? text : popupText + "\n" + text;
    onPopup.Invoke(text);
}

void SessionManager::Quit(World& world) {
    world.Registry<app::Application>().Quit();
}

void SessionManager::OnClientError(const ErrorMsg& message) {
    log::Info("OnClientError: " + message.text);
    ShowPopup(message.text);
    // Listeners get the text before the disconnect below, so LoginFlow stores it as its error
    // before the state turns Offline.
    onClientError.Invoke(message.text);
    if (message.causesDisconnect) {
        if (NetworkClient* c = client()) c->Disconnect();
        // An active server in the same world means this client is a host, so the whole host stops
        // and can be started again.
        if (NetworkServer* s = server(); s && s->active()) StopHost();
    }
}

void SessionManager::OnClientCharactersAvailable(const CharactersAvailableMsg& message) {
    // Stored before the state changes, so a listener reacting to Lobby can already read the list.
    // The answer to a create or delete finds the state unchanged, and only the second event fires.
    charactersAvailableMsg = message;
    log::Info("characters available:" + std::to_string(message.size()));
    SetState(NetworkState::Lobby);
    onCharactersAvailable.Invoke(charactersAvailableMsg);
}

// The only place that sets Offline, for wanted and unwanted disconnects alike.
void SessionManager::OnClientDisconnect() {
    log::Info("OnClientDisconnect");
    ShowPopup("Disconnected.");
    SetState(NetworkState::Offline);
}

}  // namespace survival
