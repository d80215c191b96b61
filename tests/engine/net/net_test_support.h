/*
 * Builds a server world and client worlds in one process so that tests can watch replication from
 * both ends. Small components carry replicated fields, collections and calls, and most of them log
 * what happens to them for tests to compare. One content holds the templates that use these
 * components, and the harness registers each template as spawnable in each world it makes. The
 * worlds share one manual clock and one in-memory network; a step advances the clock, then ticks
 * the server and after it the clients. Client connections go through a recording transport, so
 * tests can also check the raw packets.
 */
#pragma once
// Small networked components, a content with their templates, and a harness with one server
// world and client worlds on one manual clock over the in-memory transport.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/object_template.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_component.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/register_net_components.h"
#include "engine/net/spawnable_templates.h"
#include "engine/net/sync_dictionary.h"
#include "engine/net/sync_list.h"
#include "engine/net/sync_var.h"
#include "tests/support/test_world.h"

namespace survival::test {

/// Fields of three kinds and one call of each kind.
class NetStats : public NetworkComponent {
  public:
    SyncVar<int32_t> health{*this, 100};
    SyncVar<float> speed{*this, 1.5f};
    SyncVar<std::string> label{*this};

    // Calls that ran on this copy, as text and in order. Tests compare whole strings, so the
    // formats built below are part of what they check.
    std::vector<std::string> received;
    // Values passed to the health hook, in order: a heal of 5 on a fresh player leaves {105} on a
    // client.
    std::vector<int32_t> healthHook;

    // The registered names also give the ids on the wire: tests build messages by hand with
    // MessageIdOf("CmdHeal") and MessageIdOf("RpcHit"), so a renamed call must be renamed there
    // too.
    NetStats() {
        RegisterCommand<&NetStats::CmdHeal>("CmdHeal");
        RegisterObserverCall<&NetStats::RpcHit>("RpcHit");
        RegisterOwnerCall<&NetStats::TargetNotice>("TargetNotice");
        health.onChanged.AddListener(
            [this](const int32_t&, const int32_t& now) { healthHook.push_back(now); });
    }
    // Logs first, then assigns through the SyncVar, which is what makes the new value replicate
    // and raises the hook on clients.
    void CmdHeal(int32_t amount) {
        received.push_back("CmdHeal " + std::to_string(amount));
        health = health + amount;
    }
    // The parameters travel in this order: the amount, three floats, an id count with the ids,
    // then a net id that is 0 for nobody. Only the point's y is logged, with the six decimals of
    // std::to_string, as in "RpcHit 3 2.000000 4 5 Shot".
    void RpcHit(int32_t amount, Vec3 point, std::vector<int32_t> ids, GameObject* who) {
        std::string text = "RpcHit " + std::to_string(amount) + " " + std::to_string(point.y);
        for (int32_t id : ids)
            text += " " + std::to_string(id);
        text += who ? " " + who->name() : " none";
        received.push_back(text);
    }
    // Logs `when` cut to a whole number, so 7.0 gives "TargetNotice hi yes 7".
    void TargetNotice(std::string text, bool flag, double when) {
        received.push_back("TargetNotice " + text + (flag ? " yes " : " no ") +
                           std::to_string(static_cast<int>(when)));
    }
};

/// A replicated list and dictionary that log their callbacks.
class NetBag : public NetworkComponent {
  public:
    SyncList<int32_t> slots{*this};
    SyncDictionary<int32_t, double> cooldowns{*this};
    std::vector<std::string> events;
    /// Added to `slots` when the object starts on the server, as a box fills its slots.
    std::vector<int32_t> startWith;

    // Runs within Spawn, so these additions happen while the object is being spawned and must
    // reach a client once, not both as full state and as operations.
    void OnStartServer() override {
        for (int32_t value : startWith)
            slots.Add(value);
    }

    void Awake() override {
        // Logs the operation number, index, old and new value: Insert(0, 9) gives "list 1 0 0 9".
        // The numbers are those of the enum, so reordering SyncListOp breaks the expected strings.
        slots.onChange.AddListener(
            [this](SyncListOp op, std::size_t index, const int32_t& old, const int32_t& now) {
                events.push_back("list " + std::to_string(static_cast<int>(op)) + " " +
                                 std::to_string(index) + " " + std::to_string(old) + " " +
                                 std::to_string(now));
            });
        // The same format with a key in place of the index; the doubles are cut to whole numbers,
        // so 10 to 12 at key 77 reads "dict 1 77 10 12".
        cooldowns.onChange.AddListener(
            [this](SyncDictionaryOp op, const int32_t& key, const double& old, const double& now) {
                events.push_back("dict " + std::to_string(static_cast<int>(op)) + " " +
                                 std::to_string(key) + " " + std::to_string(static_cast<int>(old)) +
                                 " " + std::to_string(static_cast<int>(now)));
            });
    }
};

/// The layout of a shot: bit 0 the shooter (net id), bit 1 the direction (three floats).
class NetShot : public NetworkComponent {
  public:
    // Declaration order decides both the mask bits and the byte order, so swapping these two
    // fields breaks the golden bytes in the replication test.
    SyncVar<Ref<GameObject>> owner{*this};
    SyncVar<Vec3> direction{*this};
};

/// A component with a layout of its own: a uint16 level in both full state and delta.
class NetPacked : public NetworkComponent {
  public:
    uint16_t level = 0;
    // `level` is a plain field, so a change made without SetDirtyBits would not be noticed and
    // would stay on the server.
    void SetLevel(uint16_t value) {
        level = value;
        SetDirtyBits(1);
    }
    // Ignores the flag and writes two bytes either way, low byte first; OnDeserialize must read
    // exactly as many.
    void OnSerialize(NetworkWriter& w, bool) override { w.WriteUInt16(level); }
    void OnDeserialize(NetworkReader& r, bool) override { level = r.ReadUInt16(); }
};

/// Acts for its own player only, and rests on every other copy, as the input-driven parts of a
/// player do.
class LocalOnly : public Component {
  public:
    int calls = 0;
    int localCalls = 0;
    void Update() override {
        // Counted before the check, so a copy that goes to rest shows one call and no local call.
        ++calls;
        const auto* identity = GetComponent<NetworkIdentity>();
        if (identity && !identity->isLocalPlayer()) {
            // Stops further Update calls until the component is woken, which happens when its
            // player becomes the local one.
            PauseUpdates(kUpdatePhase);
            return;
        }
        ++localCalls;
    }
};

// Components are registered before any template is added, because parsing looks up each "type"
// name in the content's registry.
inline std::shared_ptr<Content> MakeNetContent() {
    ComponentRegistry registry;
    RegisterNetComponents(registry);
    registry.Register<NetPacked>("NetPacked");
    registry.Register<NetStats>("NetStats");
    registry.Register<NetBag>("NetBag");
    registry.Register<NetShot>("NetShot");
    registry.Register<LocalOnly>("LocalOnly");
    auto content = std::make_shared<Content>(std::move(registry));
    auto add = [&](const char* json) {
        content->templates().Add(ObjectTemplate::Parse(Json::parse(json), "net_test.json",
                                                       content->components(), content->layers()));
    };
    add(R"({"name": "Player", "components": [{"type": "NetworkIdentity"}, {"type": "NetStats"},
           {"type": "NetBag"}]})");
    add(R"({"name": "Walker", "components": [{"type": "NetworkIdentity"}, {"type": "NetStats"},
           {"type": "LocalOnly"}]})");
    add(R"({"name": "Shot", "components": [{"type": "NetworkIdentity"}, {"type": "NetShot"}]})");
    // The send interval of 0.2 s is ten of the harness's default 0.02 s frames, which the
    // transform test counts on.
    add(R"({"name": "Zone", "components": [{"type": "NetworkIdentity"}, {"type": "NetPacked"},
           {"type": "NetworkTransform", "sendInterval": 0.2}]})");
    // NetStats sits on the child, not beside the identity, so that replication below the root is
    // tested too.
    add(R"({"name": "Crate", "components": [{"type": "NetworkIdentity"}],
           "children": [{"name": "Lid", "components": [{"type": "NetStats"}]}]})");
    return content;
}

/// Remembers every packet a client receives.
class RecordingClientTransport final : public ClientTransport {
  public:
    RecordingClientTransport(std::unique_ptr<ClientTransport> inner,
                             std::shared_ptr<std::vector<std::vector<uint8_t>>> packets)
        : inner_(std::move(inner)), packets_(std::move(packets)) {}
    bool Connect() override { return inner_->Connect(); }
    void Poll(const TransportEventHandler& handler) override {
        // Copies the bytes before passing the event on, so the record holds what arrived even if
        // handling it ends the connection.
        inner_->Poll([&](const TransportEvent& event) {
            if (event.type == TransportEvent::Type::Data)
                packets_->emplace_back(event.data.begin(), event.data.end());
            handler(event);
        });
    }
    void Send(int channel, std::span<const uint8_t> packet) override {
        inner_->Send(channel, packet);
    }
    void Disconnect() override { inner_->Disconnect(); }

  private:
    std::unique_ptr<ClientTransport> inner_;
    std::shared_ptr<std::vector<std::vector<uint8_t>>> packets_;
};

class NetHarness {
  public:
    // `delay` is in seconds and applies each way. The clock comes before the network and the
    // worlds that use it, and the server listens before the first client connects.
    explicit NetHarness(int clientCount, double delay = 0) {
        clock = std::make_shared<ManualClock>();
        network = std::make_shared<MemoryNetwork>(clock);
        network->delay = delay;
        content = MakeNetContent();
        server = NewWorld();
        serverNet = &server->AddSystem<NetworkServer>(*server);
        EXPECT_TRUE(serverNet->Start(network->Listen("server")));
        for (int i = 0; i < clientCount; ++i)
            AddClient();
    }

    std::unique_ptr<TestWorld> NewWorld() {
        auto world = std::make_unique<TestWorld>(content);
        world->SetClock(clock);
        auto& templates = world->Registry<SpawnableTemplates>();
        // Both sides need the same names registered, since a client builds its copy from its own
        // world's templates.
        for (const auto& name : content->templates().names())
            EXPECT_TRUE(templates.Register(name, content->templates()));
        return world;
    }

    /// A client world that connects (and gets ready once connected).
    NetworkClient& AddClient(bool ready = true) {
        // `clients`, `received` and `clientNets` each grow by one here, so an index means the same
        // client in all three.
        clients.push_back(NewWorld());
        auto packets = std::make_shared<std::vector<std::vector<uint8_t>>>();
        received.push_back(packets);
        auto& client = clients.back()->AddSystem<NetworkClient>(*clients.back());
        clientNets.push_back(&client);
        // Added before Connect so that the connected event cannot be missed.
        if (ready) client.onConnected.AddListener([&client] { client.Ready(); });
        EXPECT_TRUE(client.Connect(
            std::make_unique<RecordingClientTransport>(network->Connect("server"), packets)));
        return client;
    }

    /// The server world's own client, which gets ready once connected.
    NetworkClient& AddHostClient() {
        // This client lives in the server's world and ticks with it; it is not added to `clients`,
        // so it takes no client index.
        auto& host = server->AddSystem<NetworkClient>(*server);
        host.onConnected.AddListener([&host] { host.Ready(); });
        EXPECT_TRUE(host.ConnectHost(*serverNet));
        return host;
    }

    /// Runs frames on every world, the server first.
    void Step(int frames = 1, float dt = 0.02f) {
        // With no delay, what the server sends in its tick reaches clients in the same frame,
        // while a client's answer waits for the server's next tick.
        for (int i = 0; i < frames; ++i) {
            clock->Advance(dt);
            server->Tick(dt);
            for (auto& client : clients)
                client->Tick(dt);
        }
    }

    /// The server's connection of client `index` (connections are numbered in connect order).
    NetworkConnection* ConnectionOf(std::size_t index) const {
        // Ids start at 1, so client 0 has connection 1.
        return serverNet->FindConnection(static_cast<ConnectionId>(index + 1));
    }

    GameObject& SpawnOnServer(const std::string& templateName, NetworkConnection* owner = nullptr,
                              Vec3 position = {0, 0, 0}) {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, templateName, position, quat::identity);
        EXPECT_NE(object, nullptr);
        EXPECT_TRUE(serverNet->Spawn(*object, owner));
        return *object;
    }

    /// Client `index`'s copy of a spawned object's component, or nullptr.
    template <class T>
    T* CopyOn(std::size_t index, const GameObject& serverObject) const {
        // The net id links the two worlds. The search includes children, so the NetStats on a
        // crate's lid is found from the crate.
        const uint32_t netId = serverObject.GetComponent<NetworkIdentity>()->netId();
        NetworkIdentity* identity = clientNets[index]->FindSpawned(netId);
        return identity ? identity->gameObject().GetComponentInChildren<T>(true) : nullptr;
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<MemoryNetwork> network;
    std::shared_ptr<Content> content;
    std::unique_ptr<TestWorld> server;
    NetworkServer* serverNet = nullptr;
    std::vector<std::unique_ptr<TestWorld>> clients;
    // Non-owning pointers to systems that live in the worlds of `clients`.
    std::vector<NetworkClient*> clientNets;
    std::vector<std::shared_ptr<std::vector<std::vector<uint8_t>>>> received;
};

}  // namespace survival::test
