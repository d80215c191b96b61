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

void LoginAuthenticator::OnServerAuthenticate(NetworkConnection&) {}

void LoginAuthenticator::OnClientAuthenticate(NetworkConnection& connection) {
    LoginMsg message;
    message.account = loginAccount;
    message.password = PBKDF2Hash(loginPassword, passwordSalt + loginAccount);
    message.version = clientVersion.empty() ? std::string(app::Version()) : clientVersion;
    connection.Send(message);
    log::Info("login message was sent");
    if (SessionManager* m = manager()) m->SetState(NetworkState::Handshake);
}

void LoginAuthenticator::OnServerLogin(NetworkConnection& connection, const LoginMsg& message) {
    SessionManager* m = manager();
    Database* database = Database::singleton(world());
    if (!m || !database) return;
    // A connection that is already in (lobby or world) may not log in again: that would let
    // it switch accounts or return to the lobby from the world.
    if (connection.isAuthenticated()) {
        m->ServerSendError(connection, "already logged in", true);
        return;
    }
    if (message.version != app::Version()) {
        m->ServerSendError(connection, "outdated version", true);
        return;
    }
    if (!IsAllowedAccountName(message.account)) {
        m->ServerSendError(connection, "account name not allowed", true);
        return;
    }
    if (!database->TryLogin(message.account, message.password)) {
        m->ServerSendError(connection, "invalid account", true);
        return;
    }
    if (AccountLoggedIn(message.account)) {
        m->ServerSendError(connection, "already logged in", true);
        return;
    }
    m->lobby[connection.id()] = message.account;
    log::Info("login successful: " + message.account);
    connection.Send(LoginSuccessMsg{});
    onServerAuthenticated.Invoke(connection);
}

}  // namespace survival
