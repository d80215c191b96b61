/*
 * Builds the content and worlds for tests of carried items. Item definitions come first, since the
 * drop templates are generated from their names; both go into one content object, which the world
 * class hands to its server and clients. Spawning a carrier then fills bag, hotbar and equipment
 * and steps the worlds so that clients have the result. Further helpers make items, stacks and
 * drops from the same content.
 */
#pragma once
// Players that carry items: a class with bag, hotbar and equipment, a few definitions of every
// usable kind, and a drop template per definition, in networked worlds on a manual clock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/items/item_definitions.h"
#include "game/items/item_drop.h"
#include "game/items/register_item_components.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "tests/game/items/item_fixture.h"
#include "tests/game/player/player_fixture.h"

namespace survival::test {

inline std::vector<std::shared_ptr<ScriptableItem>> CarriedItems() {
    auto potion = [](const std::string& name, int health, int hydration, float cooldown,
                     const std::string& category) {
        return Define<PotionItem>(name, [&](PotionItem& d) {
            d.maxStack = 5;
            d.maxDurability = 0;
            d.usageHealth = health;
            d.usageHydration = hydration;
            d.cooldown = cooldown;
            d._cooldownCategory = category;
            d.drop = name + "Drop";
        });
    };
    // Water and Juice share a category, so drinking one also puts the other on cooldown. Poison
    // takes 200 health, more than a carrier's base of 100.
    std::vector<std::shared_ptr<ScriptableItem>> items = {
        potion("Water", 0, 25, 1, "Drink"),
        potion("Juice", 0, 10, 1, "Drink"),
        potion("Elixir", 30, 0, 0, " "),
        potion("Poison", -200, 0, 0, ""),
        Material("Stone", 10),
        Tool("Sword", 100),
        Tool("Hands", 0),
        Wearable("Helmet", "Head", 2),
        Wearable("HeavyHelmet", "HeadHeavy", 4),
        Wearable("Jacket", "Chest", 3),
        Wearable("Ring", "Finger", 1),
        Define<PotionItem>("QuickDrink",
                           [](PotionItem& d) {
                               d.maxStack = 5;
                               d.maxDurability = 0;
                               d.usageNutrition = 15;
                               d.useDirectly = true;
                               d.drop = "QuickDrinkDrop";
                           }),
    };
    // Items whose builder left the drop name empty get one here, so that Stone, for example, would
    // get StoneDrop. The content builder creates a template under that same name.
    for (auto& item : items)
        if (item->drop.empty()) item->drop = item->name() + "Drop";
    // The index depends on the list order above: Water is 0 and Sword is 5. The cast is unchecked,
    // so inserting an item before Sword would make it treat another item as a melee weapon.
    auto& sword = static_cast<MeleeWeaponItem&>(*items[5]);
    sword.damage = 25;
    sword.category = "Sword";
    sword.modelTemplate = "SwordModel";
    return items;
}

// Zero health runs three death handlers: respawning, bag and hotbar. The respawn handlers leave
// out the hotbar, so it stays as death left it. Hydration and nutrition have zero base recovery,
// which lets tests expect exact values after an item was used.
inline std::string CarrierTemplate() {
    return R"({"tag": "Player", "components": [
        {"type": "NetworkIdentity"}, {"type": "Player"}, {"type": "Combat"},
        {"type": "Health", "baseHealth": 100,
         "onEmpty": ["PlayerRespawning.OnDeath", "PlayerInventory.OnDeath", "PlayerHotbar.OnDeath"]},
        {"type": "Hydration", "baseRecoveryPerTick": 0}, {"type": "Nutrition", "baseRecoveryPerTick": 0}, {"type": "Endurance"},
        {"type": "PlayerRespawning",
         "onRespawn": ["PlayerRespawning.OnRespawn", "PlayerInventory.OnRespawn"]},
        {"type": "PlayerInteraction"}, {"type": "TestLook"},
        {"type": "PlayerInventory", "size": 10, "dropRadius": 1,
         "defaultItems": [{"item": "Water", "amount": 2}, {"item": "Stone", "amount": 4}]},
        {"type": "PlayerHotbar", "size": 10, "hands": "Hands", "defaultItems": ["Sword"],
         "modelLocations": [{"requiredCategory": "Sword", "location": "Back"}]},
        {"type": "PlayerEquipment"},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2},
        {"type": "Animator"}],
        "children": [{"name": "Back", "position": [0, 1.4, -0.3]}]})";
}

/// A drop of `item` with a small collider on its pivot.
inline std::string DropTemplate(const std::string& item, bool respawn = false,
                                float respawnInterval = 0) {
    // The JSON is put together from raw pieces around the values: the item name gets its quotes
    // from the text, while the flag has to be written as the bare word true or false.
    return R"({"components": [{"type": "NetworkIdentity"},
        {"type": "ItemDrop", "itemData": ")" +
           item + R"(", "respawn": )" + (respawn ? "true" : "false") + R"(, "respawnInterval": )" +
           std::to_string(respawnInterval) + R"(},
        {"type": "SphereCollider", "radius": 0.3, "isTrigger": true}]})";
}

/// The carriers' content; `adjust` may change the definitions before the registry is built.
inline std::shared_ptr<Content> ItemUseContent(
    const std::function<void(std::vector<std::shared_ptr<ScriptableItem>>&)>& adjust = {}) {
    // The component types must be registered before the registry moves into the content, because
    // the templates added later are parsed against it.
    ComponentRegistry registry = PlayerTestRegistry();
    RegisterItemComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    auto items = CarriedItems();
    // Runs before the templates are made, so a changed drop name is followed. An item added here
    // must bring its own drop name, as the default names have been filled in already.
    if (adjust) adjust(items);
    std::vector<std::pair<std::string, std::string>> templates = {
        {"Carrier", CarrierTemplate()},
        {"Spring", DropTemplate("Water", true, 30)},
        {"Start", R"({"components": [{"type": "NetworkStartPosition"}]})"},
        {"SwordModel", R"({"position": [0, 0.2, 0]})"},
    };
    for (const auto& item : items)
        templates.push_back({item->drop, DropTemplate(item->name())});
    content->Set<ItemDefinitions>(ItemDefinitions::Build(std::move(items)));
    AddTemplates(*content, templates);
    return content;
}

/// Networked worlds with a carrier player for each remote client (slots as for a new
/// character).
class CarrierWorlds : public PlayerWorlds {
  public:
    explicit CarrierWorlds(int remoteClients = 1,
                           std::shared_ptr<Content> content = ItemUseContent())
        : PlayerWorlds(remoteClients, false, std::move(content)) {}

    // The starting items go in after the spawn, so two more frames are run to carry them to
    // clients before the caller looks.
    Player& SpawnCarrier(const std::string& name, int owner, Vec3 position = {0, 0, 0}) {
        Player& player = SpawnPlayer(name, owner, position, "Carrier");
        player.inventory()->InitializeNewCharacter();
        player.hotbar()->InitializeNewCharacter();
        player.equipment()->InitializeNewCharacter();
        Step(2);
        return player;
    }

    Item New(const std::string& name) const { return Item(*ItemDefinitionsOf(*server).Find(name)); }
    ItemSlot Stack(const std::string& name, int32_t amount) const {
        return ItemSlot(New(name), amount);
    }
    /// A drop of a template spawned at `position`, holding `amount` when that is not negative.
    ItemDrop& SpawnDrop(const std::string& templateName, Vec3 position, int32_t amount = -1) {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, templateName, position, quat::identity);
        ItemDrop& drop = *object->GetComponent<ItemDrop>();
        // Set before the spawn, so that the object is spawned with this amount already in it. Zero
        // is a valid request and gives an empty drop.
        if (amount >= 0) drop.amount = amount;
        EXPECT_TRUE(serverNet->Spawn(*object));
        return drop;
    }
    /// The item drops lying in the server world.
    std::vector<ItemDrop*> Drops() const { return server->FindObjectsOfType<ItemDrop>(); }
};

/// The amounts of a container's slots, for compact expectations.
inline std::vector<int32_t> Amounts(const ItemContainer& container) {
    // Empty slots get an entry as well, so entry i belongs to slot i.
    std::vector<int32_t> amounts;
    for (const ItemSlot& slot : container.slots)
        amounts.push_back(slot.amount);
    return amounts;
}

}  // namespace survival::test
