/*
 * Checks items from the bytes up: the name hash, the wire layout, stack and durability arithmetic,
 * tool tips and the repair made on validation. An Item carries a hash and its own changing
 * numbers, while limits and texts live in definitions, so many calls also take the ItemDefinitions
 * of a content object the test has built. The ItemModel fixture shares four definitions among its
 * tests, and the tool tip test defines richer ones itself. Hashes, wire bytes and tool tips are
 * compared with literals, so a change of format shows up here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/stable_hash.h"
#include "game/items/item_codec.h"
#include "game/items/structure_item.h"
#include "tests/game/items/item_fixture.h"

namespace survival {
namespace {

// The short cases can be followed by hand: the empty string leaves the start value 23, and "A"
// gives 23 * 31 + 65 = 778. The longer names overflow 32 bits, so they also pin the wraparound and
// the signed reading.
TEST(StableHash, MatchesIndependentlyComputedValues) {
    // Computed outside this code base: h = 23, then h * 31 + unit over the UTF-16 code units,
    // modulo 2^32, read as signed.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"", 23},
        {"A", 778},
        {"HealthPotion", -1861227322},
        {"RangedProjectileWeaponItem", 1070231798},
        {"Warrior/(Warrior)Ring", 206450779},
        {"\xC3\x84pfel", 842918442},         // one code unit above ASCII
        {"Bow\xF0\x9F\x8F\xB9", 724617392},  // a surrogate pair counts as two units
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(GetStableHashCode(text), expected) << text;
}

TEST(ItemWire, ItemIsTwelveAndSlotSixteenLittleEndianBytes) {
    const Item item{};
    Item sample = item;
    sample.hash = 0x01020304;
    sample.ammo = -1;
    sample.durability = 1000;
    const ItemSlot slot(sample, 7);

    NetworkWriter writer;
    writer.Write(sample);
    // Hash, ammo and durability follow in this order, lowest byte first: 0x01020304 becomes 04 03
    // 02 01, -1 becomes four FF bytes and 1000 (0x3E8) becomes E8 03 00 00.
    const std::vector<uint8_t> itemBytes = {0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xE8, 0x03, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(writer.data().begin(), writer.data().end()), itemBytes);

    // Without clearing, the slot would be appended to the twelve bytes already written and the
    // comparison below would see 28.
    writer.Clear();
    writer.Write(slot);
    std::vector<uint8_t> slotBytes = itemBytes;
    slotBytes.insert(slotBytes.end(), {0x07, 0x00, 0x00, 0x00});
    ASSERT_EQ(std::vector<uint8_t>(writer.data().begin(), writer.data().end()), slotBytes);

    NetworkReader reader(writer.data());
    EXPECT_EQ(reader.Read<ItemSlot>(), slot);
    EXPECT_EQ(reader.remaining(), 0u);

    // Fifteen of the sixteen bytes: the item is complete but the amount lacks its last byte. The
    // read must throw rather than return a half-filled slot.
    const std::vector<uint8_t> cut(slotBytes.begin(), slotBytes.end() - 1);
    NetworkReader shortReader(cut);
    EXPECT_THROW(shortReader.Read<ItemSlot>(), InvalidMessage);
}

class ItemModel : public ::testing::Test {
  protected:
    ItemModel()
        : content(test::ItemContent({test::Material("Stone", 10), test::Tool("Pick", 1000),
                                     test::Tool("Knife", 50), test::Tool("Rock", 0)})),
          items(content->Get<ItemDefinitions>()) {}
    // The lookup result is dereferenced unchecked, so the name has to be one of the four defined
    // in the constructor.
    Item Make(const std::string& name) const { return Item(*items.Find(name)); }

    // Must stay declared before items, which is initialised from it and refers into it; members
    // are initialised in declaration order.
    std::shared_ptr<Content> content;
    const ItemDefinitions& items;
};

// The result is the amount really moved, which can be less than asked. Increasing 7 by 10 with a
// maximum of 10 finds room for 3, returns 3 and leaves 10. A negative argument moves nothing, and
// an overfull 14 has room for -4, so it returns -4 and drops to 10.
TEST_F(ItemModel, AmountOperationsClampAsTabled) {
    struct Case {
        int amount;
        const char* op;
        int argument;
        int expectedResult;
        int expectedAmount;
    };
    // maxStack 10.
    const std::vector<Case> cases = {
        {7, "increase", 10, 3, 10},  {7, "increase", 2, 2, 9},    {7, "increase", -4, 0, 7},
        {0, "increase", 25, 10, 10}, {14, "increase", 1, -4, 10},  // overfull: cut down
        {4, "decrease", 10, 4, 0},   {4, "decrease", 3, 3, 1},    {4, "decrease", -2, 0, 4},
        {0, "decrease", 1, 0, 0},
    };
    for (const Case& c : cases) {
        ItemSlot slot(Make("Stone"), c.amount);
        // Increasing needs the definitions because the upper limit is the item's maxStack;
        // decreasing stops at zero and needs no lookup.
        const int result = std::string(c.op) == "increase" ? slot.IncreaseAmount(c.argument, items)
                                                           : slot.DecreaseAmount(c.argument);
        EXPECT_EQ(result, c.expectedResult) << c.op << " " << c.argument << " on " << c.amount;
        EXPECT_EQ(slot.amount, c.expectedAmount) << c.op << " " << c.argument << " on " << c.amount;
    }
}

TEST_F(ItemModel, NewCopiesAreFreshAndDurabilityDecidesBrokenness) {
    const Item pick = Make("Pick");
    EXPECT_EQ(pick.hash, GetStableHashCode("Pick"));
    EXPECT_EQ(pick.durability, 1000);
    EXPECT_EQ(pick.ammo, 0);
    EXPECT_TRUE(pick.CheckDurability(items));
    EXPECT_FLOAT_EQ(pick.DurabilityPercent(items), 1.0f);

    Item knife = Make("Knife");
    knife.durability = 0;
    EXPECT_FALSE(knife.CheckDurability(items));
    EXPECT_FLOAT_EQ(knife.DurabilityPercent(items), 0.0f);

    // With a maximum durability of 0 the item counts as intact even at 0, unlike the knife, and
    // its percentage is 0 instead of the result of a division by zero.
    Item rock = Make("Rock");  // does not wear
    rock.durability = 0;
    EXPECT_TRUE(rock.CheckDurability(items));
    EXPECT_FLOAT_EQ(rock.DurabilityPercent(items), 0.0f);

    // The two copies differ in durability alone, so equality of items, and of the slots holding
    // them, has to take it into account.
    Item worn = pick;
    worn.durability = 40;
    EXPECT_NE(worn, pick);
    EXPECT_NE(ItemSlot(worn, 1), ItemSlot(pick, 1));
}

// Both a name lookup and a durability check go through the definition, so either must throw for an
// unknown hash. The text is compared whole, including the hash it reports.
TEST_F(ItemModel, MissingDefinitionThrowsTheRegistryMessage) {
    Item ghost;
    ghost.hash = 12345;
    try {
        (void)ghost.name(items);
        FAIL() << "expected a missing-definition error";
    } catch (const MissingItemDefinition& e) {
        EXPECT_STREQ(e.what(),
                     "There is no ScriptableItem with hash=12345. Make sure that all "
                     "ScriptableItems are in the Resources folder so they are loaded properly.");
    }
    EXPECT_THROW((void)ghost.CheckDurability(items), MissingItemDefinition);
}

TEST(ItemToolTip, EveryLevelFillsItsPlaceholders) {
    auto potion = test::Define<PotionItem>("Tonic", [](PotionItem& d) {
        d.maxStack = 5;
        d.maxDurability = 0;
        d.cooldown = 1.5f;
        d.usageHealth = 30;
        d.usageHydration = -5;
        d.usageNutrition = 0;
        d.destroyable = true;
        d.toolTip =
            "{NAME} {DESTROYABLE} {COOLDOWN} {USAGEHEALTH}/{USAGEHYDRATION}/{USAGENUTRITION} "
            "{AMOUNT} {AMMO} {DURABILITY} {NAME}";
    });
    auto armour = test::Define<EquipmentItem>("Vest", [](EquipmentItem& d) {
        d.maxDurability = 300;
        d.category = "Chest";
        d.healthBonus = 1;
        d.hydrationBonus = 2;
        // The five bonuses are different digits printed side by side, so two values filled into
        // each other's place would change "12345".
        d.nutritionBonus = 3;
        d.damageBonus = 4;
        d.defenseBonus = 5;
        d.toolTip =
            "{CATEGORY} {HEALTHBONUS}{HYDRATIONBONUS}{NUTRITIONBONUS}{DAMAGEBONUS}{DEFENSEBONUS} "
            "{DURABILITY}% {DESTROYABLE}";
    });
    auto ammo = test::Define<AmmoItem>("Shell", [](AmmoItem& d) {
        d.maxStack = 30;
        d.maxDurability = 0;
    });
    auto gun = test::Define<RangedRaycastWeaponItem>("Gun", [](RangedRaycastWeaponItem& d) {
        d.maxDurability = 100;
        d.requiredAmmoName = "Shell";
        d.toolTip = "{ATTACKRANGE} {DAMAGE} {REQUIREDAMMO} {MAGAZINESIZE} {AMMO} {COOLDOWN}";
    });
    auto bat = test::Define<MeleeWeaponItem>("Bat", [](MeleeWeaponItem& d) {
        d.attackRange = 2.25f;
        d.toolTip = "[{REQUIREDAMMO}] {ATTACKRANGE}";
    });
    auto content = test::ItemContent({potion, armour, ammo, gun, bat});
    const auto& items = content->Get<ItemDefinitions>();

    // {NAME} occurs twice and both are filled. {DURABILITY} stays as written because the potion's
    // maxDurability is 0.
    EXPECT_EQ(ItemSlot(Item(*potion), 3).ToolTip(items),
              "Tonic Yes 1.5 30/-5/0 3 0 {DURABILITY} Tonic");

    Item vest(*armour);
    vest.durability = 200;  // two thirds, rounded to a whole percent
    EXPECT_EQ(vest.ToolTip(items), "Chest 12345 67% No");

    Item loaded(*gun);
    loaded.ammo = 7;
    EXPECT_EQ(loaded.ToolTip(items), "20 10 Shell 20 7 0");
    // The bat names no ammunition, so that placeholder is left standing while the range is filled
    // in.
    EXPECT_EQ(Item(*bat).ToolTip(items), "[{REQUIREDAMMO}] 2.25");

    // A slot with amount 0 gives an empty text even though it still holds a valid item.
    ItemSlot emptied(Item(*potion), 0);
    EXPECT_EQ(emptied.ToolTip(items), "");
}

TEST(StructureItemValidation, AnEmptyRotationListGetsOneEntryBack) {
    StructureItem item;
    item.assetName = "Wall";
    item.maxStack = 1;
    item.availableRotations.clear();
    item.OnValidate();
    ASSERT_EQ(item.availableRotations.size(), 1u);
    EXPECT_EQ(item.availableRotations[0], CustomRotation{});
}

}  // namespace
}  // namespace survival
