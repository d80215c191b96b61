#pragma once
// One server world and any number of client worlds over the in-memory network, stepped
// together on one manual clock. The worlds hold what the default scene holds for the session:
// a database, a session manager with its authenticator and a start position.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/content.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_identity.h"
#include "engine/net/start_positions.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/session/login_authenticator.h"
#include "game/session/session_manager.h"
#include "tests/game/persistence/database_fixture.h"
#include "tests/support/test_world.h"

namespace survival::test {

inline std::shared_ptr<const Content> SessionContent() {
    return PlayerClassContent({"Archer", "Warrior"});
}

struct SessionWorld {
    explicit SessionWorld(std::shared_ptr<const Content> content)
        : world(std::make_unique<TestWorld>(std::move(content))) {
        GameObject& database = world->CreateObject("Database");
        db = &database.AddComponent<Database>();
        db->passwordIterations = 10;
        GameObject& manager = world->CreateObject("NetworkManager");
        session = &manager.AddComponent<SessionManager>();
        authenticator = &manager.AddComponent<LoginAuthenticator>();
        GameObject& start = world->CreateObject("Start");
        start.transform().SetPosition({5, 1, -2});
        start.AddComponent<NetworkStartPosition>();
    }
    std::unique_ptr<TestWorld> world;
    Database* db;
    SessionManager* session;
    LoginAuthenticator* authenticator;
};

class SessionHarness {
  public:
    SessionHarness()
        : content_(SessionContent()),
          network_(std::make_shared<MemoryNetwork>()),
          server(content_) {
        server.world->Registry<app::Application>().dataFolder = folder.path();
        if (!server.session->StartServer(network_->Listen("server")))
            throw std::runtime_error("server did not start");
    }

    /// A client that logs in with these credentials once Connect runs.
    SessionWorld& AddClient(const std::string& account, const std::string& password) {
        clients.push_back(std::make_unique<SessionWorld>(content_));
        SessionWorld& client = *clients.back();
        client.authenticator->loginAccount = account;
        client.authenticator->loginPassword = password;
        return client;
    }
    bool Connect(SessionWorld& client) {
        return client.session->StartClient(network_->Connect("server"));
    }
    /// A bare client world without a login of its own, stepped with the others: it sends
    /// what a test makes it send.
    NetworkClient& AddRawClient() {
        raw.push_back(std::make_unique<TestWorld>(content_));
        auto& client = raw.back()->AddSystem<NetworkClient>(*raw.back());
        if (!client.Connect(network_->Connect("server")))
            throw std::runtime_error("raw client did not connect");
        return client;
    }
    SessionWorld& Login(const std::string& account, const std::string& password) {
        SessionWorld& client = AddClient(account, password);
        Connect(client);
        // Until the list arrives, or an error or the disconnect notice shows.
        RunUntil([&] {
            return client.session->state == NetworkState::Lobby ||
                   !client.session->popupText.empty();
        });
        return client;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            server.world->Tick(0.02f);
            for (auto& c : clients)
                c->world->Tick(0.02f);
            for (auto& r : raw)
                r->Tick(0.02f);
        }
    }
    /// Steps until `done` holds; false when it never did within `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 500) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    /// Steps until the client's list changes (or an error arrives); returns the new list size.
    std::size_t AwaitList(SessionWorld& client) {
        int lists = 0, errors = 0;
        auto a = client.session->onCharactersAvailable.AddListener(
            [&](const CharactersAvailableMsg&) { ++lists; });
        auto b = client.session->onClientError.AddListener([&](const std::string&) { ++errors; });
        RunUntil([&] { return lists > 0 || errors > 0; });
        client.session->onCharactersAvailable.RemoveListener(a);
        client.session->onClientError.RemoveListener(b);
        return client.session->charactersAvailableMsg.size();
    }
    /// Steps until the client shows an error; returns its text (empty when none came).
    std::string AwaitError(SessionWorld& client) {
        std::string text;
        auto id =
            client.session->onClientError.AddListener([&](const std::string& t) { text = t; });
        RunUntil([&] { return !text.empty(); });
        client.session->onClientError.RemoveListener(id);
        return text;
    }

    TempDir folder;

  private:
    std::shared_ptr<const Content> content_;
    std::shared_ptr<MemoryNetwork> network_;

  public:
    SessionWorld server;
    std::vector<std::unique_ptr<SessionWorld>> clients;
    std::vector<std::unique_ptr<TestWorld>> raw;
};

}  // namespace survival::test
