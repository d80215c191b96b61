// Server and client worlds in one process over the in-memory transport: spawning, state,
// collections, calls, visibility, network time and the host.

#include <gtest/gtest.h>

#include "engine/net/detail/internal_messages.h"
#include "tests/engine/net/net_test_support.h"

namespace survival::test {
namespace {

/// Every StateMsg payload client `index` received since the last call.
std::vector<std::vector<uint8_t>> StateMessages(NetHarness& net, std::size_t index) {
    // One packet can hold several messages, so each is parsed to its end. Payloads are copied
    // because they point into packets that are cleared below.
    std::vector<std::vector<uint8_t>> found;
    for (const auto& packet : *net.received[index]) {
        PacketParser parser(packet);
        uint16_t id;
        std::span<const uint8_t> payload;
        while (parser.Next(id, payload))
            if (id == MessageIdOf(detail::kStateMsg))
                found.emplace_back(payload.begin(), payload.end());
    }
    // Clears the shared vector in place, as the recording transport keeps appending to it. Tests
    // also call this function just to drop earlier traffic.
    net.received[index]->clear();
    return found;
}

/// The ids of every message client `index` received since the last call, in order.
std::vector<uint16_t> MessageIds(NetHarness& net, std::size_t index) {
    // Reads and empties the same record as StateMessages, so what one of them has taken the other
    // no longer sees.
    std::vector<uint16_t> ids;
    for (const auto& packet : *net.received[index]) {
        PacketParser parser(packet);
        uint16_t id;
        std::span<const uint8_t> payload;
        while (parser.Next(id, payload))
            ids.push_back(id);
    }
    net.received[index]->clear();
    return ids;
}

TEST(NetworkReplication, SpawnReachesEveryObserverWithTheFullState) {
    NetHarness net(2);
    // Gives the clients a few frames to connect and get ready before the test uses their
    // connections.
    net.Step(3);
    GameObject* playerObject = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {1, 2, 3}, math::Euler(0, 90, 0));
    ASSERT_NE(playerObject, nullptr);
    auto* stats = playerObject->GetComponent<NetStats>();
    stats->health = 42;  // before the spawn: travels in the full state, not as a delta
    stats->label = "bob";
    playerObject->GetComponent<NetBag>()->slots.Add(7);
    // Position, rotation and scale all differ from their defaults, so a transform value missing
    // from the spawn would show.
    playerObject->transform().SetLocalScale({2, 2, 2});
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*playerObject, *net.ConnectionOf(0)));
    net.Step(2);

    for (std::size_t i = 0; i < 2; ++i) {
        auto* copy = net.CopyOn<NetStats>(i, *playerObject);
        ASSERT_NE(copy, nullptr) << "client " << i;
        EXPECT_EQ(copy->health.get(), 42);
        EXPECT_EQ(copy->label.get(), "bob");
        // Never assigned on the server: the default has to survive the full state.
        EXPECT_FLOAT_EQ(copy->speed.get(), 1.5f);
        EXPECT_EQ(net.CopyOn<NetBag>(i, *playerObject)->slots.items(), std::vector<int32_t>{7});
        const Transform& t = copy->transform();
        EXPECT_NEAR(t.position().z, 3, 1e-5);
        EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3);
        EXPECT_EQ(t.localScale(), Vec3(2, 2, 2));
        EXPECT_FALSE(copy->isServer());
        EXPECT_TRUE(copy->isClient());
        // Only the owner's copy is owned and is its local player.
        EXPECT_EQ(copy->isOwned(), i == 0);
        EXPECT_EQ(copy->isLocalPlayer(), i == 0);
    }
    // The owner finds its local player by the same net id the server uses; client 1 was given no
    // player, so it has none.
    EXPECT_EQ(net.clientNets[0]->localPlayer()->netId(), stats->netId());
    EXPECT_EQ(net.clientNets[1]->localPlayer(), nullptr);
    // Components on children replicate too.
    GameObject& crate = net.SpawnOnServer("Crate");
    // Set after the spawn call, on the component of the child "Lid".
    crate.GetComponentInChildren<NetStats>()->health = 5;
    net.Step(2);
    EXPECT_EQ(net.CopyOn<NetStats>(1, crate)->health.get(), 5);
}

// Pins the state message byte by byte. A change in field order, integer width or byte order fails
// here even if both ends still agree with each other.
TEST(NetworkReplication, ChangedFieldArrivesAsADeltaWithTheGoldenLayout) {
    NetHarness net(1);
    net.Step(3);
    GameObject& shooter = net.SpawnOnServer("Player");
    GameObject& shot = net.SpawnOnServer("Shot");
    net.Step(2);
    // Drops the packets of the spawns, so that only the change below is counted.
    StateMessages(net, 0);
    const uint32_t shooterId = shooter.GetComponent<NetworkIdentity>()->netId();
    const uint32_t shotId = shot.GetComponent<NetworkIdentity>()->netId();
    // The net id is written with a variable length and takes one byte only below 128; the golden
    // bytes rely on that.
    ASSERT_LT(shotId, 128u);

    // Only y is set, so 1.0f shows as 0, 0, 0x80, 0x3F between two zero floats. The count of 20 is
    // 8 mask bytes and 12 for the direction.
    shot.GetComponent<NetShot>()->direction = Vec3(0, 1, 0);
    net.Step(2);
    // One entry: net id step, component mask, byte count, then the shot's delta:
    // uint64 mask 0b10, direction as three floats.
    std::vector<uint8_t> golden = {static_cast<uint8_t>(shotId),
                                   1,
                                   20,
                                   2,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0x80,
                                   0x3F,
                                   0,
                                   0,
                                   0,
                                   0};
    auto states = StateMessages(net, 0);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], golden);

    shot.GetComponent<NetShot>()->owner = Ref<GameObject>(shooter);
    net.Step(2);
    states = StateMessages(net, 0);
    ASSERT_EQ(states.size(), 1u);
    // Mask 1 is the owner alone, and the count of 12 is 8 mask bytes and a four-byte net id.
    golden = {static_cast<uint8_t>(shotId),    1, 12, 1, 0, 0, 0, 0, 0, 0, 0,
              static_cast<uint8_t>(shooterId), 0, 0,  0};
    EXPECT_EQ(states[0], golden);
    auto* copy = net.CopyOn<NetShot>(0, shot);
    // The reference travels as a net id and must lead to the client's own copy of the shooter, not
    // to the server's object.
    ASSERT_TRUE(copy->owner.get());
    EXPECT_EQ(copy->owner.get()->GetComponent<NetworkIdentity>()->netId(), shooterId);
    // The second delta left out the direction, so the value from the first must still be there.
    EXPECT_EQ(copy->direction.get(), Vec3(0, 1, 0));

    // Full state of the same component: owner then direction, no mask.
    NetworkWriter full;
    // Full state holds both fields every time, so it needs no mask: 4 bytes of net id and 12 of
    // direction make 16.
    shot.GetComponent<NetShot>()->OnSerialize(full, true);
    EXPECT_EQ(std::vector<uint8_t>(full.data().begin(), full.data().end()),
              (std::vector<uint8_t>{static_cast<uint8_t>(shooterId), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0x80, 0x3F, 0, 0, 0, 0}));
    // Nothing changed: nothing is sent.
    net.Step(3);
    EXPECT_TRUE(StateMessages(net, 0).empty());
}

TEST(NetworkReplication, ComponentsWithTheirOwnLayoutAndTransformsReplicate) {
    NetHarness net(1);
    net.Step(3);
    GameObject& zone = net.SpawnOnServer("Zone", nullptr, {4, 0, 0});
    zone.GetComponent<NetPacked>()->SetLevel(3);  // spawned already: travels as a delta
    net.Step(2);
    StateMessages(net, 0);
    const uint32_t zoneId = zone.GetComponent<NetworkIdentity>()->netId();
    auto* packed = net.CopyOn<NetPacked>(0, zone);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->level, 3);

    zone.GetComponent<NetPacked>()->SetLevel(0x0102);
    // One frame is enough, since the server ticks and sends before the client polls.
    net.Step(1);
    auto states = StateMessages(net, 0);
    ASSERT_EQ(states.size(), 1u);
    // Net id, component mask 1, byte count 2, then 0x0102 with its low byte first. The component's
    // own layout has no field mask in front, unlike that of the SyncVars.
    EXPECT_EQ(states[0], (std::vector<uint8_t>{static_cast<uint8_t>(zoneId), 1, 2, 2, 1}));
    EXPECT_EQ(packed->level, 0x0102);

    // The transform follows the server at its send interval (0.2 s = 10 frames), not every frame.
    zone.transform().SetLocalScale({3, 3, 3});
    zone.transform().SetPosition({1, 2, 3});
    // Fifteen frames are longer than one send interval, so scale and position have both gone out,
    // wherever in the interval the change fell.
    net.Step(15);
    const Transform& copy = packed->transform();
    EXPECT_EQ(copy.localScale(), Vec3(3, 3, 3));
    EXPECT_EQ(copy.position(), Vec3(1, 2, 3));
    std::vector<int> updates;  // frames at which the copy moved
    for (int frame = 1; frame <= 60; ++frame) {
        // Moves in every frame, so each send carries a new position and shows up as a movement of
        // the copy.
        zone.transform().SetPosition({float(frame), 2, 3});
        // `copy` refers to the live transform, so the old position has to be taken before the
        // step.
        const Vec3 before = copy.position();
        net.Step(1);
        if (copy.position() != before) updates.push_back(frame);
    }
    // Sixty frames hold six intervals of ten; five updates are accepted as well.
    ASSERT_GE(updates.size(), 5u);
    EXPECT_LE(updates.size(), 6u);
    // The gaps must be exactly ten frames, so sends that were merely right on average would fail.
    for (std::size_t i = 1; i < updates.size(); ++i)
        EXPECT_EQ(updates[i] - updates[i - 1], 10) << "update " << i;
}

TEST(NetworkReplication, ListAndDictionaryOperationsReplayInOrderWithCallbacks) {
    NetHarness net(1);
    net.Step(3);
    GameObject& player = net.SpawnOnServer("Player");
    net.Step(2);
    auto* bag = player.GetComponent<NetBag>();
    // The list goes [1], [1, 2], [9, 1, 2], [9, 1, 5] and ends as [9, 5], all within one frame.
    bag->slots.Add(1);
    bag->slots.Add(2);
    bag->slots.Insert(0, 9);
    bag->slots.Set(2, 5);
    bag->slots.RemoveAt(1);
    // Key 77 is set twice and key 3 is added and removed before anything is sent. Each step must
    // still arrive as an operation of its own, not merged into the final result.
    bag->cooldowns.Set(77, 10);
    bag->cooldowns.Set(77, 12);
    bag->cooldowns.Set(3, 4);
    bag->cooldowns.Remove(3);
    net.Step(2);
    auto* copy = net.CopyOn<NetBag>(0, player);
    EXPECT_EQ(copy->slots.items(), (std::vector<int32_t>{9, 5}));
    EXPECT_EQ(copy->cooldowns.Find(77), std::optional<double>(12));
    EXPECT_FALSE(copy->cooldowns.Contains(3));
    EXPECT_EQ(copy->events,
              (std::vector<std::string>{"list 0 0 0 1", "list 0 1 0 2", "list 1 0 0 9",
                                        "list 2 2 2 5", "list 3 1 1 0", "dict 0 77 0 10",
                                        "dict 1 77 10 12", "dict 0 3 0 4", "dict 2 3 4 0"}));
    // A plain server raises no callbacks; the replica's state is the server's.
    EXPECT_TRUE(bag->events.empty());
    // A clear is one operation with index and values 0, not a removal for each item.
    bag->slots.Clear();
    net.Step(2);
    EXPECT_TRUE(copy->slots.empty());
    EXPECT_EQ(copy->events.back(), "list 4 0 0 0");

    // A client that joins later gets the current contents and no replayed operations.
    net.AddClient();
    // The new client must connect, get ready and receive the spawn before its copy can be looked
    // up.
    net.Step(4);
    auto* late = net.CopyOn<NetBag>(1, player);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->slots.empty());
    // The cooldown is there although `events` is empty, so its value came with the full state and
    // raised no callback.
    EXPECT_EQ(late->cooldowns.Find(77), std::optional<double>(12));
    EXPECT_TRUE(late->events.empty());
}

// A change can be waiting as an operation for an old observer when a new one receives the full
// state. Were it applied on top of that state, client 1 would hold {4, 4}.
TEST(NetworkReplication, ChangesBeforeANewObserverJoinAreNotAppliedTwice) {
    NetHarness net(1);
    net.Step(3);
    GameObject& player = net.SpawnOnServer("Player");
    net.Step(2);
    auto* late = &net.AddClient();
    (void)late;
    net.Step(1);  // the second client connects during this frame
    auto* bag = player.GetComponent<NetBag>();
    bag->slots.Add(4);  // recorded for client 0, part of the full state for client 1
    net.Step(4);
    EXPECT_EQ(net.CopyOn<NetBag>(0, player)->slots.items(), std::vector<int32_t>{4});
    EXPECT_EQ(net.CopyOn<NetBag>(1, player)->slots.items(), std::vector<int32_t>{4});
}

TEST(NetworkReplication, ChangesMadeWhileSpawningArriveOnceWithTheFullState) {
    NetHarness net(1);
    net.Step(3);
    GameObject* box = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {0, 0, 0}, quat::identity);
    ASSERT_NE(box, nullptr);
    // Must be set before Spawn, because OnStartServer reads it during that call.
    box->GetComponent<NetBag>()->startWith = {7, 8};
    ASSERT_TRUE(net.serverNet->Spawn(*box));
    net.Step(4);
    auto* copy = net.CopyOn<NetBag>(0, *box);
    ASSERT_NE(copy, nullptr);
    // Sending the additions again as operations after the full state would give {7, 8, 7, 8}.
    EXPECT_EQ(copy->slots.items(), (std::vector<int32_t>{7, 8}));
}

TEST(NetworkReplication, CallsReachObserversOrTheOwnerOnly) {
    NetHarness net(2);
    net.Step(3);
    GameObject& player = net.SpawnOnServer("Player", net.ConnectionOf(0));
    GameObject& other = net.SpawnOnServer("Shot");
    other.SetName("other");
    net.Step(2);
    auto* stats = player.GetComponent<NetStats>();
    // Goes to both observers; the owner call below reaches client 0 alone.
    stats->CallObservers<&NetStats::RpcHit>(3, Vec3(0, 2, 0), std::vector<int32_t>{4, 5}, &other);
    stats->CallOwner<&NetStats::TargetNotice>(std::string("hi"), true, 7.0);
    net.Step(2);
    const std::string rpc = "RpcHit 3 2.000000 4 5 Shot";  // clients keep the template's name
    EXPECT_EQ(net.CopyOn<NetStats>(0, player)->received,
              (std::vector<std::string>{rpc, "TargetNotice hi yes 7"}));
    EXPECT_EQ(net.CopyOn<NetStats>(1, player)->received, std::vector<std::string>{rpc});
    // On a server without a host client, making these calls does not run them locally.
    EXPECT_TRUE(stats->received.empty());

    // The owner's command runs on the server.
    net.CopyOn<NetStats>(0, player)->CallCommand<&NetStats::CmdHeal>(5);
    // The clients tick after the server, so the command is handled in the next frame, and the
    // changed health then travels back.
    net.Step(3);
    EXPECT_EQ(stats->received, std::vector<std::string>{"CmdHeal 5"});
    // 100 plus the heal of 5, seen by a client that neither owns the player nor sent the command.
    EXPECT_EQ(net.CopyOn<NetStats>(1, player)->health.get(), 105);
    EXPECT_EQ(net.CopyOn<NetStats>(1, player)->healthHook, std::vector<int32_t>{105});
}

TEST(NetworkReplication, AFramesObserverCallsTravelAsOneBatchInTheOrderMade) {
    NetHarness net(1);
    net.Step(3);
    GameObject& a = net.SpawnOnServer("Player", net.ConnectionOf(0));
    GameObject& b = net.SpawnOnServer("Player");
    net.Step(2);
    // Drops the messages of connecting and spawning, so the list below holds this frame only.
    MessageIds(net, 0);
    auto* sa = a.GetComponent<NetStats>();
    auto* sb = b.GetComponent<NetStats>();
    auto hit = [](NetStats* s, int32_t n) {
        s->CallObservers<&NetStats::RpcHit>(n, Vec3(0, 0, 0), std::vector<int32_t>{}, nullptr);
    };
    // Calls on two objects alternate, so a batch kept for each object would lose the order between
    // them.
    hit(sa, 1);
    hit(sb, 2);
    hit(sa, 3);
    // Another message closes the batch, so what follows stays behind it.
    sa->CallOwner<&NetStats::TargetNotice>(std::string("x"), false, 0.0);
    hit(sa, 4);
    sb->health = 7;  // state goes after every call of the frame, as before
    net.Step(1);
    const uint16_t calls = MessageIdOf(detail::kObserverCallsMsg);
    // Calls 1, 2 and 3 share the first batch, the owner call stands alone, call 4 opens a second
    // batch, and the state comes last.
    EXPECT_EQ(MessageIds(net, 0), (std::vector<uint16_t>{calls, MessageIdOf(detail::kOwnerCallMsg),
                                                         calls, MessageIdOf(detail::kStateMsg)}));
    EXPECT_EQ(net.CopyOn<NetStats>(0, a)->received,
              (std::vector<std::string>{"RpcHit 1 0.000000 none", "RpcHit 3 0.000000 none",
                                        "TargetNotice x no 0", "RpcHit 4 0.000000 none"}));
    EXPECT_EQ(net.CopyOn<NetStats>(0, b)->received,
              std::vector<std::string>{"RpcHit 2 0.000000 none"});
    EXPECT_EQ(net.CopyOn<NetStats>(0, b)->health.get(), 7);
}

// Builds call batches by hand to pin how a client reads them: an entry for an unknown object is
// passed over, while a malformed batch ends the connection.
TEST(NetworkReplication, ACallBatchSkipsUnknownObjectsAndABrokenOneEndsTheConnection) {
    NetHarness net(1);
    net.Step(3);
    GameObject& a = net.SpawnOnServer("Player");
    net.Step(2);
    const uint32_t netId = a.GetComponent<NetworkIdentity>()->netId();
    auto* stats = a.GetComponent<NetStats>();
    // The arguments of RpcHit in the order of its parameters.
    NetworkWriter args;
    args.WriteInt32(9);
    args.WriteVec3({0, 0, 0});
    args.WriteInt32(0);   // no ids
    args.WriteUInt32(0);  // nobody
    NetworkWriter batch;
    // An entry starts with the net id shifted left by one. The low bit 0 says that the component
    // index and the call id follow.
    batch.WriteVarUInt(uint64_t{4000} << 1);  // an object this client does not have
    batch.WriteByte(static_cast<uint8_t>(stats->componentIndex()));
    batch.WriteUInt16(MessageIdOf("RpcHit"));
    // The length lets the client step over the arguments of an object it does not have and still
    // find the next entry.
    batch.WriteVarUInt(args.size());
    batch.WriteBytes(args.data());
    // Low bit 1 repeats the component and call of the entry before, so only the length and the
    // arguments follow.
    batch.WriteVarUInt(uint64_t{netId} << 1 | 1);  // the same call on the one it has
    batch.WriteVarUInt(args.size());
    batch.WriteBytes(args.data());
    net.ConnectionOf(0)->SendRaw(MessageIdOf(detail::kObserverCallsMsg), batch.data());
    net.Step(2);
    EXPECT_EQ(net.CopyOn<NetStats>(0, a)->received,
              std::vector<std::string>{"RpcHit 9 0.000000 none"});
    // An unknown object is a normal case, for example one that is already gone on the client, and
    // must not cost the connection.
    EXPECT_TRUE(net.clientNets[0]->isConnected());

    struct Broken {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first case sets the repeat bit with no earlier entry to repeat. The second announces 40
    // bytes of arguments and then ends.
    for (const Broken& broken :
         {Broken{"a first entry that names no call", {static_cast<uint8_t>(netId << 1 | 1), 0}},
          Broken{"arguments longer than the batch",
                 {static_cast<uint8_t>(netId << 1), 0, 0, 0, 40}}}) {
        // Each case gets a harness of its own, because the client is expected to lose its
        // connection.
        NetHarness fresh(1);
        fresh.Step(3);
        GameObject& object = fresh.SpawnOnServer("Player");
        fresh.Step(2);
        (void)object;
        fresh.ConnectionOf(0)->SendRaw(MessageIdOf(detail::kObserverCallsMsg), broken.bytes);
        fresh.Step(3);
        EXPECT_FALSE(fresh.clientNets[0]->isConnected()) << broken.what;
    }
}

TEST(NetworkReplication, CommandFromANonOwnerIsNotExecutedAndTheSenderStays) {
    NetHarness net(2);
    net.Step(3);
    GameObject& player = net.SpawnOnServer("Player", net.ConnectionOf(0));
    net.Step(2);
    auto* stats = player.GetComponent<NetStats>();
    // The client side refuses to send it at all...
    net.CopyOn<NetStats>(1, player)->CallCommand<&NetStats::CmdHeal>(5);
    // ...so forge the message the way a modified client would.
    NetworkWriter w;
    // A command message is the net id, the component index, the call id and then the arguments.
    w.WriteUInt32(stats->netId());
    w.WriteByte(static_cast<uint8_t>(stats->componentIndex()));
    w.WriteUInt16(MessageIdOf("CmdHeal"));
    w.WriteInt32(50);
    // SendRaw goes around the ownership check in CallCommand, so the server's own check decides
    // here.
    net.clientNets[1]->connection()->SendRaw(MessageIdOf(detail::kCommandMsg), w.data());
    net.Step(3);
    EXPECT_TRUE(stats->received.empty());
    // Still the default of 100; neither the 5 nor the 50 was added.
    EXPECT_EQ(stats->health.get(), 100);
    // The connection is checked from both ends, as a refused command must not drop its sender.
    EXPECT_TRUE(net.clientNets[1]->isConnected());
    EXPECT_NE(net.ConnectionOf(1), nullptr);
}

TEST(NetworkReplication, ForcedHiddenObjectLeavesClientsAndComesBackWhenShown) {
    NetHarness net(2);
    // Half a second is 25 frames. The hidden object must still be missing one frame after it is
    // released, and 30 more frames then cover a rebuild.
    net.serverNet->observerRebuildInterval = 0.5f;
    net.Step(3);
    GameObject& drop = net.SpawnOnServer("Crate");
    net.Step(2);
    ASSERT_NE(net.CopyOn<NetStats>(0, drop), nullptr);
    auto* identity = drop.GetComponent<NetworkIdentity>();
    identity->SetForceHidden(true);
    // Rebuilds at once rather than waiting for the interval, so two frames are enough for the
    // object to leave.
    net.serverNet->RebuildObservers(*identity);
    net.Step(2);
    EXPECT_EQ(net.CopyOn<NetStats>(0, drop), nullptr);
    EXPECT_EQ(net.CopyOn<NetStats>(1, drop), nullptr);
    EXPECT_TRUE(identity->observers().empty());
    // Changes while hidden reach nobody, and are part of the state when it returns.
    drop.GetComponentInChildren<NetStats>()->health = 1;
    identity->SetForceHidden(false);
    net.Step(1);
    EXPECT_EQ(net.CopyOn<NetStats>(0, drop), nullptr);  // not before the next rebuild
    net.Step(30);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_NE(net.CopyOn<NetStats>(i, drop), nullptr);
        // The value set while nobody was watching arrives with the new spawn.
        EXPECT_EQ(net.CopyOn<NetStats>(i, drop)->health.get(), 1);
    }
}

TEST(NetworkReplication, DestroyedObjectIsRemovedFromEveryClient) {
    NetHarness net(2);
    net.Step(3);
    GameObject& crate = net.SpawnOnServer("Crate");
    net.Step(2);
    ASSERT_NE(net.CopyOn<NetStats>(1, crate), nullptr);
    // Kept for the checks below, because the object cannot be asked after it is destroyed.
    const uint32_t netId = crate.GetComponent<NetworkIdentity>()->netId();
    crate.GetComponentInChildren<NetStats>()->health = 3;  // pending, then dropped with it
    net.server->Destroy(crate);                            // a plain world destroy unspawns as well
    net.Step(2);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(net.clientNets[i]->FindSpawned(netId), nullptr);
        // The dropped health change must not upset the clients either, so both have to be still
        // connected.
        EXPECT_TRUE(net.clientNets[i]->isConnected());
    }
    EXPECT_EQ(net.serverNet->FindSpawned(netId), nullptr);
}

TEST(NetworkReplication, NetworkTimeFollowsTheServerWithin5msUnder50msDelay) {
    // Starts without clients, so that the one added later has a clock offset to work out; 0.05 is
    // the delay each way in seconds.
    NetHarness net(0, 0.05);
    net.Step(150);  // the client's world starts three seconds after the server's
    net.AddClient();
    double worst = 0;
    for (int frame = 0; frame < 500; ++frame) {  // 10 s at 50 frames per second
        net.Step(1);
        // The first 250 frames, five seconds, are left for the estimate to settle; after that the
        // worst frame counts, not only the last.
        if (frame >= 250) {
            // Both times are read after the whole step, when server and client have ticked at the
            // same clock value.
            const double error = net.clientNets[0]->networkTime() - net.serverNet->networkTime();
            worst = std::max(worst, std::abs(error));
        }
    }
    EXPECT_TRUE(net.clientNets[0]->isConnected());
    EXPECT_LT(std::abs(net.clientNets[0]->networkTime() - net.serverNet->networkTime()), 0.005);
    EXPECT_LT(worst, 0.005);
    // Twice the delay of 0.05 s is 0.1 s. The tolerance is one frame of 0.02 s and a little more,
    // since packets are only polled once a frame.
    EXPECT_NEAR(net.clientNets[0]->rtt(), 0.1, 0.021);
    // A ping every 2 s: the answers to those of 0, 2, 4, 6 and 8 s are back.
    EXPECT_EQ(net.clientNets[0]->timeEstimate().samples(), 5);
}

TEST(NetworkReplication, LossOnTheUnreliableChannelDoesNotBreakTheReliableOne) {
    NetHarness net(1, 0.02);
    net.network->loss = 0.5;
    // With a delay of one frame each way, connecting takes longer than the three frames used
    // elsewhere.
    net.Step(10);
    GameObject& player = net.SpawnOnServer("Player");
    for (int i = 0; i < 20; ++i) {
        // One addition in each frame spreads the operations over many packets, some of them sent
        // around the spawn itself.
        player.GetComponent<NetBag>()->slots.Add(i);
        net.Step(1);
    }
    net.Step(10);
    ASSERT_NE(net.CopyOn<NetBag>(0, player), nullptr);
    // A lost operation would leave fewer than 20 items and a repeated one more.
    EXPECT_EQ(net.CopyOn<NetBag>(0, player)->slots.size(), 20u);
}

TEST(NetworkReplication, VisibilityRangeLimitsObserversToNearbyPlayers) {
    NetHarness net(2);
    // Players see up to 10 m and are checked again every 0.1 s, which is five frames, so each
    // Step(10) below covers two intervals.
    net.serverNet->visibilityRange = 10;
    net.serverNet->observerRebuildInterval = 0.1f;
    net.Step(3);
    GameObject* near = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {0, 0, 0}, quat::identity);
    GameObject* far = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {100, 0, 0}, quat::identity);
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*near, *net.ConnectionOf(0)));
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*far, *net.ConnectionOf(1)));
    // The crate is 5 m from the near player and 95 m from the far one.
    GameObject& crate = net.SpawnOnServer("Crate", nullptr, {5, 0, 0});
    net.Step(10);
    EXPECT_NE(net.CopyOn<NetStats>(0, crate), nullptr);
    EXPECT_EQ(net.CopyOn<NetStats>(1, crate), nullptr);
    EXPECT_NE(net.CopyOn<NetStats>(1, *far), nullptr);  // owners always see their own
    EXPECT_EQ(net.CopyOn<NetStats>(0, *far), nullptr);
    // Now 3 m from the crate and 8 m from the other player, so both pairs are within range.
    far->transform().SetPosition({8, 0, 0});
    net.Step(10);
    EXPECT_NE(net.CopyOn<NetStats>(1, crate), nullptr);
    EXPECT_NE(net.CopyOn<NetStats>(0, *far), nullptr);
}

TEST(NetworkReplication, AnObjectSeenAtTheEdgeStaysUntilItIsClearlyBeyondIt) {
    NetHarness net(1);
    net.serverNet->visibilityRange = 10;
    // The range of 10 m plus a fifth of it gives the 12 m at which a seen object is lost.
    net.serverNet->visibilityHysteresis = 0.2f;  // lost beyond 12 m
    net.serverNet->observerRebuildInterval = 0.1f;
    net.Step(3);
    GameObject* player = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {0, 0, 0}, quat::identity);
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*player, *net.ConnectionOf(0)));
    GameObject& crate = net.SpawnOnServer("Crate", nullptr, {11, 0, 0});
    struct Case {
        float x;
        bool seen;
    };
    // Out of range at first; in; just past the range and still seen; beyond the margin and
    // gone; back within the margin but not the range: still gone; in again.
    for (const Case c : {Case{11, false}, Case{9, true}, Case{11.5f, true}, Case{12.5f, false},
                         Case{11.5f, false}, Case{9.5f, true}}) {
        crate.transform().SetPosition({c.x, 0, 0});
        // Ten frames are 0.2 s, enough for the observers to be rebuilt after each move.
        net.Step(10);
        EXPECT_EQ(net.CopyOn<NetStats>(0, crate) != nullptr, c.seen) << c.x;
    }
}

TEST(NetworkReplication, ANewPlayerSeesItsSurroundingsAtOnce) {
    NetHarness net(1);
    net.serverNet->visibilityRange = 10;
    // The whole test takes five frames, or 0.1 s, so whatever the player sees comes from
    // SpawnPlayer itself and not from a later rebuild.
    net.serverNet->observerRebuildInterval = 100;  // no rebuild within this test
    net.Step(3);
    // Spawned before there is a player, so the crates' own spawns could not make the client an
    // observer by distance.
    GameObject& near = net.SpawnOnServer("Crate", nullptr, {3, 0, 0});
    GameObject& far = net.SpawnOnServer("Crate", nullptr, {30, 0, 0});
    GameObject* player = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {0, 0, 0}, quat::identity);
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*player, *net.ConnectionOf(0)));
    net.Step(2);
    EXPECT_NE(net.CopyOn<NetStats>(0, *player), nullptr);
    EXPECT_NE(net.CopyOn<NetStats>(0, near), nullptr);
    // Seeing the surroundings at once still respects the range: this crate is 30 m away.
    EXPECT_EQ(net.CopyOn<NetStats>(0, far), nullptr);
}

TEST(NetworkReplication, HostRunsItsOwnCallsDirectlyAndObjectsExistOnce) {
    NetHarness net(1);
    // Joins after the remote client, which therefore remains client 0 with connection 1.
    NetworkClient& hostClient = net.AddHostClient();
    net.Step(3);
    NetworkConnection* local = net.serverNet->localConnection();
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->isAuthenticated());
    EXPECT_TRUE(local->isReady());

    // Taken before the spawns. A host client that made copies of its own would raise the count by
    // more than the two players.
    const std::size_t before = net.server->objectCount();
    GameObject* hostPlayer = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Player", {0, 0, 0}, quat::identity);
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*hostPlayer, *local));
    GameObject& remotePlayer = net.SpawnOnServer("Player", net.ConnectionOf(0));
    net.Step(2);
    EXPECT_EQ(net.server->objectCount(), before + 2);
    auto* stats = hostPlayer->GetComponent<NetStats>();
    EXPECT_TRUE(stats->isServer());
    EXPECT_TRUE(stats->isClient());
    EXPECT_TRUE(stats->isLocalPlayer());
    EXPECT_EQ(hostClient.localPlayer(), hostPlayer->GetComponent<NetworkIdentity>());
    // The remote client owns this player, so it is not owned on the host although both live in the
    // server's world.
    EXPECT_FALSE(remotePlayer.GetComponent<NetStats>()->isOwned());

    stats->CallCommand<&NetStats::CmdHeal>(1);  // runs at once, as the server
    EXPECT_EQ(stats->received, std::vector<std::string>{"CmdHeal 1"});
    EXPECT_EQ(stats->healthHook, std::vector<int32_t>{101});  // hooks run on a host's server

    stats->CallObservers<&NetStats::RpcHit>(1, Vec3(0, 0, 0), std::vector<int32_t>{}, nullptr);
    // Checked before any step, so the call ran directly on the host and did not wait for a packet.
    EXPECT_EQ(stats->received.back(), "RpcHit 1 0.000000 none");
    auto* remote = remotePlayer.GetComponent<NetStats>();
    remote->CallOwner<&NetStats::TargetNotice>(std::string("x"), false, 1.0);
    EXPECT_TRUE(remote->received.empty());  // the owner is the remote client
    stats->CallOwner<&NetStats::TargetNotice>(std::string("me"), false, 2.0);
    EXPECT_EQ(stats->received.back(), "TargetNotice me no 2");
    // Now the remote client polls and receives what the calls above sent it.
    net.Step(2);
    EXPECT_EQ(net.CopyOn<NetStats>(0, remotePlayer)->received,
              std::vector<std::string>{"TargetNotice x no 1"});
    // The notice for the host player's owner must not be here, because this client only observes
    // that player.
    EXPECT_EQ(net.CopyOn<NetStats>(0, *hostPlayer)->received,
              std::vector<std::string>{"RpcHit 1 0.000000 none"});
    EXPECT_EQ(net.CopyOn<NetStats>(0, *hostPlayer)->health.get(), 101);
    // Compared as equal, not nearly equal: the host needs no estimate of a server in its own
    // world.
    EXPECT_DOUBLE_EQ(hostClient.networkTime(), net.serverNet->networkTime());

    // The host's list changes raise callbacks on the server itself.
    hostPlayer->GetComponent<NetBag>()->slots.Add(3);
    // Checked without a step, because on a host the change itself raises the callback.
    EXPECT_EQ(hostPlayer->GetComponent<NetBag>()->events, std::vector<std::string>{"list 0 0 0 3"});
}

TEST(NetworkReplication, PartsForTheLocalPlayerRestOnOtherCopiesAndWakeWhenTheirPlayerIsLocal) {
    NetHarness net(1);
    net.AddHostClient();
    net.Step(3);
    // The host's player runs a few frames before it is spawned, so its part rests first.
    GameObject* hostPlayer = net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Walker", {0, 0, 0}, quat::identity);
    // The player exists but is not spawned, so it is nobody's local player: its Update runs once
    // and then rests.
    net.Step(2);
    auto* hostPart = hostPlayer->GetComponent<LocalOnly>();
    EXPECT_EQ(hostPart->calls, 1);
    EXPECT_EQ(hostPart->localCalls, 0);
    // Makes this the host's local player, which has to wake the part that went to rest above.
    ASSERT_TRUE(net.serverNet->SpawnPlayer(*hostPlayer, *net.serverNet->localConnection()));
    GameObject& remotePlayer = *net.server->Registry<SpawnableTemplates>().Instantiate(
        *net.server, "Walker", {0, 0, 0}, quat::identity);
    ASSERT_TRUE(net.serverNet->SpawnPlayer(remotePlayer, *net.ConnectionOf(0)));
    net.Step(10);

    // Ten frames have passed; asking for nine leaves one for waking up.
    EXPECT_GE(hostPart->localCalls, 9) << "the host's own player wakes once it is local";
    EXPECT_EQ(remotePlayer.GetComponent<LocalOnly>()->calls, 1)
        << "the server's copy of another's player is not called again";
    // The remote client's own copy is local to it, so there the same component keeps running.
    EXPECT_GE(net.CopyOn<LocalOnly>(0, remotePlayer)->localCalls, 9);
    // On the remote client the host's player belongs to another, so its part rests after a single
    // call.
    EXPECT_EQ(net.CopyOn<LocalOnly>(0, *hostPlayer)->calls, 1);
}

}  // namespace
}  // namespace survival::test
