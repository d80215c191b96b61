/*
 * Carries a login from the client's hashed password to a lobby entry on the server. The client
 * sends its LoginMsg when authentication starts; OnServerLogin makes the cheap checks and queues
 * the message in waiting_, and Update takes a few entries per frame to CheckAccount, which asks
 * the database. Acceptance writes the lobby entry that SessionManager reads, then raises the
 * authenticated event; most failures go through Refuse.
 */
#include "game/session/login_authenticator.h"

#include "engine/app/version.h"
#include "engine/core/log.h"
#include "engine/net/network_client.h"
#include "engine/net/network_server.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/session/name_rules.h"
#include "game/session/password_hash.h"
#include "game/session/session_manager.h"

namespace survival {

SessionManager* LoginAuthenticator::manager() const {
    return GetComponent<SessionManager>();
}

bool LoginAuthenticator::IsAllowedAccountName(const std::string& account) const {
    return IsAllowedName(account, accountMaxLength);
}

bool LoginAuthenticator::AccountLoggedIn(const std::string& account) const {
    // Both places are searched because a successful character selection removes the lobby entry,
    // after which the account is found only through its online player.
    if (const SessionManager* m = manager())
        for (const auto& [connection, name] : m->lobby)
            if (name == account) return true;
    for (const auto& [name, player] : world().Registry<OnlinePlayers>().players)
        if (player && player->account == account) return true;
    return false;
}

void LoginAuthenticator::OnStartServer(NetworkServer& server) {
    server.RegisterHandler<LoginMsg>(
        [this](NetworkConnection& connection, const LoginMsg& message) {
            OnServerLogin(connection, message);
        },
        false);
}

void LoginAuthenticator::OnStartClient(NetworkClient& client) {
    client.RegisterHandler<LoginSuccessMsg>(
        [this](NetworkConnection& connection, const LoginSuccessMsg&) {
            onClientAuthenticated.Invoke(connection);
        },
        false);
}

// Nothing is sent from the server at this point: it waits for the client's LoginMsg, which
// OnServerLogin handles.
void LoginAuthenticator::OnServerAuthenticate(NetworkConnection&) {}

void LoginAuthenticator::OnClientAuthenticate(NetworkConnection& connection) {
    LoginMsg message;
    message.account = loginAccount;
    // The account name is part of the salt, so the same password gives different hashes for
    // different accounts. Changing passwordSalt changes the hash of every account.
    message.password = PBKDF2Hash(loginPassword, passwordSalt + loginAccount);
    message.version = clientVersion.empty() ? std::string(app::Version()) : clientVersion;
    connection.Send(message);
    log::Info("login message was sent");
    if (SessionManager* m = manager()) m->SetState(NetworkState::Handshake);
}

namespace {
// Marks a connection whose one login has been taken.
struct LoginTaken {};
}  // namespace

void LoginAuthenticator::OnStopServer(NetworkServer&) {
    // Queued logins belong to connections of the stopped server and must not be checked after a
    // later start.
    waiting_.clear();
}

void LoginAuthenticator::Refuse(NetworkConnection& connection, const std::string& text) {
    if (SessionManager* m = manager()) m->ServerSendError(connection, text, true);
    connection.Disconnect();
}

void LoginAuthenticator::OnServerLogin(NetworkConnection& connection, const LoginMsg& message) {
    // A connection gets one login: a second one would let it switch accounts or return to the
    // lobby from the world, and every attempt may cost a password hash.
    if (connection.isAuthenticated() || connection.authenticationData.has_value()) {
        Refuse(connection, "already logged in");
        return;
    }
    // The mark is set before the checks and before queueing, so a second LoginMsg is refused even
    // while the first still waits.
    connection.authenticationData = LoginTaken{};
    if (message.version != app::Version()) {
        Refuse(connection, "outdated version");
        return;
    }
    if (!IsAllowedAccountName(message.account)) {
        Refuse(connection, "account name not allowed");
        return;
    }
    waiting_.emplace_back(connection.id(), message);
}

void LoginAuthenticator::Update() {
    NetworkServer* server = world().GetSystem<NetworkServer>();
    for (int checked = 0; checked < loginsPerFrame && !waiting_.empty();) {
        // The entry is moved out before pop_front destroys it. Connections are queued by id, not
        // by pointer, because they may close while they wait.
        auto [id, message] = std::move(waiting_.front());
        waiting_.pop_front();
        NetworkConnection* connection = server ? server->FindConnection(id) : nullptr;
        // Closed connections do not count towards loginsPerFrame, since no password check is spent
        // on them.
        if (!connection || !connection->isOpen()) continue;  // gone while it waited
        CheckAccount(*connection, message);
        ++checked;
    }
}

void LoginAuthenticator::CheckAccount(NetworkConnection& connection, const LoginMsg& message) {
    SessionManager* m = manager();
    Database* database = Database::singleton(world());
    if (!m || !database) return;
    if (!database->TryLogin(message.account, message.password)) {
        Refuse(connection, "invalid account");
        return;
    }
    // This is tested here and not when queueing: if two logins for one account wait together, the
    // first enters the lobby and the second then finds it there.
    if (AccountLoggedIn(message.account)) {
        Refuse(connection, "already logged in");
        return;
    }
    // The lobby entry comes before the event because SessionManager::OnServerConnect looks up the
    // account there to send the character list.
    m->lobby[connection.id()] = message.account;
    log::Info("login successful: " + message.account);
    connection.Send(LoginSuccessMsg{});
    onServerAuthenticated.Invoke(connection);
}

}  // namespace survival
