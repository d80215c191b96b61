#pragma once
// The authentication step. Without an authenticator every connection is authenticated as
// soon as it is up. With one, the server asks it about every new connection and the client
// tells it when its transport is up; it decides by raising the authenticated signals:
//
//   class LoginAuthenticator : public Authenticator {
//       void OnStartServer(NetworkServer& s) override {
//           s.RegisterHandler<LoginMsg>([this](NetworkConnection& c, const LoginMsg& m) {
//               ... if (ok) onServerAuthenticated.Invoke(c); else c.Disconnect(); }, false);
//       }
//       void OnClientAuthenticate(NetworkConnection& c) override { c.Send(LoginMsg{...}); }
//   };
// The server then marks the connection authenticated and raises NetworkServer::onConnected;
// the client does the same for its connection and NetworkClient::onConnected.

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace survival {

class NetworkConnection;
class NetworkServer;
class NetworkClient;

class Authenticator : public Component {
  public:
    /// Server start: register the handlers of the login messages here.
    virtual void OnStartServer(NetworkServer& /*server*/) {}
    virtual void OnStopServer(NetworkServer& /*server*/) {}
    /// Client start: register the client's handlers here.
    virtual void OnStartClient(NetworkClient& /*client*/) {}
    virtual void OnStopClient(NetworkClient& /*client*/) {}
    /// Server: called for every new connection.
    virtual void OnServerAuthenticate(NetworkConnection& /*connection*/) {}
    /// Client: called when the transport connection is up.
    virtual void OnClientAuthenticate(NetworkConnection& /*connection*/) {}

    /// Raise to accept a server connection.
    Event<NetworkConnection&> onServerAuthenticated;
    /// Raise to accept the client's connection.
    Event<NetworkConnection&> onClientAuthenticated;
};

}  // namespace survival
