/*
 * Each frame the local player casts a ray along its look and keeps the object hit as the current
 * target. A key press runs the target's client hook and then sends only a look point, not the
 * target. The server turns that point into a direction from its own origin and repeats the same
 * search, so both peers apply one range rule.
 */
#include "game/player/player_interaction.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/common/utils.h"
#include "game/player/interactable.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Everything but "Ignore Raycast", where the caster's own colliders wait during the cast.
constexpr LayerMask kDefaultInteractionLayers{~(1u << kIgnoreRaycastLayer)};

}  // namespace

PlayerInteraction::PlayerInteraction() {
    RegisterCommand<&PlayerInteraction::CmdInteract>("CmdInteract");
}

Player* PlayerInteraction::player() const {
    return GetComponent<Player>();
}

Interactable* PlayerInteraction::current() const {
    GameObject* object = current_.Get();
    return object ? object->GetComponent<Interactable>() : nullptr;
}

Vec3 PlayerInteraction::Origin() const {
    const ILookSource* look = GetComponent<ILookSource>();
    return look ? look->lookOrigin() : transform().position();
}

Interactable* PlayerInteraction::RaycastFindInteractable(const Vec3& direction) const {
    // The server gets a zero direction when `lookAt` equals its origin; normalizing that would
    // give a ray that is not finite.
    if (!IsFinite(direction) || glm::length(direction) < 1e-6f) return nullptr;
    const ILookSource* look = GetComponent<ILookSource>();
    const Vec3 origin = Origin();
    const LayerMask layers = look ? look->raycastLayers() : kDefaultInteractionLayers;
    const auto hit =
        Utils::RaycastWithout(origin, glm::normalize(direction), range, gameObject(), layers);
    if (!hit) return nullptr;
    const Collider* collider = hit->collider.Get();
    if (!collider) return nullptr;
    // A collider driven by a rigidbody counts as the body's object, so pivot and Interactable are
    // read there. With range 3, a hit at 2.5 on an object whose pivot is 4 away finds nothing.
    const Rigidbody* body = collider->attachedRigidbody();
    GameObject& object = body ? body->gameObject() : collider->gameObject();
    // The pivot decides, not the hit point: a large object must not be usable from afar.
    if (glm::distance(origin, object.transform().position()) > range) return nullptr;
    return object.GetComponent<Interactable>();
}

void PlayerInteraction::Update() {
    if (!isLocalPlayer()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    Input& input = Input::Of(world());
    // Returning here leaves `current_` as the last frame set it.
    if (Utils::IsCursorOverUserInterface(world()) || input.touchCount() > 1) return;
    const ILookSource* look = GetComponent<ILookSource>();
    const Vec3 direction = look ? look->lookDirectionRaycasted() : transform().forward();
    Interactable* target = RaycastFindInteractable(direction);
    // The cast passes null through, so looking at nothing clears `current_`.
    const auto* targetComponent = dynamic_cast<const Component*>(target);
    current_ = targetComponent ? Ref<GameObject>(targetComponent->gameObject()) : Ref<GameObject>();
    if (!target || !input.GetKeyDown(key)) return;
    Player* self = player();
    if (!self) return;
    target->OnInteractClient(*self);
    // Only the direction survives on the server: origin (0,1,0) and point (0,1,3) give the ray
    // (0,0,1), again cut at `range`.
    const Vec3 lookAt = look ? look->lookPositionRaycasted() : Origin() + direction * range;
    CallCommand<&PlayerInteraction::CmdInteract>(lookAt);
}

void PlayerInteraction::CmdInteract(Vec3 lookAt) {
    // A point from the wire; not finite would poison the ray.
    if (!IsFinite(lookAt)) return;
    Player* self = player();
    const Health* life = self ? self->health() : nullptr;
    if (!self || !life || life->current() <= 0) return;
    if (Interactable* target = RaycastFindInteractable(lookAt - Origin()))
        target->OnInteractServer(*self);
}

}  // namespace survival
