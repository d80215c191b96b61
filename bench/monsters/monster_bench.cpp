// N monsters (50, 100, 500) on the server of the default world, half of them chasing players
// who run about and half wandering, and in the same run Detour's own crowd moving the same
// number of agents on the same mesh the same way. Prints the cost per monster per frame beside
// the crowd's per agent per frame, and their ratio (machines here are noisy; only the ratio
// travels).
//
//   bench_monsters [--counts 50,100,500] [--frames 500]

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/survival/game_world.h"
#include "apps/survival/options.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "game/common/utils.h"
#include "game/monsters/monster.h"
#include "game/player/player.h"

namespace survival {
namespace {

constexpr float kDt = 0.02f;
constexpr int kRunners = 4;

using Clock = std::chrono::steady_clock;

/// Where the runners go: a circle of 12 m around a point of the open ground, each its own phase.
Vec3 RunnerPosition(int runner, int frame) {
    const float angle = 0.6f * frame * kDt + runner * 1.57f;
    const Vec3 centre(-20.0f + 40.0f * (runner % 2), 0, 10.0f + 20.0f * (runner / 2));
    return centre + Vec3(std::cos(angle) * 12, 0, std::sin(angle) * 12);
}

struct Worlds {
    std::shared_ptr<const Content> content;
    std::shared_ptr<MemoryNetwork> network = std::make_shared<MemoryNetwork>();
    std::unique_ptr<World> server, client;
    NetworkServer* serverNet = nullptr;
    NetworkClient* clientNet = nullptr;
};

std::unique_ptr<World> SceneWorld(const std::shared_ptr<const Content>& content) {
    auto world = std::make_unique<World>(content);
    Options options;
    LoadGameScene(*world, options);
    for (const auto& name : content->templates().names())
        world->Registry<SpawnableTemplates>().Register(name, content->templates());
    return world;
}

/// The monster cost: seconds of server frames with `count` monsters, minus nothing (the same
/// world's frames without them are measured by the caller with count 0).
double RunOurs(const std::shared_ptr<const Content>& content, int count, int frames) {
    Worlds w;
    w.server = SceneWorld(content);
    w.client = SceneWorld(content);
    w.serverNet = &w.server->AddSystem<NetworkServer>(*w.server);
    if (!w.serverNet->Start(w.network->Listen("server"))) std::abort();
    w.clientNet = &w.client->AddSystem<NetworkClient>(*w.client);
    w.clientNet->onConnected.AddListener([&w] { w.clientNet->Ready(); });
    if (!w.clientNet->Connect(w.network->Connect("server"))) std::abort();
    for (int i = 0; i < 5; ++i) {
        w.server->Tick(kDt);
        w.client->Tick(kDt);
    }
    // The scene's own monsters stay where they are, far from the runners.
    std::vector<Player*> runners;
    for (int r = 0; r < kRunners; ++r) {
        GameObject* object = w.server->Registry<SpawnableTemplates>().Instantiate(
            *w.server, "Warrior", RunnerPosition(r, 0), quat::identity);
        if (!object || !w.serverNet->Spawn(*object)) std::abort();
        runners.push_back(object->GetComponent<Player>());
    }
    const NavMesh* mesh = NavMesh::Find(*w.server);
    std::mt19937 random(42);
    std::vector<Monster*> monsters;
    for (int i = 0; i < count; ++i) {
        const bool chaser = i % 2 == 0;
        const Vec3 near = chaser ? RunnerPosition(i / 2 % kRunners, 0) : Vec3(0, 0, 20);
        const Vec3 at = Utils::RandomUnitCircleOnNavMesh(*w.server, near, chaser ? 6 : 25, random);
        GameObject* object = w.server->Registry<SpawnableTemplates>().Instantiate(
            *w.server, "Monster", at, quat::identity);
        if (!object || !w.serverNet->Spawn(*object)) std::abort();
        Monster* monster = object->GetComponent<Monster>();
        monster->followDistance = 1000;
        monster->attackRange = 0.1f;  // they chase all the way, nobody dies
        if (chaser) {
            monster->OnAggro(runners[i / 2 % kRunners]);
        } else {
            monster->moveProbability = 0.5f;
        }
        monsters.push_back(monster);
    }
    (void)mesh;
    double seconds = 0;
    for (int f = 0; f < frames; ++f) {
        for (int r = 0; r < kRunners; ++r)
            runners[r]->transform().SetPosition(RunnerPosition(r, f));
        const auto start = Clock::now();
        w.server->Tick(kDt);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        w.client->Tick(kDt);
    }
    return seconds;
}

/// Detour's crowd: the same mesh, the same number of agents, half following the runners'
/// positions (a new target every frame) and half walking to random points.
double RunCrowd(const std::shared_ptr<const Content>& content, int count, int frames) {
    auto world = SceneWorld(content);
    NavMesh* mesh = NavMesh::Find(*world);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(count, 0.5f, mesh->detour());
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh->detour(), 2048);
    const float extents[3] = {2, 4, 2};
    std::mt19937 random(42);
    auto nearest = [&](const Vec3& p, Vec3& out) {
        dtPolyRef ref = 0;
        query->findNearestPoly(&p.x, extents, &mesh->filter(), &ref, &out.x);
        return ref;
    };
    dtCrowdAgentParams params{};
    params.radius = 0.45f;
    params.height = 1.8f;
    params.maxAcceleration = 40;
    params.maxSpeed = 5;
    params.collisionQueryRange = params.radius * 12;
    params.pathOptimizationRange = params.radius * 30;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 3;
    params.separationWeight = 2;
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
        const bool chaser = i % 2 == 0;
        const Vec3 near = chaser ? RunnerPosition(i / 2 % kRunners, 0) : Vec3(0, 0, 20);
        Vec3 at = Utils::RandomUnitCircleOnNavMesh(*world, near, chaser ? 6 : 25, random);
        dtCrowdAgentParams p = params;
        p.maxSpeed = chaser ? 5 : 1;
        ids.push_back(crowd->addAgent(&at.x, &p));
    }
    double seconds = 0;
    for (int f = 0; f < frames; ++f) {
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            const dtCrowdAgent* agent = crowd->getAgent(ids[i]);
            Vec3 target;
            if (i % 2 == 0) {
                if (dtPolyRef ref = nearest(RunnerPosition(i / 2 % kRunners, f), target))
                    crowd->requestMoveTarget(ids[i], ref, &target.x);
            } else if (agent->targetState == DT_CROWDAGENT_TARGET_NONE ||
                       (agent->ncorners > 0 && agent->targetState == DT_CROWDAGENT_TARGET_VALID &&
                        dtVdist2D(agent->npos, agent->targetPos) < 0.1f)) {
                const Vec3 home(agent->npos[0], agent->npos[1], agent->npos[2]);
                const Vec3 point = Utils::RandomUnitCircleOnNavMesh(*world, home, 10, random);
                if (dtPolyRef ref = nearest(point, target))
                    crowd->requestMoveTarget(ids[i], ref, &target.x);
            }
        }
        crowd->update(kDt, nullptr);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    dtFreeNavMeshQuery(query);
    dtFreeCrowd(crowd);
    return seconds;
}

std::vector<int> ParseCounts(const char* text) {
    std::vector<int> counts;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        counts.push_back(std::atoi(item.c_str()));
    return counts;
}

}  // namespace
}  // namespace survival

int main(int argc, char** argv) {
    using namespace survival;
    std::vector<int> counts{50, 100, 500};
    int frames = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--counts") == 0) counts = ParseCounts(argv[i + 1]);
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    }
    log::SetLevel(log::Level::Error);
    Options options;
    auto content = LoadContentOrLog(options);
    if (!content) return 1;
    const double empty = RunOurs(content, 0, frames);
    std::printf("%8s %22s %22s %8s\n", "monsters", "ours us/monster/frame",
                "dtCrowd us/agent/frame", "ratio");
    for (const int count : counts) {
        const double ours = (RunOurs(content, count, frames) - empty) / count / frames * 1e6;
        const double crowd = RunCrowd(content, count, frames) / count / frames * 1e6;
        std::printf("%8d %22.2f %22.2f %8.2f\n", count, ours, crowd, ours / crowd);
    }
    return 0;
}
