/*
 * Builds the content and the worlds that the weapon and reloading tests run in. WeaponContent
 * joins the carried items with those from Weapons, adds the fighter, model, projectile and target
 * templates, and gives each item a drop template. FighterWorlds hands that content to
 * CarrierWorlds, SpawnFighter creates a player from the Fighter template and fills it with its
 * defaults, and Fire drives a shot through the server commands. Tests depend on the slot order and
 * amounts set here, so a change to the defaults shifts their expected numbers.
 */
#pragma once
// Fighters: carriers with a hand mount, reloading and worn-equipment reactions, weapons of
// every kind with their ammunition, a target dummy with a child collider, and a wall.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/items/projectile.h"
#include "game/items/weapon_item.h"
#include "game/player/player_reloading.h"
#include "tests/game/player/item_use_fixture.h"

namespace survival::test {

// Definitions that WeaponContent appends to the carried items. The objects are still open to
// change at this point: WeaponContent fills in blank drop names before the definitions are built.
inline std::vector<std::shared_ptr<ScriptableItem>> Weapons() {
    // Settings shared by the ranged weapons. The pointer type is left generic because raycast and
    // projectile weapons are different classes with the same fields.
    auto ranged = [](auto* d, const std::string& ammo, int damage, const std::string& model) {
        d->maxStack = 1;
        d->maxDurability = 50;
        d->damage = damage;
        d->attackRange = 30;
        d->requiredAmmoName = ammo;
        // The reloading tests count on 20 shots and 1.5 seconds: a gun holding 18 takes 2 more and
        // then blocks for 1.5.
        d->magazineSize = 20;
        d->reloadTime = 1.5f;
        d->cooldown = 0.1f;
        d->category = "Weapon";
        d->emptySound = "click";
        d->modelTemplate = model;
    };
    return {
        Define<RangedRaycastWeaponItem>(
            "Rifle", [&](RangedRaycastWeaponItem& d) { ranged(&d, "Bullet", 30, "RifleModel"); }),
        Define<RangedProjectileWeaponItem>("Bow",
                                           [&](RangedProjectileWeaponItem& d) {
                                               ranged(&d, "Arrow", 20, "BowModel");
                                               // Must match the name of the ArrowShot template
                                               // added in WeaponContent.
                                               d.projectile = "ArrowShot";
                                           }),
        Define<RangedRaycastWeaponItem>(
            "Wand", [&](RangedRaycastWeaponItem& d) { ranged(&d, "", 5, "RifleModel"); }),
        Define<AmmoItem>("Bullet", [](AmmoItem& d) { d.maxStack = 50; }),
        Define<AmmoItem>("Arrow", [](AmmoItem& d) { d.maxStack = 50; }),
        Wearable("Boots", "Feet", 1),
        Define<EquipmentItem>("Socks",
                              [](EquipmentItem& d) {
                                  // The same category as the boots, so both compete for the Feet
                                  // slot. Unlike the guns, socks stack up to 5, which lets the
                                  // fighter start with two in one worn slot.
                                  d.category = "Feet";
                                  d.maxStack = 5;
                                  d.maxDurability = 0;
                              }),
    };
}

// The order of the default items decides their slots: bullets go to bag slot 0 and arrows to 1,
// while the hotbar holds Sword, Rifle, Bow and Wand in 0 to 3. Tests address them by these
// indices. Hydration and nutrition have a base recovery of 0, so they do not refill by themselves.
// Emptying health runs the onEmpty handlers for respawning, bag, hotbar and equipment.
inline std::string FighterTemplate() {
    return R"({"tag": "Player", "components": [
        {"type": "NetworkIdentity"}, {"type": "Player"}, {"type": "Combat", "baseDamage": 3},
        {"type": "Health", "baseHealth": 200,
         "onEmpty": ["PlayerRespawning.OnDeath", "PlayerInventory.OnDeath", "PlayerHotbar.OnDeath",
                     "PlayerEquipment.OnDeath"]},
        {"type": "Hydration", "baseRecoveryPerTick": 0}, {"type": "Nutrition", "baseRecoveryPerTick": 0},
        {"type": "Endurance"},
        {"type": "PlayerRespawning", "onRespawn": ["PlayerRespawning.OnRespawn",
                     "PlayerInventory.OnRespawn", "PlayerEquipment.OnRespawn"]},
        {"type": "TestLook"}, {"type": "AudioSource"},
        {"type": "PlayerInventory", "size": 10, "dropRadius": 1,
         "defaultItems": [{"item": "Bullet", "amount": 30}, {"item": "Arrow", "amount": 4}]},
        {"type": "PlayerHotbar", "size": 10, "hands": "Hands",
         "defaultItems": ["Sword", "Rifle", "Bow", "Wand"]},
        {"type": "PlayerEquipment", "weaponMount": "Hand",
         "slotInfo": [{"requiredCategory": "Head", "location": "HeadMount"},
                      {"requiredCategory": "Chest", "location": ""},
                      {"requiredCategory": "", "location": ""},
                      {"requiredCategory": "Feet", "location": "",
                       "defaultItem": {"item": "Socks", "amount": 2}}]},
        {"type": "PlayerReloading"},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2},
        {"type": "Animator"}],
        "children": [{"name": "Hand", "position": [0.3, 1.2, 0.4]},
                     {"name": "HeadMount", "position": [0, 1.8, 0]}]})";
}

// Assembles everything by name: items refer to templates for models, projectiles and drops, so
// each name used in a definition needs a matching entry in the template list. The items are edited
// first and handed over last, because building the definitions takes the list away.
inline std::shared_ptr<Content> WeaponContent() {
    ComponentRegistry registry = PlayerTestRegistry();
    // Has to come before the Content is made, since the registry is moved into it.
    RegisterItemComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    // Carried items come first and weapons are appended, which keeps the carried items' indices
    // unchanged for the lookup by number further down.
    auto items = CarriedItems();
    for (auto& weapon : Weapons())
        items.push_back(weapon);
    // Locations inside a model are child paths: "Muzzle/Flash" is the Flash object under Muzzle.
    // Flash starts inactive, so nothing shows until it is switched on.
    std::vector<std::pair<std::string, std::string>> templates = {
        {"Fighter", FighterTemplate()},
        {"SwordModel", R"({"position": [0, 0.2, 0]})"},
        {"HelmetModel", R"({"position": [0, 0.1, 0]})"},
        {"RifleModel", R"({"components": [{"type": "WeaponDetails", "muzzleLocation": "Muzzle",
            "muzzleFlash": "Muzzle/Flash"}],
            "children": [{"name": "Muzzle", "position": [0, 0, 0.6],
                          "children": [{"name": "Flash", "active": false,
                                        "components": [{"type": "MuzzleFlash"}]}]}]})"},
        {"BowModel", R"({"components": [{"type": "WeaponDetails", "muzzleLocation": "Tip"}],
            "children": [{"name": "Tip", "position": [0, 0, 0.4]}]})"},
        {"ArrowShot", R"({"components": [{"type": "NetworkIdentity"},
            {"type": "Projectile", "speed": 20, "destroyAfter": 3},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "SphereCollider", "radius": 0.05, "isTrigger": true}]})"},
        // An entity whose hit zone is a child: rays hit the child, which is no entity.
        {"Dummy", R"({"components": [{"type": "NetworkIdentity"}, {"type": "Entity"},
            {"type": "Combat"}, {"type": "Health", "baseHealth": 100}],
            "children": [{"name": "Body", "components": [
                {"type": "BoxCollider", "size": [1, 2, 1], "center": [0, 1, 0]}]}]})"},
        {"Wall", R"({"components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]})"},
    };
    // Adds one drop template per item, under the item's own drop name or, if that is blank, the
    // item's name plus "Drop". An item named Bullet with a blank drop gets BulletDrop.
    for (const auto& item : items)
        templates.push_back(
            {item->drop.empty() ? item->name() + "Drop" : item->drop, DropTemplate(item->name())});
    // Writes the same fallback name into the item. Both loops must form it alike, or the item
    // would point to a template that does not exist.
    for (auto& item : items)
        if (item->drop.empty()) item->drop = item->name() + "Drop";
    // Relies on the helmet being the eighth carried item. The cast is not checked at run time, so
    // adding or reordering items ahead of it means changing this index too.
    static_cast<EquipmentItem&>(*items[7]).modelTemplate = "HelmetModel";  // Helmet
    content->Set<ItemDefinitions>(ItemDefinitions::Build(std::move(items)));
    AddTemplates(*content, templates);
    return content;
}

/// Server and remote client worlds whose fighters carry their class defaults.
class FighterWorlds : public CarrierWorlds {
  public:
    // With 0 remote clients only the server side exists, which is enough for tests that call
    // commands directly.
    explicit FighterWorlds(int remoteClients = 1) : CarrierWorlds(remoteClients, WeaponContent()) {}

    // Creates the player, then gives bag, hotbar and equipment their defaults. The guns can be
    // loaded only after that, because slots 1 and 2 must already hold the rifle and the bow. The
    // wand in slot 3 is left as it comes.
    Player& SpawnFighter(const std::string& name, int owner, Vec3 position = {0, 0, 0}) {
        Player& player = SpawnPlayer(name, owner, position, "Fighter");
        player.inventory()->InitializeNewCharacter();
        player.hotbar()->InitializeNewCharacter();
        player.equipment()->InitializeNewCharacter();
        for (std::size_t i = 1; i <= 2; ++i) {  // the guns come loaded with 18 shots
            // The slot is changed as a copy and written back through Set. 18 of 20 leaves room for
            // two shots, so a reload has something to do right after spawning.
            ItemSlot gun = player.hotbar()->slots[i];
            gun.item.ammo = 18;
            player.hotbar()->slots.Set(i, gun);
        }
        Step(2);
        return player;
    }
    /// Selects and fires hotbar slot `index` at `lookAt` as the server would on the command.
    void Fire(Player& shooter, int32_t index, Vec3 lookAt) {
        // Selecting is refused while a reload runs, so a shot from another slot has to wait until
        // the block is over.
        shooter.hotbar()->CmdSelect(index);
        Step(1);
        shooter.hotbar()->CmdUseItem(index, lookAt);
    }
};

}  // namespace survival::test
