// One server, 100 in-memory clients, 1,000 objects that each change one float per frame.
// Prints the server's CPU time per frame, the bytes each client receives, the bytes of the
// component deltas themselves, and what our framing (and ENet's headers, measured over UDP
// on 127.0.0.1 with fewer clients) adds on top.
//
//   bench_net [clients=100] [objects=1000] [frames=300]

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/net/enet_transport.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_component.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "engine/net/sync_var.h"

namespace survival {
namespace {

constexpr float kFrame = 0.02f;  // 50 frames per second
// A delta of one changed float: the uint64 dirty mask and the float.
constexpr double kDeltaBytes = 8 + 4;

// The smallest component that produces a delta: one synced float, so each change costs the mask
// and four bytes, as kDeltaBytes counts.
class Mover : public NetworkComponent {
  public:
    SyncVar<float> value{*this};
};

// Both component types are registered before the template is parsed, since the template names them
// and is parsed against the content's registry.
std::shared_ptr<Content> MakeContent() {
    ComponentRegistry registry;
    registry.Register<NetworkIdentity>("NetworkIdentity");
    registry.Register<Mover>("Mover");
    auto content = std::make_shared<Content>(std::move(registry));
    content->templates().Add(ObjectTemplate::Parse(
        Json::parse(R"({"name": "Mover", "components": [{"type": "NetworkIdentity"},
                       {"type": "Mover"}]})"),
        "bench.json", content->components(), content->layers()));
    return content;
}

// CPU time of the calling thread alone: sleeps and other threads do not count. Only the difference
// between two calls means anything.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The server and all its clients, ticked in turn on one thread. AddServer comes first, because
// AllReady and SpawnObjects use serverNet, which is null until then. The plain pointers refer to
// objects that the worlds own.
struct Scene {
    std::shared_ptr<Content> content = MakeContent();
    std::unique_ptr<World> server;
    NetworkServer* serverNet = nullptr;
    std::vector<std::unique_ptr<World>> clients;
    std::vector<NetworkClient*> clientNets;
    std::vector<Mover*> movers;

    std::unique_ptr<World> NewWorld() {
        auto world = std::make_unique<World>(content);
        // Registered in the server's and the clients' worlds alike, so that a client can build the
        // objects the server spawns.
        world->Registry<SpawnableTemplates>().Register("Mover", content->templates());
        return world;
    }
    void AddServer(std::unique_ptr<ServerTransport> transport) {
        server = NewWorld();
        serverNet = &server->AddSystem<NetworkServer>(*server);
        serverNet->maxConnections = 1000;
        if (!serverNet->Start(std::move(transport))) std::abort();
    }
    void AddClient(std::unique_ptr<ClientTransport> transport) {
        clients.push_back(NewWorld());
        auto& client = clients.back()->AddSystem<NetworkClient>(*clients.back());
        // Added before Connect so that the event cannot be missed. The captured reference outlives
        // growth of clients, because the vector moves only pointers to the worlds.
        client.onConnected.AddListener([&client] { client.Ready(); });
        if (!client.Connect(std::move(transport))) std::abort();
        clientNets.push_back(&client);
    }
    void SpawnObjects(int count) {
        for (int i = 0; i < count; ++i) {
            GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
                *server, "Mover", {static_cast<float>(i), 0, 0}, quat::identity);
            serverNet->Spawn(*object);
            movers.push_back(object->GetComponent<Mover>());
        }
    }
    /// One frame everywhere; returns the server's CPU seconds for it.
    double Frame(bool change) {
        // Adding 1 makes every value differ from the last frame's, so each object has something to
        // send. This happens before the clock is read and is not part of the server's cost.
        if (change)
            for (Mover* mover : movers)
                mover->value = mover->value.get() + 1;
        // Only the server's tick lies between the two readings; the clients run on the same
        // thread, so their ticks must stay outside.
        const double start = ThreadCpuSeconds();
        server->Tick(kFrame);
        const double cpu = ThreadCpuSeconds() - start;
        for (auto& client : clients)
            client->Tick(kFrame);
        return cpu;
    }
    bool AllReady() const {
        for (auto& [id, connection] : serverNet->connections())
            if (!connection->isReady()) return false;
        // The loop passes when there are no connections at all, so the count is compared too:
        // clients the server has not accepted yet also mean not ready.
        return serverNet->connections().size() == clients.size();
    }
};

/// The baseline: writing one client's deltas (mask and float per object), nothing else.
double WriteBaseline(const std::vector<Mover*>& movers, int frames) {
    NetworkWriter writer;
    const double start = ThreadCpuSeconds();
    for (int f = 0; f < frames; ++f) {
        // Cleared each frame, so the writer holds one frame's deltas for one client: 12,000 bytes
        // with 1,000 objects.
        writer.Clear();
        for (Mover* mover : movers) {
            writer.WriteUInt64(1);
            writer.WriteFloat(mover->value.get());
        }
    }
    return (ThreadCpuSeconds() - start) / frames;
}

void RunMemory(int clientCount, int objectCount, int frames) {
    Scene scene;
    auto network = std::make_shared<MemoryNetwork>();
    scene.AddServer(network->Listen("bench"));
    for (int i = 0; i < clientCount; ++i)
        scene.AddClient(network->Connect("bench"));
    // Stops as soon as all are ready, and gives up waiting after 10 frames.
    for (int i = 0; i < 10 && !scene.AllReady(); ++i)
        scene.Frame(false);
    scene.SpawnObjects(objectCount);
    // Warm-up frames, so that the spawning of the objects falls before the counters are reset and
    // does not weigh on the averages.
    for (int i = 0; i < 20; ++i)
        scene.Frame(true);

    network->ResetStats();
    double cpu = 0;
    for (int f = 0; f < frames; ++f)
        cpu += scene.Frame(true);
    const double cpuPerFrame = cpu / frames;
    // One connection stands for all, so the bytes are divided by the frames but not by
    // clientCount.
    const auto stats = network->Stats("bench", 1);
    const double bytesPerFrame = static_cast<double>(stats.bytesToClient) / frames;
    const double deltaPerFrame = kDeltaBytes * objectCount;
    const double baseline = WriteBaseline(scene.movers, frames);

    std::printf("in-memory: %d clients, %d objects, %d frames at %.0f frames/s\n", clientCount,
                objectCount, frames, 1 / kFrame);
    std::printf("  server CPU per frame           %8.3f ms\n", cpuPerFrame * 1e3);
    // The baseline covers one client, so it is multiplied by clientCount: with 100 clients, a
    // baseline of 0.01 ms and a server frame of 3 ms give 3.0.
    std::printf(
        "  baseline: one client's deltas  %8.3f ms  -> server frame = %.1f x baseline"
        " per client\n",
        baseline * 1e3, cpuPerFrame / (baseline * clientCount));
    std::printf("  bytes per client per frame     %8.0f\n", bytesPerFrame);
    std::printf("  bytes per client per second    %8.0f\n", bytesPerFrame / kFrame);
    std::printf("  component delta bytes / frame  %8.0f  (%d x (8-byte mask + 4-byte float))\n",
                deltaPerFrame, objectCount);
    // Relative to the bare deltas: 15,000 bytes per frame against 12,000 would print 25 %.
    std::printf(
        "  our framing overhead           %8.1f %%  (message ids, net id steps, component masks, "
        "lengths)\n",
        100 * (bytesPerFrame - deltaPerFrame) / deltaPerFrame);
}

void RunEnet(int clientCount, int objectCount, int frames) {
    Scene scene;
    auto transport = std::make_unique<EnetServerTransport>(EnetServerSettings{"127.0.0.1", 0, 64});
    // Kept because the server takes ownership of the transport, while the port and the byte
    // counter are still read from it. The port is asked for only after AddServer has started it,
    // since port 0 leaves the choice to the system.
    EnetServerTransport* enet = transport.get();
    scene.AddServer(std::move(transport));
    for (int i = 0; i < clientCount; ++i)
        scene.AddClient(std::make_unique<EnetClientTransport>("127.0.0.1", enet->port()));
    // Connecting over real sockets takes wall time, so this wait goes by the clock, not by a
    // number of frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!scene.AllReady() && std::chrono::steady_clock::now() < deadline) {
        scene.Frame(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!scene.AllReady()) {
        std::printf("ENet: clients did not connect in time\n");
        return;
    }
    scene.SpawnObjects(objectCount);
    for (int i = 0; i < 50; ++i) {
        scene.Frame(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // ENet paces reliable data with its window: let it drain before and after counting.
    auto drain = [&] {
        // Done after 100 frames in a row without a new byte; any byte sent starts the count again.
        // The objects do not change meanwhile, so only the backlog goes out, and 20 seconds end
        // the wait in any case.
        uint64_t last = enet->totalSentBytes();
        int quiet = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (quiet < 100 && std::chrono::steady_clock::now() < until) {
            scene.Frame(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const uint64_t now = enet->totalSentBytes();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
    };
    // Sends off what spawning and warm-up left queued, so that it is not charged to the measured
    // frames.
    drain();
    const uint64_t before = enet->totalSentBytes();
    for (int f = 0; f < frames; ++f) {
        scene.Frame(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Data of the measured frames may still wait in the window; reading the counter without this
    // would miss it.
    drain();
    // The quiet frames still carry the clients' pings' answers: a few bytes, counted in.
    const double perClientFrame =
        static_cast<double>(enet->totalSentBytes() - before) / frames / clientCount;
    const double deltaPerFrame = kDeltaBytes * objectCount;
    std::printf("ENet over 127.0.0.1: %d clients, %d objects, %d frames\n", clientCount,
                objectCount, frames);
    std::printf("  bytes per client per frame     %8.0f  (ENet headers included, UDP/IP not)\n",
                perClientFrame);
    std::printf("  bytes per client per second    %8.0f\n", perClientFrame / kFrame);
    std::printf("  overhead over the deltas       %8.1f %%  (our framing + ENet headers)\n",
                100 * (perClientFrame - deltaPerFrame) / deltaPerFrame);
}

}  // namespace
}  // namespace survival

int main(int argc, char** argv) {
    survival::log::SetLevel(survival::log::Level::Warning);
    const int clients = argc > 1 ? std::atoi(argv[1]) : 100;
    const int objects = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 300;
    survival::RunMemory(clients, objects, frames);
    // Only the object count follows the command line here; clients and frames are fixed, as every
    // frame also sleeps for a millisecond.
    survival::RunEnet(10, objects, 100);
    return 0;
}
