/*
 * Gives monster tests their content, their worlds and a one-call spawn. The component types are
 * registered first, then the templates that name them; the constructor lays ground and mesh in the
 * server world and in each client's. Monsters come after that, because their agents walk on the
 * mesh, and they are created on the server and reach the clients by spawning.
 */
#pragma once
// A flat 100 m ground with its navigation mesh in a server world and its client worlds, a
// monster template and the players of the player tests.

#include <gtest/gtest.h>

#include <string>

#include "engine/nav/nav_components.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/box_collider.h"
#include "game/monsters/monster.h"
#include "game/monsters/network_nav_mesh_agent.h"
#include "tests/game/player/player_fixture.h"

namespace survival::test {

// Numbers the tests rely on: 50 health, 10 damage per hit, and an aggro sphere of radius 8. Empty
// health calls both Monster.OnDeath and OnDeathRespawn.OnDeath; the body goes after 3 seconds and
// the monster returns 2 seconds later, 5 after its death.
inline const char* kMonsterTemplate = R"({"tag": "Monster", "components": [
    {"type": "NetworkIdentity"}, {"type": "Monster", "seed": 7},
    {"type": "Health", "baseHealth": 50,
     "onEmpty": ["Monster.OnDeath", "OnDeathRespawn.OnDeath"]},
    {"type": "Combat", "baseDamage": 10},
    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.45, "height": 1.8},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "NavMeshAgent"}, {"type": "NetworkNavMeshAgent"},
    {"type": "OnDeathRespawn", "deathTime": 3, "respawnTime": 2, "onRespawn": ["Monster.OnRespawn"]}],
  "children": [{"name": "AggroArea", "layer": "Ignore Raycast", "components": [
    {"type": "SphereCollider", "isTrigger": true, "center": [0, 1, 0], "radius": 8},
    {"type": "AggroArea"}]}]})";

inline std::shared_ptr<Content> MonsterContent() {
    ComponentRegistry registry = PlayerTestRegistry();
    RegisterNavComponents(registry);
    RegisterMonsterComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    AddTemplates(*content, {{"Hero", HeroTemplate()}, {"Monster", kMonsterTemplate}});
    return content;
}

class MonsterWorlds : public PlayerWorlds {
  public:
    explicit MonsterWorlds(int remoteClients = 1)
        : PlayerWorlds(remoteClients, false, MonsterContent()) {
        AddGround(*server);
        for (auto& client : clients)
            AddGround(*client);
    }

    static void AddGround(World& world) {
        GameObject& ground = world.CreateObject("Ground");
        // The box is 2 high, so with its centre at -1 its top lies at height 0, and its edges are
        // at 50 m on both axes.
        ground.transform().SetPosition({0, -1, 0});
        auto& box = ground.AddComponent<BoxCollider>();
        box.size = {100, 2, 100};
        // The mesh is built from the colliders present, so the box has to be complete by now.
        ASSERT_NE(BuildNavMesh(world), nullptr);
    }

    Monster& SpawnMonster(Vec3 position) {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, "Monster", position, quat::identity);
        EXPECT_TRUE(serverNet->Spawn(*object));
        Monster& monster = *object->GetComponent<Monster>();
        monster.moveProbability = 0;  // tests that want wandering switch it on
        // Lets the spawn reach the clients; wandering is already off when the first of these steps
        // runs.
        Step(2);
        return monster;
    }
};

}  // namespace survival::test
