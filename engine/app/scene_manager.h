#pragma once
// Loads scenes from content into a world, by name or by build index.

#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/content.h"
#include "engine/core/event.h"
#include "engine/core/world.h"

namespace survival::app {

class SceneManager : public WorldSystem {
  public:
    explicit SceneManager(World& world) : world_(world) {}

    /// Replaces the world's objects with the scene's (objects kept with DontDestroyOnLoad
    /// stay). The old objects go at the end of the frame; the new ones are awake at once.
    /// False (and logged) when the world has no content or no such scene.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    /// Keeps a root object across scene loads.
    void DontDestroyOnLoad(GameObject& object) { kept_.insert(object.id().index); }

    const std::string& activeScene() const { return active_; }
    /// Raised after a scene's objects exist (navigation meshes are built here).
    Event<const SceneDescription&> onSceneLoaded;

  private:
    bool Load(const SceneDescription& scene);

    World& world_;
    std::string active_;
    std::unordered_set<uint32_t> kept_;
};

}  // namespace survival::app
