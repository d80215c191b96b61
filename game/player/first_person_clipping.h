#pragma once
// Hides the local player's own body in first person, switches the weapon camera on exactly
// then, and moves arms and weapon to the layer the weapon camera draws without world depth.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Camera;
class MeshRenderer;
class ModelRenderer;
class PlayerLook;

class FirstPersonClipping : public NetworkComponentNonAlloc {
  public:
    /// Child paths of body parts hidden in first person; "" is the player's own object.
    std::vector<std::string> hideRenderers;
    /// Layer name for arms and weapon.
    std::string noDepthLayer = "NoDepthInFirstPerson";
    /// Child paths of arm renderers put on noDepthLayer.
    std::vector<std::string> disableArmsDepthCheck;
    /// Child path of the mount that carries the weapon model; empty for none.
    std::string weaponMount;

    template <class V>
    void Fields(V& v) {
        v("hideRenderers", hideRenderers);
        v("noDepthLayer", noDepthLayer);
        v("disableArmsDepthCheck", disableArmsDepthCheck);
        v("weaponMount", weaponMount);
    }

  protected:
    void Awake() override;
    void OnStartLocalPlayer() override;
    void Update() override;

  private:
    GameObject* Part(const std::string& path) const;
    /// Finds the renderers below the listed parts again if a component or the hierarchy
    /// changed since the last time.
    void FindRenderers();
    Ref<PlayerLook> look_;
    Ref<Camera> weaponCamera_;
    template <class Renderer>
    struct Hidden {
        Ref<Renderer> renderer;
        /// Below the weapon mount.
        bool held = false;
    };
    std::vector<Hidden<MeshRenderer>> hiddenMeshes_;
    std::vector<Hidden<ModelRenderer>> hiddenModels_;
    std::vector<Ref<MeshRenderer>> armMeshes_;
    std::optional<World::Versions> found_;
};

}  // namespace survival
