#pragma once
// The login step: the client sends one LoginMsg with a salted hash of its password as soon as
// its transport is up; the server checks version, account name, password and whether the
// account is in use, and either puts the connection into the lobby or refuses it with an
// error that makes the client disconnect. Accounts are created on their first login.

#include <deque>
#include <string>
#include <utility>

#include "engine/net/authenticator.h"
#include "engine/net/transport.h"
#include "game/session/messages.h"

namespace survival {

class SessionManager;

class LoginAuthenticator : public Authenticator {
  public:
    /// Client: the account to log in with (the login screen fills it in).
    std::string loginAccount;
    /// Client: the password in clear; only its hash is ever sent.
    std::string loginPassword;
    /// Client: the fixed part of the hashing salt; clients of one server must share it.
    std::string passwordSalt = "kq7_mixed_pepper";
    int accountMaxLength = 16;
    /// Client: the version sent at login; empty sends the application's own.
    std::string clientVersion;
    /// Server: most password checks per frame; later logins wait their turn, so a storm of
    /// logins cannot stall the tick.
    int loginsPerFrame = 4;

    template <class V>
    void Fields(V& v) {
        v("passwordSalt", passwordSalt);
        v("accountMaxLength", accountMaxLength);
        v("loginsPerFrame", loginsPerFrame);
    }

    /// At most `accountMaxLength` characters of ASCII letters, digits and underscores.
    bool IsAllowedAccountName(const std::string& account) const;
    /// In the lobby or the account of an online player (exact comparison).
    bool AccountLoggedIn(const std::string& account) const;

    void OnStartServer(NetworkServer& server) override;
    void OnStartClient(NetworkClient& client) override;
    void OnStopServer(NetworkServer& server) override;
    void OnServerAuthenticate(NetworkConnection& connection) override;
    void OnClientAuthenticate(NetworkConnection& connection) override;

  protected:
    void Update() override;

  private:
    SessionManager* manager() const;
    /// Takes one login per connection; the cheap checks answer at once, the rest queue.
    void OnServerLogin(NetworkConnection& connection, const LoginMsg& message);
    /// The checks that hash the password, and the acceptance.
    void CheckAccount(NetworkConnection& connection, const LoginMsg& message);
    /// Answers with the error and closes the connection: nothing more of it is read.
    void Refuse(NetworkConnection& connection, const std::string& text);

    std::deque<std::pair<ConnectionId, LoginMsg>> waiting_;
};

}  // namespace survival
