// Fuzzes the login and character messages as the server receives them: the same packet goes
// to a connection that has not logged in yet and to one in the lobby with one character.
// Nothing may crash, hang or leak; bad input is refused or closes the sender's connection.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/app/application.h"
#include "engine/app/version.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/start_positions.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/session/login_authenticator.h"
#include "game/session/messages.h"
#include "game/session/session_manager.h"
#include "game/survival/death_behaviours.h"

namespace survival {
namespace {

// The components are registered first because parsing a template looks its component types up in
// the content's registry.
std::shared_ptr<Content> MakeContent() {
    ComponentRegistry registry;
    registry.Register<NetworkIdentity>("NetworkIdentity");
    RegisterSurvivalComponents(registry);
    RegisterPlayerComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    // Two classes, so that class indices 0 and 1 are both valid in a character message.
    for (const char* name : {"Warrior", "Archer"})
        content->templates().Add(ObjectTemplate::Parse(
            Json{{"name", name},
                 {"components", Json::parse(R"([{"type": "NetworkIdentity"}, {"type": "Player"},
                      {"type": "Combat"}, {"type": "Health"}, {"type": "Hydration"},
                      {"type": "Nutrition"}, {"type": "Temperature"}, {"type": "Endurance"}])")}},
            std::string(name) + ".json", content->components(), content->layers()));
    return content;
}

std::filesystem::path MakeFolder() {
    // mkdtemp replaces the six X in place, so the string must be writable. The unique name keeps
    // fuzzer processes that run side by side out of each other's database.
    std::string folder = (std::filesystem::temp_directory_path() / "fuzz_session_XXXXXX").string();
    if (!mkdtemp(folder.data())) abort();
    return folder;
}

// A server and two clients, built anew for each input so that a finding depends on that input
// alone. The network is declared before the worlds and so outlives them.
struct Fixture {
    std::shared_ptr<Content> content;
    std::filesystem::path folder;
    std::shared_ptr<MemoryNetwork> network = std::make_shared<MemoryNetwork>();
    World server;
    World lobbyWorld;
    World freshWorld;
    NetworkServer* serverNet = nullptr;
    NetworkClient* lobby = nullptr;
    NetworkClient* fresh = nullptr;

    Fixture(std::shared_ptr<Content> c, const std::filesystem::path& f)
        : content(c), folder(f), server(c), lobbyWorld(c), freshWorld(c) {
        // Removes the database of the previous input before the server opens its own. Otherwise
        // "Hero" would exist already and the creation below would be refused.
        std::filesystem::remove(folder / "Database.sqlite");
        server.Registry<app::Application>().dataFolder = folder;
        auto& database = server.CreateObject("Database").AddComponent<Database>();
        // Password hashing is slow by design; one iteration keeps the rate of inputs high.
        database.passwordIterations = 1;
        GameObject& manager = server.CreateObject("NetworkManager");
        auto& session = manager.AddComponent<SessionManager>();
        manager.AddComponent<LoginAuthenticator>();
        server.CreateObject("Start").AddComponent<NetworkStartPosition>();
        if (!session.StartServer(network->Listen("s"))) abort();
        serverNet = session.server();
        lobby = &lobbyWorld.AddSystem<NetworkClient>(lobbyWorld);
        fresh = &freshWorld.AddSystem<NetworkClient>(freshWorld);
        (void)lobby->Connect(network->Connect("s"));
        // The first client is connected and stepped before the second one connects, which gives
        // the lobby client connection id 1 and the fresh one id 2.
        Step(2);
        (void)fresh->Connect(network->Connect("s"));
        const std::string version(app::Version());
        lobby->Send(LoginMsg{"fuzz", "00FF", version});
        Step(3);
        lobby->Send(CharacterCreateMsg{"Hero", 0});
        Step(3);
        // The fixture is what it claims: one connection in the lobby with its character.
        if (session.lobby.size() != 1 || !database.CharacterExists("Hero")) abort();
    }
    // The server ticks first, so what a client sends during its tick is seen by the server in the
    // next frame at the earliest.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            for (World* world : {&server, &lobbyWorld, &freshWorld})
                world->Tick(0.02f);
    }
};

}  // namespace
}  // namespace survival

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace survival;
    // Built once and shared by all inputs. Logging is switched off first, as it would cost time on
    // each refused packet.
    static const auto content = [] {
        log::SetLevel(log::Level::Off);
        return MakeContent();
    }();
    // Lives until the process ends normally; its destructor then removes the folder with the last
    // database.
    static const struct Folder {
        std::filesystem::path path = MakeFolder();
        ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    Fixture fixture(content, folder.path);
    // A view of the fuzzer's buffer, valid during this call. The packet skips the transport and
    // goes straight to the server's handler. Each connection is looked up just before its turn,
    // and one that is not found is skipped.
    const std::span<const uint8_t> packet(data, size);
    // Connection 1 is in the lobby, connection 2 has not logged in.
    for (ConnectionId id : {ConnectionId{1}, ConnectionId{2}})
        if (NetworkConnection* connection = fixture.serverNet->FindConnection(id))
            fixture.serverNet->HandlePacket(*connection, 0, packet);
    fixture.Step(3);  // the queued logins are checked in the frames that follow
    return 0;
}
