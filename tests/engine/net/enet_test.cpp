// Server and client over ENet on 127.0.0.1, on a port the system picks.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/enet_transport.h"
#include "tests/engine/net/net_test_support.h"

namespace survival::test {
namespace {

// Runs a server world and its client worlds in one process and lets them talk through real
// sockets. The fixture starts the server, and each added client connects to the port the server
// really got and declares itself ready once connected. Nothing advances by itself: StepUntil ticks
// all worlds until a condition holds, so a test acts on one side and then waits for the effect on
// the other. Tests wait for readiness on both ends before they spawn or send. Address parsing is
// checked apart from all this, without a connection.
class EnetPair {
  public:
    EnetPair() {
        content = MakeNetContent();
        server = NewWorld();
        serverNet = &server->AddSystem<NetworkServer>(*server);
        auto transport =
            std::make_unique<EnetServerTransport>(EnetServerSettings{"127.0.0.1", 0, 16});
        // Start takes ownership of the transport, so a plain pointer is kept to ask for the port
        // and the byte counts later.
        serverTransport = transport.get();
        // A constructor cannot use the fatal ASSERT macros, so the result is stored and each test
        // asserts it first.
        started = serverNet->Start(std::move(transport));
    }
    // Server and clients get the same templates under the same names, so an object spawned on one
    // side can be built on the other.
    std::unique_ptr<TestWorld> NewWorld() {
        auto world = std::make_unique<TestWorld>(content);
        for (const auto& name : content->templates().names())
            EXPECT_TRUE(world->Registry<SpawnableTemplates>().Register(name, content->templates()));
        return world;
    }
    // The returned reference outlives later calls: when the vector grows it moves the pointers,
    // not the worlds. The client is not connected yet on return; that takes steps.
    NetworkClient& AddClient() {
        clients.push_back(NewWorld());
        auto& client = clients.back()->AddSystem<NetworkClient>(*clients.back());
        // Added before Connect so that the event cannot be missed.
        client.onConnected.AddListener([&client] { client.Ready(); });
        EXPECT_TRUE(client.Connect(
            std::make_unique<EnetClientTransport>("127.0.0.1", serverTransport->port())));
        return client;
    }
    /// Steps every world until `done` holds or `limit` of wall time passes.
    bool StepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // Measured in wall time because the packets pass through the system's sockets, however far
        // the worlds' own time has advanced. With at least 2 ms of sleep a round, 5 s allow at
        // most 2500 rounds, or 25 s of world time.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            server->Tick(0.01f);
            for (auto& client : clients)
                client->Tick(0.01f);
            // Asked only after a round of ticks, so even a condition that already holds costs one
            // round.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::shared_ptr<Content> content;
    // Members are destroyed in reverse order, so the client worlds go before the server world, and
    // the shared content is released last.
    std::unique_ptr<TestWorld> server;
    NetworkServer* serverNet = nullptr;
    EnetServerTransport* serverTransport = nullptr;
    bool started = false;
    std::vector<std::unique_ptr<TestWorld>> clients;
};

TEST(NetworkEnet, SpawnStateAndCallsTravelOverUdp) {
    EnetPair net;
    ASSERT_TRUE(net.started);
    ASSERT_NE(net.serverTransport->port(), 0);
    NetworkClient& owner = net.AddClient();
    NetworkClient& other = net.AddClient();
    // A client's own ready flag is not enough, since the server learns of it by a message. The
    // lookups are tested for null because an id is unknown until its client has connected.
    ASSERT_TRUE(net.StepUntil([&] {
        return net.serverNet->connections().size() == 2 && owner.isReady() && other.isReady() &&
               net.serverNet->FindConnection(1) && net.serverNet->FindConnection(1)->isReady() &&
               net.serverNet->FindConnection(2) && net.serverNet->FindConnection(2)->isReady();
    }));
    GameObject* player = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {1, 2, 3}, quat::identity);
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*player, *net.serverNet->FindConnection(1)));
    const uint32_t netId = player->GetComponent<NetworkIdentity>()->netId();
    // Looks the copy up afresh on each call and gives null while the object is not spawned there,
    // which serves both the wait for the spawn and the wait for its removal.
    auto copyOn = [&](NetworkClient& client) -> NetStats* {
        NetworkIdentity* identity = client.FindSpawned(netId);
        return identity ? identity->gameObject().GetComponent<NetStats>() : nullptr;
    };
    ASSERT_TRUE(net.StepUntil([&] { return copyOn(owner) && copyOn(other); }));
    EXPECT_TRUE(copyOn(owner)->isLocalPlayer());
    EXPECT_NEAR(copyOn(other)->transform().position().y, 2, 1e-5);

    player->GetComponent<NetStats>()->health = 55;
    ASSERT_TRUE(net.StepUntil([&] { return copyOn(other)->health.get() == 55; }));

    // The command goes from the owner to the server, which raises 55 to 60, and the new value then
    // reaches the other client.
    copyOn(owner)->CallCommand<&NetStats::CmdHeal>(5);
    ASSERT_TRUE(net.StepUntil([&] { return copyOn(other)->health.get() == 60; }));

    player->GetComponent<NetStats>()->CallObservers<&NetStats::RpcHit>(
        2, Vec3(0, 1, 0), std::vector<int32_t>{1}, nullptr);
    player->GetComponent<NetStats>()->CallOwner<&NetStats::TargetNotice>(std::string("t"), true,
                                                                         3.0);
    // The observer call reaches both clients and the owner call just one, hence two entries
    // against one.
    ASSERT_TRUE(net.StepUntil([&] {
        return copyOn(owner)->received.size() == 2 && copyOn(other)->received.size() == 1;
    }));
    EXPECT_EQ(copyOn(other)->received[0], "RpcHit 2 1.000000 1 none");

    player->GetComponent<NetworkIdentity>()->SetForceHidden(true);
    // The hidden flag takes effect on the observers through this rebuild, and even the owner loses
    // its copy.
    net.serverNet->RebuildObservers(*player->GetComponent<NetworkIdentity>());
    ASSERT_TRUE(net.StepUntil([&] { return !copyOn(other) && !copyOn(owner); }));

    other.Disconnect();
    ASSERT_TRUE(net.StepUntil([&] { return net.serverNet->connections().size() == 1; }));
    EXPECT_TRUE(owner.isConnected());
}

TEST(NetworkEnet, ServerCountsTheBytesOfBothDirections) {
    EnetPair net;
    ASSERT_TRUE(net.started);
    NetworkClient& owner = net.AddClient();
    ASSERT_TRUE(net.StepUntil([&] {
        return owner.isReady() && net.serverNet->FindConnection(1) &&
               net.serverNet->FindConnection(1)->isReady();
    }));
    GameObject* player = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {0, 0, 0}, quat::identity);
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*player, *net.serverNet->FindConnection(1)));
    const uint32_t netId = player->GetComponent<NetworkIdentity>()->netId();
    ASSERT_TRUE(net.StepUntil([&] { return owner.FindSpawned(netId) != nullptr; }));
    auto* copy = owner.FindSpawned(netId)->gameObject().GetComponent<NetStats>();

    // Read after the spawn has arrived, so the traffic of connecting and spawning is left out of
    // the difference.
    const uint64_t receivedBefore = net.serverTransport->totalReceivedBytes();
    const uint64_t sentBefore = net.serverTransport->totalSentBytes();
    constexpr int kCommands = 200;
    for (int i = 0; i < kCommands; ++i)
        copy->CallCommand<&NetStats::CmdHeal>(1);
    // 200 heals of 1 on a starting health of 100 give 300, which is reached only if every command
    // has run.
    ASSERT_TRUE(net.StepUntil([&] { return copy->health.get() == 100 + kCommands; }));
    // Each command carries at least its 4-byte argument; the answers carry the new health.
    EXPECT_GE(net.serverTransport->totalReceivedBytes() - receivedBefore, 4u * kCommands);
    EXPECT_GT(net.serverTransport->totalSentBytes(), sentBefore);
}

// A message whose size is set by the length of its text. Writing and reading must stay mirror
// images of each other.
struct BulkMsg {
    static constexpr std::string_view kName = "BulkMsg";
    std::string text;
    void Serialize(NetworkWriter& w) const { w.WriteString(std::string_view(text)); }
    void Deserialize(NetworkReader& r) { text = r.ReadString(); }
};

TEST(NetworkEnet, AFrameOfServerMessagesLargerThanAClientsPacketsStillArrives) {
    EnetPair net;
    ASSERT_TRUE(net.started);
    NetworkClient& client = net.AddClient();
    std::size_t bytes = 0;
    client.RegisterHandler<BulkMsg>([&](const BulkMsg& m) { bytes += m.text.size(); });
    ASSERT_TRUE(net.StepUntil([&] {
        return client.isReady() && net.serverNet->FindConnection(1) &&
               net.serverNet->FindConnection(1)->isReady();
    }));
    // One frame's batch of 300 KB, as a newcomer's spawns in a crowded world make.
    for (int i = 0; i < 5; ++i)
        net.serverNet->FindConnection(1)->Send(BulkMsg{std::string(60000, 'x')});
    // Five texts of 60000 characters make 300000. The exact comparison fails on a lost message as
    // well as on a repeated one.
    EXPECT_TRUE(net.StepUntil([&] { return bytes == 300000u; }));
}

TEST(NetworkEnet, ClientsHearAtOnceThatTheServerStoppedEvenWithDataStillUnacknowledged) {
    EnetPair net;
    ASSERT_TRUE(net.started);
    NetworkClient& client = net.AddClient();
    bool disconnected = false;
    client.onDisconnected.AddListener([&] { disconnected = true; });
    ASSERT_TRUE(net.StepUntil([&] {
        return client.isReady() && net.serverNet->FindConnection(1) &&
               net.serverNet->FindConnection(1)->isReady();
    }));
    // Reliable data the client has not acknowledged yet, as a playing client always has.
    net.serverNet->FindConnection(1)->Send(BulkMsg{std::string(20000, 'x')});
    // Only the server ticks here, so the data is handed on while the client has no turn to
    // acknowledge it before the stop.
    net.server->Tick(0.01f);
    net.serverNet->Stop();
    // Far sooner than the transport would give up on a silent server.
    EXPECT_TRUE(net.StepUntil([&] { return disconnected; }, std::chrono::milliseconds(1000)));
}

TEST(NetworkEnet, OneHostGetsAtMostItsCapOfConnectionsAndAFreedPlaceIsTakenAgain) {
    EnetPair net;
    ASSERT_TRUE(net.started);
    net.serverNet->maxConnectionsPerHost = 2;
    NetworkClient& first = net.AddClient();
    NetworkClient& second = net.AddClient();
    // Both places must be taken before the third client tries, or the refusal could hit one of the
    // first two.
    ASSERT_TRUE(net.StepUntil([&] { return first.isReady() && second.isReady(); }));
    int refused = 0;
    NetworkClient& third = net.AddClient();
    third.onDisconnected.AddListener([&] { ++refused; });
    ASSERT_TRUE(net.StepUntil([&] { return refused == 1; }));
    EXPECT_EQ(net.serverNet->connections().size(), 2u);
    EXPECT_TRUE(first.isConnected());
    EXPECT_TRUE(second.isConnected());

    first.Disconnect();
    // The place is free only once the server has noticed the departure, so the fourth client waits
    // for that.
    ASSERT_TRUE(net.StepUntil([&] { return net.serverNet->connections().size() == 1; }));
    NetworkClient& fourth = net.AddClient();
    EXPECT_TRUE(net.StepUntil([&] { return fourth.isReady(); }));
}

TEST(NetworkEnet, ServerAddressesParseWithTheDefaultPortAndRefuseBadPorts) {
    struct Case {
        std::string text;
        bool valid;
        std::string host;
        uint16_t port;
    };
    // Valid ports run from 1 to 65535: 0 and 65536 lie just outside, and 77x shows that the digits
    // must reach the end of the text. Host and port of the refused rows are never compared.
    const Case cases[] = {
        {"127.0.0.1:7801", true, "127.0.0.1", 7801},
        {"example.org", true, "example.org", kDefaultPort},
        {"host:65535", true, "host", 65535},
        {"", false, "", 0},
        {":7777", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:77x", false, "", 0},
        {"host:-1", false, "", 0},
        {"host:99999999999", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseServerAddress(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(parsed->first, c.host);
        EXPECT_EQ(parsed->second, c.port);
    }
}

}  // namespace
}  // namespace survival::test
