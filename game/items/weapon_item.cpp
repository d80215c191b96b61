/*
 * Turns a hotbar use into damage and wear on the server, and into sound, flash, decal and recoil
 * on the clients. Melee and hitscan weapons trace towards the aim point and deal damage at once
 * through Combat; projectile weapons spawn a networked shot that deals it on impact. The client
 * feedback repeats the trace for itself and changes neither health nor slots. The use methods do
 * not test cooldown, reloading or ammunition, so CanUseHotbar has to answer Usable first.
 */
#include "game/items/weapon_item.h"

#include <random>

#include <glm/geometric.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/presentation/camera.h"
#include "game/common/utils.h"
#include "game/items/projectile.h"
#include "game/items/weapon_details.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_reloading.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

/// The object a hit belongs to: its collider's rigid body's, else the collider's own.
GameObject* HitObject(const RaycastHit& hit) {
    Collider* collider = hit.collider.Get();
    if (!collider) return nullptr;
    // A hit on one of several colliders of a body thus leads to the object that carries the body,
    // which is where HitEntity looks.
    if (Rigidbody* body = collider->attachedRigidbody()) return &body->gameObject();
    return &collider->gameObject();
}

/// The entity on the hit object itself; parents are not searched.
Entity* HitEntity(const RaycastHit& hit) {
    GameObject* object = HitObject(hit);
    return object ? object->GetComponent<Entity>() : nullptr;
}

LayerMask LookLayers(const Player& player) {
    const ILookSource* look = player.look();
    // Without a look source all 32 bits are set, so no layer is left out.
    return look ? look->raycastLayers() : LayerMask{~0u};
}

/// Writes the hotbar slot back one point of durability down (never below 0).
void Wear(PlayerHotbar& hotbar, int32_t index, bool spendAmmo) {
    const auto at = static_cast<std::size_t>(index);
    // The cast above turns a negative index into a huge number, so the sign is tested before the
    // slot is read.
    if (index < 0 || at >= hotbar.slots.size()) return;
    ItemSlot slot = hotbar.slots[at];
    if (spendAmmo) slot.item.ammo = std::max(slot.item.ammo - 1, 0);
    slot.item.durability = std::max(slot.item.durability - 1, 0);
    // Ammunition and durability go back in a single write.
    hotbar.slots.Set(at, slot);
}

}  // namespace

// --- every weapon ---

Usability WeaponItem::CanUseInventory(const Player&, int32_t) const {
    return Usability::Never;
}

void WeaponItem::UseInventory(Player&, int32_t) const {}

Usability WeaponItem::WeaponUsability(const Player& player) const {
    const Usability base = CooldownUsability(player);
    // The category's cooldown is tested first; a reload in progress is reported as Cooldown too. A
    // player without PlayerReloading is never held up by one.
    if (base != Usability::Usable) return base;
    const auto* reloading = player.GetComponent<PlayerReloading>();
    return reloading && reloading->ReloadTimeRemaining() > 0 ? Usability::Cooldown
                                                             : Usability::Usable;
}

// --- melee ---

std::optional<RaycastHit> MeleeWeaponItem::SphereCastToLookAt(const Player& player,
                                                              const Collider& collider, Vec3 lookAt,
                                                              Entity** victim) const {
    // Cleared before any return, so callers can take a null victim as a miss without looking at
    // the hit.
    if (victim) *victim = nullptr;
    const Vec3 centre = collider.bounds().center;
    // One radius behind the centre, so that a target touching the player is still swept.
    const Vec3 origin = centre - player.transform().forward() * sphereCastRadius;
    const Vec3 towards = lookAt - centre;
    // An aim point exactly at the centre has no direction, and normalising it would divide by
    // zero. The negated comparison also catches NaN.
    if (!(glm::length(towards) > 0)) return std::nullopt;
    // The extra radius makes up for the start behind the centre. With radius 0.5, range 2 and an
    // aim straight ahead, the sphere starts 0.5 behind the centre, travels 2.5 and stops 2 in
    // front of it.
    auto hit = Utils::SphereCastWithout(origin, sphereCastRadius, glm::normalize(towards),
                                        sphereCastRadius + attackRange, player.gameObject(),
                                        LookLayers(player));
    if (hit && victim) *victim = HitEntity(*hit);
    return hit;
}

Usability MeleeWeaponItem::CanUseHotbar(const Player& player, int32_t, Vec3) const {
    return WeaponUsability(player);
}

void MeleeWeaponItem::UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const {
    // The cooldown starts before the sweep, so a miss costs it as well.
    UsableItem::UseHotbar(player, hotbarIndex, lookAt);
    const Collider* collider = player.collider();
    Combat* combat = player.combat();
    PlayerHotbar* hotbar = player.hotbar();
    if (!collider || !combat || !hotbar) return;
    Entity* victim = nullptr;
    const auto hit = SphereCastToLookAt(player, *collider, lookAt, &victim);
    if (!victim) return;  // a miss costs no durability
    // A victim is only ever set together with a hit, so the hit can be read here. Weapon and
    // player damage add up: 20 and 5 deal 25.
    combat->DealDamageAt(*victim, damage + combat->damage(), hit->point, hit->normal,
                         hit->collider.Get());
    const auto at = static_cast<std::size_t>(hotbarIndex);
    // The damage is already dealt at this point; a missing or empty slot only means that there is
    // nothing to wear down.
    if (hotbarIndex < 0 || at >= hotbar->slots.size() || hotbar->slots[at].empty()) {
        log::Info("ignore slot: " + std::to_string(hotbarIndex));
        return;
    }
    Wear(*hotbar, hotbarIndex, false);
}

void MeleeWeaponItem::OnUsedHotbar(Player& player, Vec3 lookAt) const {
    const Collider* collider = player.collider();
    AudioSource* audio = player.audioSource();
    if (!collider || !audio) return;
    Entity* victim = nullptr;
    SphereCastToLookAt(player, *collider, lookAt, &victim);
    // A hit on something without an Entity, such as a wall, counts as a failed use here.
    const std::string& sound = victim ? successfulUseSound : failedUseSound;
    if (!sound.empty()) audio->PlayOneShot(sound);
}

// --- ranged ---

std::optional<RaycastHit> RangedWeaponItem::RaycastToLookAt(const Player& player,
                                                            Vec3 lookAt) const {
    // The look's eye stands in for the head bone of the skeleton.
    const ILookSource* look = player.look();
    const Vec3 origin =
        look ? look->lookOrigin() : player.transform().position() + Vec3(0, 1.6f, 0);
    const Vec3 direction = lookAt - origin;
    if (!(glm::length(direction) > 0)) return std::nullopt;
    // The aim point only sets the direction. The ray runs the full attackRange, so with a range of
    // 100 and an aim point 5 away it can still hit something at 80.
    return Utils::RaycastWithout(origin, glm::normalize(direction), attackRange,
                                 const_cast<Player&>(player).gameObject(), LookLayers(player));
}

WeaponDetails* RangedWeaponItem::GetWeaponDetails(const PlayerEquipment& equipment) {
    Transform* mount = equipment.weaponMountTransform();
    // Only the mount's first child is taken as the weapon model; with an empty mount there are no
    // details to find.
    if (!mount || mount->childCount() == 0) return nullptr;
    return mount->GetChild(0).gameObject().GetComponentInChildren<WeaponDetails>(true);
}

void RangedWeaponItem::ShowMuzzleFlash(const PlayerEquipment& equipment) {
    WeaponDetails* details = GetWeaponDetails(equipment);
    if (!details) {
        log::Warning("weapon details not found for player: " + equipment.gameObject().name());
        return;
    }
    if (MuzzleFlash* flash = details->muzzleFlash()) flash->Fire();
}

Usability RangedWeaponItem::CanUseHotbar(const Player& player, int32_t hotbarIndex, Vec3) const {
    const Usability weapon = WeaponUsability(player);
    // Cooldown and reloading win over missing ammunition, so an empty weapon being reloaded
    // answers Cooldown. A weapon without requiredAmmo needs no loaded slot.
    if (weapon != Usability::Usable || !requiredAmmo) return weapon;
    const PlayerHotbar* hotbar = player.hotbar();
    const auto at = static_cast<std::size_t>(hotbarIndex);
    // A missing hotbar or an index outside it counts as not loaded.
    const bool loaded =
        hotbar && hotbarIndex >= 0 && at < hotbar->slots.size() && hotbar->slots[at].item.ammo > 0;
    return loaded ? Usability::Usable : Usability::Empty;
}

void RangedWeaponItem::UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const {
    UsableItem::UseHotbar(player, hotbarIndex, lookAt);
    // Ammunition 5 and durability 100 become 4 and 99; without requiredAmmo the ammunition stays
    // at 5.
    if (PlayerHotbar* hotbar = player.hotbar()) Wear(*hotbar, hotbarIndex, requiredAmmo != nullptr);
}

void RangedWeaponItem::OnUsedHotbar(Player& player, Vec3 lookAt) const {
    if (!successfulUseSound.empty())
        if (AudioSource* audio = player.audioSource()) audio->PlayOneShot(successfulUseSound);
    PlayerEquipment* equipment = player.equipment();
    if (equipment) ShowMuzzleFlash(*equipment);
    if (!decalTemplate.empty()) {
        // Traced again on this client, as the use itself hands no hit over.
        const auto hit = RaycastToLookAt(player, lookAt);
        Collider* surface = hit ? hit->collider.Get() : nullptr;
        const Content* content = player.world().content();
        const ObjectTemplate* decal = content ? content->templates().Find(decalTemplate) : nullptr;
        // Nothing is left on a surface whose own object has Health, nor when the template is
        // unknown.
        if (surface && decal && !surface->GetComponent<Health>()) {
            // The mark is shifted by decalOffset along the normal and turned to face into the
            // surface.
            GameObject& mark = Instantiate(player.world(), *decal, &content->templates(),
                                           hit->point + hit->normal * decalOffset,
                                           math::LookRotation(-hit->normal));
            // As a child of the surface, the mark moves along with it.
            mark.transform().SetParent(&surface->transform(), true);
        }
    }
    // Recoil turns the view, so it applies only to the player controlled on this machine.
    if (!player.isLocalPlayer() || !equipment) return;
    std::mt19937& random = equipment->feedbackRandom();
    std::uniform_real_distribution<float> sideways(-recoilHorizontal / 2, recoilHorizontal / 2);
    std::uniform_real_distribution<float> upwards(0, recoilVertical);
    // A recoilHorizontal of 2 gives a turn between -1 and 1 degrees, a recoilVertical of 3 a kick
    // between 0 and 3. A value of 0 draws no random number.
    const float h = recoilHorizontal > 0 ? sideways(random) : 0;
    const float v = recoilVertical > 0 ? upwards(random) : 0;
    player.transform().Rotate({0, 1, 0}, h);
    // The sideways part turns the whole player, the upward part only the main camera, so the body
    // stays upright.
    if (Camera* camera = Camera::Main(player.world())) camera->transform().Rotate({1, 0, 0}, -v);
}

// --- hitscan ---

void RangedRaycastWeaponItem::UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const {
    if (Combat* combat = player.combat())
        if (const auto hit = RaycastToLookAt(player, lookAt))
            if (Entity* victim = HitEntity(*hit))
                combat->DealDamageAt(*victim, damage, hit->point, hit->normal, hit->collider.Get());
    // Runs whether or not anything was hit: unlike a melee miss, a shot into the air costs
    // durability and ammunition.
    RangedWeaponItem::UseHotbar(player, hotbarIndex, lookAt);
}

// --- projectile ---

void RangedProjectileWeaponItem::UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const {
    // Launch reports no result, so the cooldown and the wear follow even when no shot could be
    // created.
    Launch(player, lookAt);
    RangedWeaponItem::UseHotbar(player, hotbarIndex, lookAt);
}

void RangedProjectileWeaponItem::Launch(Player& player, Vec3 lookAt) const {
    if (projectile.empty()) {
        log::Warning(name() + ": missing projectile");
        return;
    }
    const PlayerEquipment* equipment = player.equipment();
    WeaponDetails* details = equipment ? GetWeaponDetails(*equipment) : nullptr;
    Transform* muzzle = details ? details->muzzleLocation() : nullptr;
    NetworkServer* server = player.identity() ? player.identity()->server() : nullptr;
    // Both are tested before anything is instantiated, so this return leaves no object to remove.
    if (!muzzle || !server) {
        log::Warning("weapon details or muzzle location not found for player: " + player.name());
        return;
    }
    World& world = player.world();
    GameObject* shot = world.Registry<SpawnableTemplates>().Instantiate(
        world, projectile, muzzle->position(), muzzle->rotation());
    Projectile* flight = shot ? shot->GetComponent<Projectile>() : nullptr;
    if (!flight) {
        // A template without a Projectile component still produced an object, which has to go
        // again.
        if (shot) world.Destroy(*shot);
        log::Warning(name() + ": missing projectile");
        return;
    }
    // Measured from the muzzle rather than the eye, so that the shot passes through the aim point.
    // Its length matters too, because Projectile moves no further than that per step: at speed 50
    // and steps of 0.02 s it covers 1 unit, but only 0.5 when the aim point is 0.5 away.
    Vec3 direction = lookAt - muzzle->position();
    // Aiming at the muzzle itself gives no direction to fly along: take the look's instead.
    if (!(glm::length(direction) > 1e-4f)) {
        const ILookSource* look = player.look();
        direction = look ? look->lookDirectionRaycasted() : player.transform().forward();
    }
    // Owner and direction are set before Spawn, so the shot is complete when it is handed to the
    // server. The owner also keeps the shot from hitting its shooter and supplies the Combat that
    // deals the damage.
    flight->owner = Ref<GameObject>(&player.gameObject());
    // Only the weapon's share; the owner's own damage is added on impact, so 10 here and 5 at that
    // moment deal 15.
    flight->damage = damage;
    flight->direction = direction;
    server->Spawn(*shot);
}

}  // namespace survival
