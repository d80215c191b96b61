/*
 * Turns a scene name or build index into a scene description from the world's content and swaps
 * the world's root objects for the scene's. Both lookups end in Load, which raises onSceneLoaded
 * last, so listeners already find the new objects and the new active name.
 */
#include "engine/app/scene_manager.h"

#include "engine/core/log.h"

namespace survival::app {

bool SceneManager::LoadScene(std::string_view name) {
    const Content* content = world_.content();
    const SceneDescription* scene = content ? content->FindScene(name) : nullptr;
    if (!scene) {
        log::Error("scene not found: " + std::string(name));
        return false;
    }
    return Load(*scene);
}

bool SceneManager::LoadScene(int buildIndex) {
    const Content* content = world_.content();
    const SceneDescription* scene = content ? content->SceneAt(buildIndex) : nullptr;
    if (!scene) {
        log::Error("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    return Load(*scene);
}

bool SceneManager::Load(const SceneDescription& scene) {
    // Roots are collected before any is destroyed, so the walk over the world's objects has ended
    // when destruction begins.
    std::vector<GameObject*> old;
    world_.ForEachObject([&](GameObject& object) {
        if (!object.transform().parent() && !kept_.count(object.id().index)) old.push_back(&object);
    });
    for (GameObject* object : old)
        world_.Destroy(*object);
    for (const auto& node : scene.objects)
        Instantiate(world_, node, &world_.content()->templates());
    active_ = scene.name;
    onSceneLoaded.Invoke(scene);
    return true;
}

}  // namespace survival::app
