// Connections, authentication, message handlers and what the server does with bad input.

#include <gtest/gtest.h>

#include "engine/net/detail/internal_messages.h"
#include "engine/net/network_session.h"
#include "engine/net/start_positions.h"
#include "tests/engine/net/net_test_support.h"
#include "tests/support/log_capture.h"

namespace survival::test {
namespace {

// Runs a server and its clients over an in-memory network, mostly through a harness that owns
// their worlds and advances them frame by frame. The tests either send through a client or hand
// raw packet bytes straight to the server, then step a few frames and check connections,
// replicated copies, counters and captured log lines. Stepping matters: what one side sends
// reaches the other only as frames run, so most checks follow a Step. The small message structs at
// the top are shared by several tests, and the helper authenticator, transport and session classes
// mainly count calls or forward them.
struct HelloMsg {
    static constexpr std::string_view kName = "HelloMsg";
    std::string account;
    void Serialize(NetworkWriter& w) const { w.WriteString(std::string_view(account)); }
    void Deserialize(NetworkReader& r) { account = r.ReadString(); }
};
struct WelcomeMsg {
    static constexpr std::string_view kName = "WelcomeMsg";
    void Serialize(NetworkWriter&) const {}
    void Deserialize(NetworkReader&) {}
};
struct SecretMsg {
    static constexpr std::string_view kName = "SecretMsg";
    int32_t value = 0;
    void Serialize(NetworkWriter& w) const { w.WriteInt32(value); }
    void Deserialize(NetworkReader& r) { value = r.ReadInt32(); }
};

/// Accepts accounts named "good": the client sends HelloMsg when its transport is up.
class HelloAuthenticator : public Authenticator {
  public:
    // What this side sends as a client; the server side compares the received name with "good" and
    // never reads its own copy.
    std::string account = "good";
    int serverAsked = 0;
    void OnStartServer(NetworkServer& server) override {
        // The trailing false lets this handler run for a connection that is not authenticated yet.
        // With the default, the hello itself would close the connection, as SecretMsg does in the
        // test below.
        server.RegisterHandler<HelloMsg>(
            [this](NetworkConnection& connection, const HelloMsg& hello) {
                // A refused hello gets no answer and no disconnect: the connection stays open but
                // unauthenticated, which the test needs to send SecretMsg over it.
                if (hello.account != "good") return;
                // Stored before the event fires, so listeners already find the account on the
                // connection.
                connection.authenticationData = hello.account;
                connection.Send(WelcomeMsg{});
                onServerAuthenticated.Invoke(connection);
            },
            false);
    }
    void OnStartClient(NetworkClient& client) override {
        client.RegisterHandler<WelcomeMsg>(
            [this, &client](const WelcomeMsg&) {
                // The client counts as authenticated only once the welcome arrives, so a refused
                // client simply keeps waiting.
                onClientAuthenticated.Invoke(*client.connection());
            },
            false);
    }
    // Only counts the request; the decision is made later, when HelloMsg arrives.
    void OnServerAuthenticate(NetworkConnection&) override { ++serverAsked; }
    void OnClientAuthenticate(NetworkConnection& connection) override {
        connection.Send(HelloMsg{account});
    }
};

TEST(NetworkSession, AuthenticatorDecidesAndGatesHandlersThatRequireIt) {
    // Starts without clients, because each client needs its authenticator before it connects.
    NetHarness net(0);
    auto& serverAuth = net.server->CreateObject("auth").AddComponent<HelloAuthenticator>();
    // The harness has already started its server, so it is stopped, given the authenticator and
    // started again on a new listener.
    net.serverNet->Stop();
    net.serverNet->SetAuthenticator(&serverAuth);
    ASSERT_TRUE(net.serverNet->Start(net.network->Listen("server")));
    std::vector<int32_t> secrets;
    // Registered without the trailing false, so it takes the default and requires authentication.
    net.serverNet->RegisterHandler<SecretMsg>(
        [&](NetworkConnection&, const SecretMsg& m) { secrets.push_back(m.value); });
    int serverConnected = 0;
    net.serverNet->onConnected.AddListener([&](NetworkConnection&) { ++serverConnected; });

    // Adds a client by hand instead of through the harness, because the authenticator must be set
    // between creating the client and connecting it. The world, the received list and the client
    // pointer are appended together, so one index means the same client in all three lists.
    auto connect = [&](const std::string& account) {
        net.clients.push_back(net.NewWorld());
        net.received.push_back(std::make_shared<std::vector<std::vector<uint8_t>>>());
        auto& client = net.clients.back()->AddSystem<NetworkClient>(*net.clients.back());
        auto& auth = net.clients.back()->CreateObject("auth").AddComponent<HelloAuthenticator>();
        auth.account = account;
        client.SetAuthenticator(&auth);
        net.clientNets.push_back(&client);
        EXPECT_TRUE(client.Connect(net.network->Connect("server")));
        return &client;
    };
    NetworkClient* good = connect("good");
    NetworkClient* bad = connect("bad");
    int goodConnected = 0;
    good->onConnected.AddListener([&] { ++goodConnected; });
    net.Step(5);
    // Both clients were asked, but onConnected fired once: it waits for authentication, not for
    // the transport.
    EXPECT_EQ(serverAuth.serverAsked, 2);
    EXPECT_EQ(serverConnected, 1);
    EXPECT_EQ(goodConnected, 1);
    EXPECT_TRUE(good->isAuthenticated());
    EXPECT_FALSE(bad->isAuthenticated());
    EXPECT_TRUE(net.ConnectionOf(0)->isAuthenticated());
    EXPECT_EQ(std::any_cast<std::string>(net.ConnectionOf(0)->authenticationData), "good");

    // A handler that requires authentication closes the connection that is not.
    good->Send(SecretMsg{1});
    bad->Send(SecretMsg{2});
    net.Step(3);
    EXPECT_EQ(secrets, std::vector<int32_t>{1});
    EXPECT_EQ(net.ConnectionOf(1), nullptr);
    EXPECT_FALSE(bad->isConnected());
    EXPECT_TRUE(good->isConnected());
}

TEST(NetworkSession, BadInputClosesOnlyTheSendersConnection) {
    const uint16_t command = MessageIdOf(detail::kCommandMsg);
    // Wraps one payload in correct framing, so that a case fails because of its payload and not
    // the packet around it.
    auto message = [](uint16_t id, std::vector<uint8_t> payload) {
        PacketBuilder packet;
        packet.Append(id, payload);
        return std::vector<uint8_t>(packet.data().begin(), packet.data().end());
    };
    struct Case {
        const char* name;
        // A function rather than ready bytes, since the player's net id is known only after the
        // spawn inside the loop.
        std::function<std::vector<uint8_t>(uint32_t netId)> packet;
        bool closes;
    };
    // A command payload is laid out as four bytes of net id, one byte of component index, two
    // bytes of command id and then the arguments, low bytes first. For example {200, 0, 0, 0, 0,
    // 0, 0} addresses object 200, component 0, command 0.
    const std::vector<Case> cases = {
        {"unknown message id is dropped",
         [&](uint32_t) {
             return message(MessageIdOf("NoSuchMsg"), {1, 2, 3});
         },
         false},
        {"broken framing",
         [](uint32_t) {
             // Skips the message helper, because here the framing itself has to be wrong.
             return std::vector<uint8_t>{9, 1};
         },
         true},
        {"truncated payload",
         [&](uint32_t netId) {
             // Three bytes, one short of a whole net id.
             return message(command, {static_cast<uint8_t>(netId), 0, 0});
         },
         true},
        {"string longer than the bytes left",
         [&](uint32_t) {
             // The length 50 is followed by a single character.
             return message(MessageIdOf("HelloMsg"), {50, 0, 'a'});
         },
         true},
        {"command on an unknown object",
         [&](uint32_t) {
             return message(command, {200, 0, 0, 0, 0, 0, 0});
         },
         true},
        {"command on an unknown component",
         [&](uint32_t netId) {
             return message(command, {static_cast<uint8_t>(netId), 0, 0, 0, 9, 0, 0});
         },
         true},
        {"unknown command",
         [&](uint32_t netId) {
             // The last two bytes form command id 257 on a component that does exist.
             return message(command, {static_cast<uint8_t>(netId), 0, 0, 0, 0, 1, 1});
         },
         true},
        {"command with a missing argument",
         [&](uint32_t netId) {
             // The id is split low byte first to match the payload layout; the single byte after
             // it is too little for the argument.
             const uint16_t heal = MessageIdOf("CmdHeal");
             return message(command,
                            {static_cast<uint8_t>(netId), 0, 0, 0, 0, static_cast<uint8_t>(heal),
                             static_cast<uint8_t>(heal >> 8), 1});
         },
         true},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh harness, since most of them cost client 0 its connection.
        NetHarness net(2);
        std::vector<std::string> hellos;
        // Also needed by the long string case: without a handler, HelloMsg would be an unknown id
        // and be dropped instead of closing the connection.
        net.serverNet->RegisterHandler<HelloMsg>(
            [&](NetworkConnection&, const HelloMsg& m) { hellos.push_back(m.account); }, false);
        net.Step(3);
        GameObject& player = net.SpawnOnServer("Player", net.ConnectionOf(0));
        net.Step(2);
        const uint32_t netId = player.GetComponent<NetworkIdentity>()->netId();
        // Keeps the cases honest: the id fits the single byte they write, and 200 cannot be the
        // player's own id.
        ASSERT_LT(netId, 200u);
        // Hands the bytes to the server as if client 0 had sent them, since a real client would
        // only produce well-formed packets.
        net.serverNet->HandlePacket(*net.ConnectionOf(0), 0, c.packet(netId));
        net.Step(3);
        EXPECT_EQ(net.ConnectionOf(0) == nullptr, c.closes) << c.name;
        EXPECT_EQ(net.clientNets[0]->isConnected(), !c.closes) << c.name;
        // Everyone else is still served.
        player.GetComponent<NetStats>()->health = 7;
        // Client 1 is checked both ways: its message must reach the server, and the health change
        // must reach its copy. The player outlives its owner's connection, so that copy still
        // exists.
        net.clientNets[1]->Send(HelloMsg{"still here"});
        net.Step(3);
        ASSERT_NE(net.CopyOn<NetStats>(1, player), nullptr) << c.name;
        EXPECT_EQ(net.CopyOn<NetStats>(1, player)->health.get(), 7) << c.name;
        EXPECT_EQ(hellos, std::vector<std::string>{"still here"}) << c.name;
    }
}

/// Packs `count` messages of one id and payload into one packet.
std::vector<uint8_t> RepeatedMessages(uint16_t id, std::size_t count, std::size_t payloadBytes) {
    PacketBuilder packet;
    const std::vector<uint8_t> payload(payloadBytes, 7);
    for (std::size_t i = 0; i < count; ++i)
        packet.Append(id, payload);
    // Copies the bytes out, because the builder holding them ends with this function.
    return std::vector<uint8_t>(packet.data().begin(), packet.data().end());
}

TEST(NetworkSession, AConnectionOverItsFrameBudgetIsClosedWithOneLineAndOthersStayServed) {
    struct Case {
        const char* name;
        // Handled one after another with no Step between them, so they share one frame's budget.
        std::vector<std::vector<uint8_t>> packetsInOneFrame;
        bool closes;
        // Null when the case expects no log line.
        const char* line;
    };
    const uint16_t unknown = MessageIdOf("NoSuchMsg");
    const uint16_t ready = MessageIdOf(detail::kReadyMsg);
    // The budgets are 50 messages and 4000 bytes, and reaching a limit is allowed. 50 messages of
    // 10 bytes pass, while 51 empty ones do not; two packets of 30 add up to 60; one message of
    // 5000 bytes breaks only the byte limit. Unknown ids are otherwise just dropped, yet 60 of
    // them still count.
    const std::vector<Case> cases = {
        {"within both budgets", {RepeatedMessages(ready, 50, 10)}, false, nullptr},
        {"the budget is per frame, not per packet",
         {RepeatedMessages(ready, 30, 0), RepeatedMessages(ready, 30, 0)},
         true,
         "more than 50 messages in one frame"},
        {"too many messages",
         {RepeatedMessages(ready, 51, 0)},
         true,
         "more than 50 messages in one frame"},
        {"too many bytes",
         {RepeatedMessages(ready, 1, 5000)},
         true,
         "more than 4000 bytes in one frame"},
        {"unknown ids count too",
         {RepeatedMessages(unknown, 60, 0)},
         true,
         "more than 50 messages in one frame"},
    };
    for (const auto& c : cases) {
        NetHarness net(2);
        net.serverNet->maxMessagesPerFrame = 50;
        net.serverNet->maxBytesPerFrame = 4000;
        net.Step(3);
        // Capturing starts after the clients have connected, so lines from the setup are not
        // counted.
        test::LogCapture log;
        for (const auto& packet : c.packetsInOneFrame)
            net.serverNet->HandlePacket(*net.ConnectionOf(0), 0, packet);
        net.Step(3);
        EXPECT_EQ(net.ConnectionOf(0) == nullptr, c.closes) << c.name;
        // One line even when several messages are past the limit. The log's connection 1 is the
        // harness's connection 0.
        EXPECT_EQ(log.Count("closing connection 1"), c.closes ? 1 : 0) << c.name;
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << c.name;
        }
        // The next frame starts a new budget.
        if (!c.closes) {
            // Again exactly 50 messages: if the earlier 50 still counted, the total of 100 would
            // close the connection.
            net.serverNet->HandlePacket(*net.ConnectionOf(0), 0, RepeatedMessages(ready, 50, 10));
            net.Step(1);
            EXPECT_NE(net.ConnectionOf(0), nullptr) << c.name;
        }
        EXPECT_TRUE(net.clientNets[1]->isConnected()) << c.name;
    }
}

TEST(NetworkSession, UnknownMessageIdsAreLoggedOncePerConnection) {
    NetHarness net(2);
    net.Step(3);
    test::LogCapture log;
    // Each client sends 20 unknown messages in each of three frames, 120 in all.
    for (int frame = 0; frame < 3; ++frame) {
        for (std::size_t client = 0; client < 2; ++client)
            net.serverNet->HandlePacket(*net.ConnectionOf(client), 0,
                                        RepeatedMessages(MessageIdOf("NoSuchMsg"), 20, 3));
        net.Step(1);
    }
    // One line per connection, so what was already reported is remembered across frames.
    EXPECT_EQ(log.Count("unknown message id"), 2);
    EXPECT_EQ(log.Count("from connection 1"), 1);
    EXPECT_NE(net.ConnectionOf(0), nullptr);
}

/// Counts how often the server pushes its whole transport out.
class FlushCountingTransport final : public ServerTransport {
  public:
    // Owns the wrapped transport but counts into the caller's integer, which lets the test reset
    // the count midway.
    FlushCountingTransport(std::unique_ptr<ServerTransport> inner, int& flushes)
        : inner_(std::move(inner)), flushes_(flushes) {}
    bool Start() override { return inner_->Start(); }
    void Stop() override { inner_->Stop(); }
    void Poll(const TransportEventHandler& handler) override { inner_->Poll(handler); }
    void Send(ConnectionId c, int channel, std::span<const uint8_t> packet) override {
        inner_->Send(c, channel, packet);
    }
    void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
    // Still forwards the flush, so packets go out as they would without the counter.
    void Flush() override {
        ++flushes_;
        inner_->Flush();
    }
    std::string AddressOf(ConnectionId c) const override { return inner_->AddressOf(c); }

  private:
    std::unique_ptr<ServerTransport> inner_;
    int& flushes_;
};

// Uses the engine's own ping name, and message ids derive from names, so the server answers it as
// a real ping.
struct PingMsg {
    static constexpr std::string_view kName = detail::kPingMsg;
    double clientTime = 0;
    void Serialize(NetworkWriter& w) const { w.WriteDouble(clientTime); }
    void Deserialize(NetworkReader& r) { clientTime = r.ReadDouble(); }
};

TEST(NetworkSession, AStreamOfPingsIsAnsweredWithoutAFlushForEachOne) {
    NetHarness net(0);
    net.serverNet->Stop();
    int flushes = 0;
    ASSERT_TRUE(net.serverNet->Start(
        std::make_unique<FlushCountingTransport>(net.network->Listen("server"), flushes)));
    NetworkClient& client = net.AddClient();
    net.Step(3);
    std::size_t pongsBefore = net.received[0]->size();
    // Multiplying by 1.0 gives a double; an int variable inside the braces would be a narrowing
    // conversion and not compile.
    for (int i = 0; i < 100; ++i)
        client.Send(PingMsg{1.0 * i});
    net.Step(1);  // the client sends
    // Reset after the sending frame, so only the frame in which the server answers is measured.
    flushes = 0;
    net.Step(1);  // the server answers
    // A flush for each pong would give about 100 here.
    EXPECT_LE(flushes, 2);
    net.Step(2);
    EXPECT_GT(net.received[0]->size(), pongsBefore) << "the pongs arrived";
}

TEST(NetworkSession, DisconnectLeavesOwnedObjectsToTheGame) {
    NetHarness net(2);
    net.Step(3);
    GameObject& player = net.SpawnOnServer("Player", net.ConnectionOf(0));
    net.Step(2);
    std::size_t ownedAtDisconnect = 0;
    // The count is taken inside the event, while the connection still lists its objects;
    // afterwards the connection is gone.
    net.serverNet->onDisconnected.AddListener(
        [&](NetworkConnection& c) { ownedAtDisconnect = c.ownedObjects().size(); });
    int clientDisconnected = 0;
    net.clientNets[0]->onDisconnected.AddListener([&] { ++clientDisconnected; });
    net.clientNets[0]->Disconnect();
    // Checked without a Step: the client raises its event and forgets its spawned objects within
    // Disconnect itself, while the server learns of it in later frames.
    EXPECT_EQ(clientDisconnected, 1);
    EXPECT_EQ(net.clientNets[0]->FindSpawned(player.GetComponent<NetworkIdentity>()->netId()),
              nullptr);
    net.Step(3);
    EXPECT_EQ(ownedAtDisconnect, 1u);
    EXPECT_EQ(net.ConnectionOf(0), nullptr);
    auto* identity = player.GetComponent<NetworkIdentity>();
    EXPECT_NE(identity->netId(), 0u);  // still in the world, now without an owner
    EXPECT_EQ(identity->connectionToClient(), nullptr);
    EXPECT_NE(net.CopyOn<NetStats>(1, player), nullptr);
}

TEST(NetworkSession, ServerOnlyOperationsWarnAndDoNothingWithoutAServer) {
    NetHarness net(1);
    net.Step(3);
    GameObject& player = net.SpawnOnServer("Player", net.ConnectionOf(0));
    net.Step(2);
    auto* copy = net.CopyOn<NetStats>(0, player);
    // An observer call made on a client's copy must go nowhere; the server's player records
    // nothing.
    copy->CallObservers<&NetStats::RpcHit>(1, Vec3(), std::vector<int32_t>{}, nullptr);
    copy->health = 1;  // a client write changes the local copy only
    net.Step(2);
    EXPECT_TRUE(player.GetComponent<NetStats>()->received.empty());
    EXPECT_EQ(player.GetComponent<NetStats>()->health.get(), 100);
    // The server's value replaces the client's local 1, so a stray local write lasts only until
    // the next update from the server.
    player.GetComponent<NetStats>()->health = 60;
    net.Step(2);
    EXPECT_EQ(copy->health.get(), 60);

    net.serverNet->Stop();
    // Instantiating from a template works without a running server; only Spawn refuses, and it
    // reports that by returning false.
    GameObject* late = net.server->Registry<SpawnableTemplates>().Instantiate(*net.server, "Crate",
                                                                              {}, quat::identity);
    EXPECT_FALSE(net.serverNet->Spawn(*late));
}

TEST(NetworkSession, StartPositionPickerCyclesOrPicksAmongActivePositions) {
    TestWorld world;
    std::vector<GameObject*> marks;
    for (int i = 0; i < 3; ++i) {
        GameObject& mark = world.CreateObject("start" + std::to_string(i));
        // The x coordinate equals the index, so a picked position tells which mark it came from.
        mark.transform().SetPosition({static_cast<float>(i), 0, 0});
        mark.AddComponent<NetworkStartPosition>();
        marks.push_back(&mark);
    }
    auto& picker = world.Registry<StartPositions>();
    picker.mode = StartPositions::Mode::RoundRobin;
    std::vector<float> xs;
    // Four picks over three positions show the wrap back to the first.
    for (int i = 0; i < 4; ++i)
        xs.push_back(picker.Next()->position().x);
    EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 0}));
    // Leaves mark 0 as the only candidate, one mark being inactive and the other destroyed, so
    // every random pick must give x = 0.
    marks[1]->SetActive(false);
    world.Destroy(*marks[2]);
    world.Step();
    picker.mode = StartPositions::Mode::Random;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(picker.Next()->position().x, 0);
    world.Destroy(*marks[0]);
    world.Destroy(*marks[1]);
    world.Step();
    // With no position left the picker returns null, so callers have to check before using the
    // result.
    EXPECT_EQ(picker.Next(), nullptr);
}

}  // namespace
}  // namespace survival::test

namespace survival::test {
namespace {

class CountingSession : public NetworkSession {
  public:
    int serverConnects = 0, serverDisconnects = 0, clientConnects = 0;

  protected:
    void OnServerConnect(NetworkConnection&) override { ++serverConnects; }
    void OnServerDisconnect(NetworkConnection&) override { ++serverDisconnects; }
    // Calls the base hook after counting, so the base class's own handling of a connect is kept.
    void OnClientConnect() override {
        ++clientConnects;
        NetworkSession::OnClientConnect();
    }
};

TEST(NetworkSession, SessionStartsHostAndClientAndMakesPlayersAtStartPositions) {
    auto clock = std::make_shared<ManualClock>();
    auto network = std::make_shared<MemoryNetwork>(clock);
    auto content = MakeNetContent();
    TestWorld hostWorld(content), clientWorld(content);
    // Both worlds and the network share one manual clock, so time moves only when the test
    // advances it.
    for (TestWorld* world : {&hostWorld, &clientWorld})
        world->SetClock(clock);
    // Places the start positions at x = 10 and x = 20.
    for (int i = 0; i < 2; ++i)
        hostWorld.CreateObject("start")
            .AddComponent<NetworkStartPosition>()
            .transform()
            .SetPosition({10.0f * (i + 1), 0, 0});
    auto configure = [&](CountingSession& session) {
        session.memoryNetwork = network;
        session.networkAddress = "game";
        session.spawnableTemplates = {"Player", "Shot", "Crate", "Zone"};
        session.playerTemplate = "Player";
        session.startPositionMode = "RoundRobin";
    };
    auto& host = hostWorld.CreateObject("session").AddComponent<CountingSession>();
    auto& remote = clientWorld.CreateObject("session").AddComponent<CountingSession>();
    configure(host);
    configure(remote);
    // The host starts first, so that "game" is already being served when the remote client
    // connects.
    ASSERT_TRUE(host.StartHost());
    ASSERT_TRUE(remote.StartClient());
    EXPECT_TRUE(host.isNetworkActive());
    for (int i = 0; i < 10; ++i) {
        clock->Advance(0.02);
        hostWorld.Tick(0.02f);
        clientWorld.Tick(0.02f);
    }
    // Two connects on the server, because the host's own client counts as a connection like the
    // remote one.
    EXPECT_EQ(host.serverConnects, 2);
    EXPECT_EQ(host.clientConnects, 1);
    EXPECT_EQ(remote.clientConnects, 1);
    NetworkIdentity* hostPlayer = host.client()->localPlayer();
    NetworkIdentity* remotePlayer = remote.client()->localPlayer();
    ASSERT_NE(hostPlayer, nullptr);
    ASSERT_NE(remotePlayer, nullptr);
    EXPECT_EQ(host.server()->spawned().size(), 2u);
    // Round robin over the two start positions, whoever asked first.
    const float hostX = hostPlayer->transform().position().x;
    const float remoteX = remotePlayer->transform().position().x;
    // Compares the smaller and larger x, so the test does not depend on which player was made
    // first.
    EXPECT_EQ(std::min(hostX, remoteX), 10);
    EXPECT_EQ(std::max(hostX, remoteX), 20);
    // The remote client also sees the host's player.
    EXPECT_NE(remote.client()->FindSpawned(hostPlayer->netId()), nullptr);

    remote.StopClient();
    for (int i = 0; i < 3; ++i) {
        clock->Advance(0.02);
        hostWorld.Tick(0.02f);
        clientWorld.Tick(0.02f);
    }
    // Only the remote client left; the host's own connection stays.
    EXPECT_EQ(host.serverDisconnects, 1);
    EXPECT_FALSE(remote.isNetworkActive());
}

}  // namespace
}  // namespace survival::test
