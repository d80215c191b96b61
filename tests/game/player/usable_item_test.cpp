/*
 * Checks how items answer whether they can be used from the bag or the hotbar, and what using them
 * does to energies, cooldowns and worn equipment. Uses go through the bag's command on the server,
 * which consults the item's definition and the player's cooldowns before any effect. Cooldowns are
 * kept per category, so using one item can hold back another. Equipment takes a different path: it
 * trades places between the bag slot and the worn slot and starts no cooldown.
 */
#include <gtest/gtest.h>

#include "game/player/player_respawning.h"
#include "tests/game/player/item_use_fixture.h"

namespace survival {
namespace {

// The answer depends on the kind of item and on where it is used from. Equipment is put on from
// the bag and needs a worn slot that accepts its category, so the ring is refused; the sword works
// the other way round, from the hotbar only.
TEST(UsableItem, UsabilityPerKindAndWayOfUse) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    const ItemDefinitions& items = ItemDefinitionsOf(*w.server);
    struct Case {
        const char* item;
        Usability fromBag, fromHotbar;
    };
    const Case cases[] = {
        {"Water", Usability::Usable, Usability::Usable},
        {"Helmet", Usability::Usable, Usability::Never},
        {"HeavyHelmet", Usability::Usable, Usability::Never},  // "Head" begins its category
        {"Ring", Usability::Never, Usability::Never},          // no slot takes it
        {"Sword", Usability::Never, Usability::Usable},        // weapons are used from the hotbar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const auto* usable = items.FindAs<UsableItem>(c.item);
        ASSERT_NE(usable, nullptr);
        EXPECT_EQ(usable->CanUseInventory(hero, 0), c.fromBag);
        EXPECT_EQ(usable->CanUseHotbar(hero, 0, {}), c.fromHotbar);
    }
    // A cooling-down item answers Cooldown before its own refusals.
    hero.SetItemCooldown("Helmet", 5);
    EXPECT_EQ(items.FindAs<UsableItem>("Helmet")->CanUseInventory(hero, 0), Usability::Cooldown);
}

TEST(UsableItem, CooldownsAreSharedByCategoryAndBlankCategoriesUseTheName) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    PlayerInventory& bag = *hero.inventory();
    const ItemDefinitions& items = ItemDefinitionsOf(*w.server);
    EXPECT_EQ(items.FindAs<UsableItem>("Elixir")->cooldownCategory(), "Elixir");  // " " is blank
    EXPECT_EQ(items.FindAs<UsableItem>("Poison")->cooldownCategory(), "Poison");
    bag.slots.Set(2, w.Stack("Juice", 2));
    bag.slots.Set(3, w.Stack("Elixir", 3));
    // Low enough to leave room for both drinks, so a second one taking effect would show.
    hero.hydration()->SetCurrent(10);
    bag.CmdUseItem(0);  // Water starts "Drink"
    bag.CmdUseItem(2);  // Juice shares it
    // 10 + 25 from Water; Juice added nothing and its stack stays at 2.
    EXPECT_EQ(hero.hydration()->current(), 35);
    EXPECT_EQ(bag.slots[2].amount, 2);
    EXPECT_EQ(items.FindAs<UsableItem>("Juice")->CanUseInventory(hero, 2), Usability::Cooldown);
    for (int i = 0; i < 3; ++i)
        bag.CmdUseItem(3);  // no cooldown: every time
    // Three uses in a row empty the stack of 3, which a cooldown after the first would have
    // prevented.
    EXPECT_EQ(bag.slots[3].amount, 0);
    EXPECT_EQ(hero.GetItemCooldown("Elixir"), 0);
}

TEST(PotionItem, EffectsAreClampedByTheEnergies) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    const ItemDefinitions& items = ItemDefinitionsOf(*w.server);
    hero.health()->SetCurrent(90);
    items.FindAs<PotionItem>("Elixir")->ApplyEffects(hero);
    EXPECT_EQ(hero.health()->current(), 100);
    hero.hydration()->SetCurrent(90);
    // Water gives 25, so 90 would become 115 without the upper limit.
    items.FindAs<PotionItem>("Water")->ApplyEffects(hero);
    EXPECT_EQ(hero.hydration()->current(), hero.hydration()->max());
    // The lower limit is 0, and reaching it runs the death handling, seen here as a respawn time
    // being set.
    items.FindAs<PotionItem>("Poison")->ApplyEffects(hero);
    EXPECT_EQ(hero.health()->current(), 0);
    EXPECT_GT(hero.respawning()->respawnTimeEnd.get(), 0) << "the death signal fired";
}

TEST(EquipmentItem, UsedFromTheBagGoesToTheFirstMatchingSlotSwappingOrMerging) {
    test::CarrierWorlds w(0);
    Player& hero = w.SpawnCarrier("Hero", -2);
    PlayerInventory& bag = *hero.inventory();
    PlayerEquipment& worn = *hero.equipment();  // Head, Chest, Legs, Feet
    const auto* jacket = ItemDefinitionsOf(*w.server).FindAs<EquipmentItem>("Jacket");
    // Returns the index of the first worn slot that accepts the category, here 1 for Chest, or -1
    // when there is none.
    EXPECT_EQ(jacket->FindEquipableSlotFor(worn, 0), 1);
    worn.slotInfo[1].requiredCategory = "";  // accepts nothing
    EXPECT_EQ(jacket->FindEquipableSlotFor(worn, 0), -1);
    worn.slotInfo[1].requiredCategory = "Chest";

    bag.slots.Set(2, w.Stack("Helmet", 1));
    bag.slots.Set(3, w.Stack("HeavyHelmet", 1));
    // The head slot is empty, so the helmet simply moves over and its bag slot is left empty.
    bag.CmdUseItem(2);
    EXPECT_EQ(worn.slots[0], w.Stack("Helmet", 1));
    EXPECT_EQ(bag.slots[2].amount, 0);
    bag.CmdUseItem(3);  // a different item: the worn one comes back into the bag slot
    EXPECT_EQ(worn.slots[0], w.Stack("HeavyHelmet", 1));
    EXPECT_EQ(bag.slots[3], w.Stack("Helmet", 1));
    EXPECT_EQ(hero.GetItemCooldown("Helmet"), 0) << "equipping starts no cooldown";
}

}  // namespace
}  // namespace survival
