/*
 * Finds the networked objects that the active scene placed in the world and either spawns them on
 * the server or destroys them on a remote client. Both public functions share one search, which
 * matches the scene's nodes to live objects by name and hands each match to a callback. An object
 * can be handed over more than once, so both callbacks check its state again.
 */
#include "game/session/scene_network_objects.h"

#include <functional>

#include "engine/app/scene_manager.h"
#include "engine/core/content.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"

namespace survival {

namespace {

/// Calls `use` with each root object of the active scene made from a spawnable networked
/// template, and that template's name.
void ForEachSceneNetworkObject(World& world,
                               const std::function<void(GameObject&, const std::string&)>& use) {
    const auto* scenes = world.GetSystem<app::SceneManager>();
    const Content* content = world.content();
    const SceneDescription* scene =
        scenes && content ? content->FindScene(scenes->activeScene()) : nullptr;
    if (!scene) return;
    const auto& spawnable = world.Registry<SpawnableTemplates>();
    // Matches are collected first and used afterwards, because the callbacks spawn or destroy
    // objects and must not do so during the walk over the world.
    std::vector<std::pair<GameObject*, std::string>> found;
    for (const TemplateNode& node : scene->objects) {
        if (node.templateName.empty()) continue;
        const ObjectTemplate* made = spawnable.Find(SpawnableTemplates::IdOf(node.templateName));
        if (!made) continue;
        // A node without its own name is looked up under the name of its template's root.
        const std::string& name = node.hasName ? node.name : made->root().name;
        world.ForEachObject([&](GameObject& object) {
            const auto* identity = object.GetComponent<NetworkIdentity>();
            // Only unspawned roots count: a parent, a netId other than 0 or a pending destruction
            // rules the object out. Two nodes both named "Box" with two such objects give four
            // matches, each object twice.
            if (!object.transform().parent() && object.name() == name && identity &&
                identity->netId() == 0 && !object.isBeingDestroyed())
                found.emplace_back(&object, node.templateName);
        });
    }
    for (auto& [object, templateName] : found)
        use(*object, templateName);
}

}  // namespace

// Returns 0 unless the server is already active, so it has to be called after the server has
// started.
int SpawnSceneNetworkObjects(World& world) {
    NetworkServer* server = world.GetSystem<NetworkServer>();
    if (!server || !server->active()) return 0;
    int spawned = 0;
    ForEachSceneNetworkObject(world, [&](GameObject& object, const std::string& templateName) {
        if (object.GetComponent<NetworkIdentity>()->netId() != 0) return;  // named twice
        // The id is set before Spawn, from the template name that the scene node gives.
        object.GetComponent<NetworkIdentity>()->SetTemplateId(
            SpawnableTemplates::IdOf(templateName));
        if (server->Spawn(object)) ++spawned;
    });
    return spawned;
}

int RemoveSceneNetworkObjects(World& world) {
    int removed = 0;
    ForEachSceneNetworkObject(world, [&](GameObject& object, const std::string&) {
        // A repeated match was already destroyed by an earlier call; skipping it keeps the count
        // to one per object.
        if (object.isBeingDestroyed()) return;
        world.Destroy(object);
        ++removed;
    });
    return removed;
}

}  // namespace survival
