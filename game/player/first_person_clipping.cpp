/*
 * Each frame sets how the local player's body, weapon camera and arms are drawn, depending on
 * whether the view is first person. Awake finds the PlayerLook that the other steps rely on, and
 * OnStartLocalPlayer takes the weapon camera from below its camera. Update works on renderer lists
 * that FindRenderers caches until the world's versions change.
 */
#include "game/player/first_person_clipping.h"

#include "engine/core/world.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/model_renderer.h"
#include "game/player/player_look.h"

namespace survival {

void FirstPersonClipping::Awake() {
    look_ = GetComponent<PlayerLook>();
}

void FirstPersonClipping::OnStartLocalPlayer() {
    const PlayerLook* look = look_.Get();
    const Camera* main = look ? look->camera() : nullptr;
    // Without a camera weaponCamera_ stays empty, and Update then skips the switch.
    if (!main) return;
    for (Camera* camera : main->gameObject().GetComponentsInChildren<Camera>(true))
        if (camera->gameObject().CompareTag("WeaponCamera")) weaponCamera_ = camera;
}

// Null for a path that does not exist; FindRenderers skips those entries.
GameObject* FirstPersonClipping::Part(const std::string& path) const {
    if (path.empty()) return &gameObject();
    Transform* found = transform().Find(path);
    return found ? &found->gameObject() : nullptr;
}

void FirstPersonClipping::FindRenderers() {
    const World::Versions now = world().versions();
    if (found_ == now) return;
    found_ = now;
    hiddenMeshes_.clear();
    hiddenModels_.clear();
    armMeshes_.clear();
    // What the weapon mount holds stays in view.
    const GameObject* mount = weaponMount.empty() ? nullptr : Part(weaponMount);
    // Climbs from the renderer through its parents to see whether the mount is above it. With no
    // mount configured or found, nothing counts as held.
    auto held = [&](const Component& r) {
        for (const Transform* t = &r.transform(); mount && t; t = t->parent())
            if (t == &mount->transform()) return true;
        return false;
    };
    for (const std::string& path : hideRenderers)
        if (GameObject* part = Part(path)) {
            for (MeshRenderer* r : part->GetComponentsInChildren<MeshRenderer>(true))
                hiddenMeshes_.push_back({r, held(*r)});
            for (ModelRenderer* r : part->GetComponentsInChildren<ModelRenderer>(true))
                hiddenModels_.push_back({r, held(*r)});
        }
    // The mount's meshes join the arms, so a weapon attached later gets the layer too once the
    // lists are rebuilt.
    std::vector<std::string> parts = disableArmsDepthCheck;
    if (!weaponMount.empty()) parts.push_back(weaponMount);
    for (const std::string& path : parts)
        if (GameObject* part = Part(path))
            for (MeshRenderer* r : part->GetComponentsInChildren<MeshRenderer>(true))
                armMeshes_.push_back(r);
}

void FirstPersonClipping::Update() {
    const PlayerLook* look = look_.Get();
    if (!look) return;
    // Other players' copies have nothing to switch, so their updates are paused.
    if (!look->isLocal()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    const bool firstPerson = look->InFirstPerson();
    // The renderers are found again only when the player's parts change: the walk of its
    // tree cost more each frame than the rest of the player.
    FindRenderers();
    // A hidden part still casts its shadow.
    for (const auto& [ref, held] : hiddenMeshes_)
        if (MeshRenderer* r = ref.Get()) r->shadowsOnly = firstPerson && !held;
    // Written in both views, so leaving first person clears the flag again. Held models keep it
    // false throughout.
    for (const auto& [ref, held] : hiddenModels_)
        if (ModelRenderer* r = ref.Get()) r->shadowsOnly = firstPerson && !held;
    if (Camera* weapon = weaponCamera_.Get()) weapon->SetEnabled(firstPerson);
    const int layer = world().layers().NameToLayer(noDepthLayer);
    // An unknown layer name gives a negative number. This comes after the hiding and camera steps,
    // so those work without the layer.
    if (layer < 0) return;
    // Applies in third person as well. The comparison leaves objects already on the layer
    // untouched.
    for (const Ref<MeshRenderer>& ref : armMeshes_)
        if (MeshRenderer* r = ref.Get(); r && r->gameObject().layer() != layer)
            r->gameObject().SetLayer(layer);
}

}  // namespace survival
