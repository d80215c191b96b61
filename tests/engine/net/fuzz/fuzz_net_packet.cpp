// Fuzzes the server's entry point for one received packet, from an authenticated, ready
// client that owns a spawned object, and then the client's entry point with the same bytes.
// Nothing may crash, hang or leak; bad input only closes the sender's connection.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_component.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "engine/net/sync_dictionary.h"
#include "engine/net/sync_list.h"
#include "engine/net/sync_var.h"

namespace survival {
namespace {

// Feeds arbitrary bytes to a live server and client that share an in-memory network. The component
// offers synchronised values and containers, commands and calls to clients, so that a packet which
// decodes can reach each kind of handler. The fixture connects one client, spawns three objects
// and steps until they should have arrived. The entry function then hands the input to the server,
// steps, hands it to the client and steps again, so that follow-up work runs too.
class FuzzStats : public NetworkComponent {
  public:
    SyncVar<int32_t> health{*this, 100};
    SyncVar<std::string> label{*this};
    SyncVar<Ref<GameObject>> target{*this};
    SyncList<std::string> names{*this};
    SyncDictionary<int32_t, double> cooldowns{*this};
    FuzzStats() {
        RegisterCommand<&FuzzStats::CmdSet>("CmdSet");
        RegisterCommand<&FuzzStats::CmdMany>("CmdMany");
        RegisterObserverCall<&FuzzStats::RpcSay>("RpcSay");
        RegisterOwnerCall<&FuzzStats::TargetIds>("TargetIds");
    }
    void CmdSet(int32_t value, std::string text) {
        health = value;
        label = text;
        names.Add(text);
    }
    void CmdMany(std::vector<int32_t> ids, Vec3 where, GameObject* who, double when, bool flag,
                 uint8_t b, uint32_t u, float f) {
        // Keyed by the number of ids, not by their values: three ids with when 2, where.x 1 and
        // the rest zero store 3.0 under key 3.
        cooldowns.Set(static_cast<int32_t>(ids.size()), when + where.x + f + b + u + flag);
        target = Ref<GameObject>(who);
    }
    // The bodies stay empty because decoding the arguments is what gets exercised.
    void RpcSay(std::string) {}
    void TargetIds(std::vector<int32_t>) {}
};

std::shared_ptr<Content> MakeContent() {
    // Filled before it is moved into the content, since parsing the template looks its component
    // types up there.
    ComponentRegistry registry;
    registry.Register<NetworkIdentity>("NetworkIdentity");
    registry.Register<FuzzStats>("FuzzStats");
    auto content = std::make_shared<Content>(std::move(registry));
    content->templates().Add(ObjectTemplate::Parse(
        Json::parse(R"({"name": "Thing", "components": [{"type": "NetworkIdentity"},
                       {"type": "FuzzStats"}], "children": [{"components": [{"type": "FuzzStats"}]}]})"),
        "fuzz.json", content->components(), content->layers()));
    return content;
}

// The worlds are declared after the content they are built from, and are therefore destroyed
// before it.
struct Fixture {
    std::shared_ptr<Content> content = MakeContent();
    std::shared_ptr<MemoryNetwork> network = std::make_shared<MemoryNetwork>();
    World server{content};
    World client{content};
    NetworkServer* serverNet;
    NetworkClient* clientNet;

    Fixture() {
        for (World* world : {&server, &client})
            world->Registry<SpawnableTemplates>().Register("Thing", content->templates());
        serverNet = &server.AddSystem<NetworkServer>(server);
        clientNet = &client.AddSystem<NetworkClient>(client);
        (void)serverNet->Start(network->Listen("s"));
        clientNet->onConnected.AddListener([this] { clientNet->Ready(); });
        (void)clientNet->Connect(network->Connect("s"));
        Step(3);
        NetworkConnection* connection = serverNet->FindConnection(1);
        // The first object belongs to the client and the other two to nobody, so input can address
        // both owned and unowned objects.
        for (int i = 0; i < 3; ++i) {
            GameObject* thing = server.Registry<SpawnableTemplates>().Instantiate(
                server, "Thing", {0, 0, 0}, quat::identity);
            (void)serverNet->Spawn(*thing, i == 0 ? connection : nullptr);
        }
        // Gives the spawns time to reach the client before any input is handled.
        Step(2);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            server.Tick(0.02f);
            client.Tick(0.02f);
        }
    }
};

}  // namespace
}  // namespace survival

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace survival;
    // A static initialiser runs once per process, so logging is turned off before the first input
    // and not again for later ones.
    static const bool quiet = [] {
        log::SetLevel(log::Level::Off);
        return true;
    }();
    (void)quiet;
    // Built anew for each input, so a failure depends on that input alone and can be repeated with
    // it.
    Fixture fixture;
    const std::span<const uint8_t> packet(data, size);
    if (NetworkConnection* connection = fixture.serverNet->FindConnection(1))
        fixture.serverNet->HandlePacket(*connection, 0, packet);
    // Runs what the packet set off on the server before the client sees the same bytes.
    fixture.Step(1);
    fixture.clientNet->HandlePacket(0, packet);
    fixture.Step(1);
    return 0;
}
