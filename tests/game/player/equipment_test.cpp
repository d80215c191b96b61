/*
 * Tests worn equipment: swaps and merges with the bag, wear from hits, loss on death, defaults on
 * respawn, and the models shown for worn and held items. Slots are filled by hand on the server's
 * objects and commands are called on them directly, so most results can be read at once. The model
 * test alone has a client, and it steps the worlds after each change so that the change reaches
 * the client's copy before it is checked.
 */
#include <gtest/gtest.h>

#include "game/survival/combat.h"
#include "tests/game/player/weapon_fixture.h"

namespace survival {
namespace {

// Positions in the equipment slots, and so also in the amount lists below: {0, 0, 0, 2} means two
// items on the feet. The slot at kNone has no category and accepts nothing.
constexpr std::size_t kHead = 0, kChest = 1, kNone = 2, kFeet = 3;

TEST(PlayerEquipment, SwapsByCategoryAndTakesOffOntoAnySlot) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    PlayerInventory& bag = *a.inventory();
    PlayerEquipment& worn = *a.equipment();
    auto name = [&](const ItemSlot& s) {
        return s.empty() ? std::string("-") : s.item.name(ItemDefinitionsOf(*w.server));
    };
    bag.slots.Set(2, w.Stack("Jacket", 1));
    bag.slots.Set(3, w.Stack("Helmet", 1));
    bag.slots.Set(4, w.Stack("Jacket", 1));
    struct Case {
        const char* what;
        int32_t bag, equipment;
        std::string bagAfter, wornAfter;
    };
    // The cases share one state and must run in this order. The jacket put on by the second case
    // is the one exchanged in the third, and the fifth takes the worn jacket off into bag slot 5.
    const Case cases[] = {
        {"a chest item onto the head does nothing", 2, kHead, "Jacket", "-"},
        {"onto the chest it goes on", 2, kChest, "-", "Jacket"},
        {"another jacket swaps with the worn one", 4, kChest, "Jacket", "Jacket"},
        {"a slot without category takes nothing", 3, kNone, "Helmet", "-"},
        {"taking off onto an empty bag slot", 5, kChest, "Jacket", "-"},
        {"a bag slot of an unfitting item refuses the swap", 0, kFeet, "Bullet", "Socks"},
        {"out of range", 10, kHead, "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worn.CmdSwapInventoryEquip(c.bag, static_cast<int32_t>(c.equipment));
        // For the out-of-range case the test must not read the bag at index 10 itself, so only the
        // equipment slot is checked.
        if (c.bag < 10) {
            EXPECT_EQ(name(bag.slots[static_cast<std::size_t>(c.bag)]), c.bagAfter);
        }
        EXPECT_EQ(name(worn.slots[c.equipment]), c.wornAfter);
    }
    a.health()->SetCurrent(0);
    worn.CmdSwapInventoryEquip(3, kHead);
    EXPECT_EQ(name(worn.slots[kHead]), "-") << "the dead put nothing on";
}

TEST(PlayerEquipment, EqualStacksMergeBothWays) {
    test::FighterWorlds w(0);
    Player& a = w.SpawnFighter("A", -2);
    PlayerInventory& bag = *a.inventory();
    PlayerEquipment& worn = *a.equipment();  // Feet: 2 Socks
    bag.slots.Set(2, w.Stack("Socks", 2));
    // 2 socks from the bag join the 2 already worn: 4 on the feet, and the bag slot is empty.
    worn.CmdMergeInventoryEquip(2, kFeet);
    EXPECT_EQ(worn.slots[kFeet].amount, 4);
    EXPECT_EQ(bag.slots[2].amount, 0);
    bag.slots.Set(2, w.Stack("Socks", 4));
    // A stack holds at most 5. The bag has 4, so one sock moves over and 3 of the 4 worn ones
    // stay.
    worn.CmdMergeEquipInventory(kFeet, 2);
    EXPECT_EQ(bag.slots[2].amount, 5);
    EXPECT_EQ(worn.slots[kFeet].amount, 3);
    worn.CmdMergeEquipInventory(kFeet, 0);  // onto bullets: no merge
    EXPECT_EQ(worn.slots[kFeet].amount, 3);
}

TEST(PlayerEquipment, DeathDropsEverythingWornRespawnGivesTheDefaultsAndHitsWear) {
    test::FighterWorlds w(0);
    Player& b = w.SpawnFighter("B", -2, {0, 0, 2});
    PlayerEquipment& worn = *b.equipment();
    b.inventory()->slots.Set(3, w.Stack("Helmet", 1));
    worn.CmdSwapInventoryEquip(3, kHead);
    // The helmet loses as much durability as the damage that gets through, 8, not the full 10. The
    // socks start at 0 and must not go below it.
    b.combat()->DealDamageAt(b, 10, {}, {}, nullptr);  // helmet defense 2: 8 dealt
    EXPECT_EQ(worn.slots[kHead].item.durability, 100 - 8);
    EXPECT_EQ(worn.slots[kFeet].item.durability, 0) << "no durability to lose";

    // With the feet empty before death, the socks seen after OnRespawn can only be newly given
    // defaults.
    worn.slots.Set(kFeet, ItemSlot());  // barefoot
    b.health()->SetCurrent(0);
    // Death is handled as the world steps, so the slots and drops are read only after this.
    w.Step(2);
    EXPECT_EQ(test::Amounts(worn), (std::vector<int32_t>{0, 0, 0, 0}));
    std::vector<std::string> dropped;
    // Other items may lie on the ground too, so the test asks only whether a helmet is among them.
    for (ItemDrop* drop : w.Drops())
        dropped.push_back(drop->item.get().name(ItemDefinitionsOf(*w.server)));
    EXPECT_NE(std::find(dropped.begin(), dropped.end(), "Helmet"), dropped.end());
    worn.OnRespawn();
    EXPECT_EQ(test::Amounts(worn), (std::vector<int32_t>{0, 0, 0, 2}));
}

TEST(PlayerEquipment, WornAndHeldModelsFollowTheDefinitionOnly) {
    test::FighterWorlds w(1);
    Player& a = w.SpawnFighter("A", 0);
    a.inventory()->slots.Set(3, w.Stack("Helmet", 1));
    a.equipment()->CmdSwapInventoryEquip(3, kHead);
    a.hotbar()->CmdSelect(1);  // the rifle
    w.Step(3);
    Player& copy = *w.CopyOn<Player>(0, a);
    Transform& head = *copy.transform().Find("HeadMount");
    ASSERT_EQ(head.childCount(), 1u);
    // The object's address is kept because its name proves too little: a model destroyed and built
    // again would be called the same.
    GameObject* model = &head.GetChild(0).gameObject();
    EXPECT_EQ(model->name(), "HelmetModel");
    // Another copy of the same helmet keeps the model; wear alone keeps it too.
    ItemSlot other = w.Stack("Helmet", 1);
    // A different durability makes the new slot value differ from the old one, so a change really
    // reaches the client while the item's definition stays the same.
    other.item.durability = 40;
    a.equipment()->slots.Set(kHead, other);
    w.Step(3);
    EXPECT_EQ(&head.GetChild(0).gameObject(), model);
    Transform& hand = *copy.transform().Find("Hand");
    ASSERT_EQ(hand.childCount(), 1u);
    EXPECT_EQ(hand.GetChild(0).gameObject().name(), "RifleModel");
    // The hand shows the held item again when its model is taken away, and the new item when
    // the selected slot's item changes under an unchanged selection.
    copy.world().Destroy(hand.GetChild(0).gameObject());
    w.Step(2);
    ASSERT_EQ(hand.childCount(), 1u);
    EXPECT_EQ(hand.GetChild(0).gameObject().name(), "RifleModel");
    // The selection stays at 1, so the hand must react to the slot's content and not only to a new
    // selection.
    a.hotbar()->slots.Set(1, a.hotbar()->slots[2]);  // the bow where the rifle was
    w.Step(3);
    ASSERT_EQ(hand.childCount(), 1u);
    EXPECT_EQ(hand.GetChild(0).gameObject().name(), "BowModel");

    a.equipment()->CmdSwapInventoryEquip(5, kHead);  // off into an empty bag slot
    a.hotbar()->CmdSelect(9);                        // the hands: nothing held
    w.Step(3);
    EXPECT_EQ(head.childCount(), 0u);
    EXPECT_EQ(hand.childCount(), 0u);
}

}  // namespace
}  // namespace survival
