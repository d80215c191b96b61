/*
 * Checks how inventories and equipment fill, empty, count and send their slots. The fixture builds
 * a world whose content holds a few made-up items, with one bag and one set of worn equipment.
 * Tests lay out slots with Fill, act on the container and compare the amounts, so the order in
 * which slots are visited is part of what is checked. The last tests pass slots through a
 * NetworkWriter and reader into a second container.
 */
#include <gtest/gtest.h>

#include "game/items/equipment.h"
#include "game/items/inventory.h"
#include "tests/game/items/item_fixture.h"

namespace survival {
namespace {

class Bag : public Inventory {};
class Worn : public Equipment {};

/// One amount per slot; 0 is an empty slot. Items by name.
struct SlotSpec {
    // Not looked up when the amount is 0, which is why empty slots can be written with an empty
    // name.
    const char* item;
    int amount;
};

// The order of the members matters: world is declared first because the other three are
// initialized from it, and items refers to definitions held by the world's content.
class Containers : public ::testing::Test {
  protected:
    Containers()
        : world(test::ItemContent({test::Material("A", 10), test::Material("B", 10),
                                   test::Tool("W", 0), test::Tool("Pick", 100),
                                   test::Wearable("Vest", "Chest", 5),
                                   test::Wearable("Cap", "Head", 3)})),
          items(world.content()->Get<ItemDefinitions>()),
          bag(world.CreateObject("Bag").AddComponent<Bag>()),
          worn(world.CreateObject("Worn").AddComponent<Worn>()) {}

    // The name must be one of those defined in the constructor, since Find gives null for an
    // unknown name and the result is dereferenced.
    Item Make(const std::string& name) const { return Item(*items.Find(name)); }
    void Fill(ItemContainer& container, const std::vector<SlotSpec>& slots) {
        container.ResetSlots(static_cast<int>(slots.size()));
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].amount > 0)
                container.slots.Set(i, ItemSlot(Make(slots[i].item), slots[i].amount));
    }
    std::vector<int> Amounts(const ItemContainer& container) const {
        std::vector<int> amounts;
        for (const ItemSlot& slot : container.slots)
            amounts.push_back(slot.amount);
        return amounts;
    }

    test::TestWorld world;
    const ItemDefinitions& items;
    Bag& bag;
    Worn& worn;
};

TEST_F(Containers, AddTopsUpMatchingStacksBeforeUsingEmptySlots) {
    // Of the 8 added, 3 fill the first stack to 10 and the other 5 raise the last one from 4 to 9.
    // The empty slot between them is passed over.
    Fill(bag, {{"A", 7}, {"", 0}, {"A", 4}});
    EXPECT_TRUE(bag.Add(Make("A"), 8));
    EXPECT_EQ(Amounts(bag), (std::vector<int>{10, 0, 9}));

    // What does not fit on the stacks goes to the lowest empty slots, up to maxStack each.
    Fill(bag, {{"B", 9}, {"", 0}, {"A", 8}, {"", 0}, {"", 0}});
    // The stack of 8 takes 2 first, which leaves 13: 10 go to slot 1 and 3 to slot 3. Slot 1 comes
    // before the stack but is used after it.
    EXPECT_TRUE(bag.Add(Make("A"), 15));
    EXPECT_EQ(Amounts(bag), (std::vector<int>{9, 10, 10, 3, 0}));
    EXPECT_EQ(bag.slots[1].item, Make("A"));
    EXPECT_EQ(bag.slots[3].item, Make("A"));
    EXPECT_EQ(bag.Count(Make("A")), 23);

    // Items that do not stack each take their own slot.
    Fill(bag, {{"", 0}, {"", 0}, {"", 0}});
    EXPECT_TRUE(bag.Add(Make("W"), 2));
    EXPECT_EQ(Amounts(bag), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(bag.SlotsFree(), 1);
    EXPECT_EQ(bag.SlotsOccupied(), 2);
}

TEST_F(Containers, AddCopiesTheItemsWearIntoNewSlots) {
    Fill(bag, {{"", 0}, {"", 0}});
    // This local hides the fixture's equipment of the same name. Its durability and ammo differ
    // from a fresh copy, so building the new slot from the definition alone would fail the
    // comparison.
    Item worn = Make("Pick");
    worn.durability = 40;
    worn.ammo = 2;
    ASSERT_TRUE(bag.Add(worn, 1));
    EXPECT_EQ(bag.slots[0].item, worn);
}

TEST_F(Containers, CanAddRefusesWhenNotAllFitAndAddThenChangesNothing) {
    Fill(bag, {{"A", 9}, {"B", 10}});
    EXPECT_TRUE(bag.CanAdd(Make("A"), 1));
    EXPECT_FALSE(bag.CanAdd(Make("A"), 2));
    const auto before = bag.slots.items();
    // One of the two would fit on the stack of 9, but nothing may be added unless the whole amount
    // fits.
    EXPECT_FALSE(bag.Add(Make("A"), 2));
    EXPECT_EQ(bag.slots.items(), before);

    // Adding 0 succeeds in a full bag, yet fails in a container with no slots at all.
    EXPECT_TRUE(bag.Add(Make("A"), 0));
    Fill(bag, {});
    EXPECT_FALSE(bag.CanAdd(Make("A"), 0));
    EXPECT_FALSE(bag.Add(Make("A"), 0));
}

TEST_F(Containers, RemoveTakesWhatItFindsAndSaysWhetherItWasEnough) {
    Fill(bag, {{"A", 2}, {"B", 5}, {"", 0}, {"A", 2}});
    // Takes both from slot 0 and one from slot 3, leaving 1 there.
    EXPECT_TRUE(bag.Remove(Make("A"), 3));
    EXPECT_EQ(Amounts(bag), (std::vector<int>{0, 5, 0, 1}));

    Fill(bag, {{"A", 2}, {"B", 5}, {"", 0}, {"A", 2}});
    // The bag holds just 4. Unlike Add, a Remove that falls short is not undone: the 4 are gone
    // although the answer is false, so callers that need all or nothing must Count first.
    EXPECT_FALSE(bag.Remove(Make("A"), 5));
    EXPECT_EQ(Amounts(bag), (std::vector<int>{0, 5, 0, 0}));
    // Emptied slots keep the item they held.
    EXPECT_EQ(bag.slots[0].item, Make("A"));
    // Nothing left to take: only an occupied match answers true for 0.
    EXPECT_FALSE(bag.Remove(Make("A"), 0));
    EXPECT_TRUE(bag.Remove(Make("B"), 0));
}

TEST_F(Containers, CountAndRemoveTellWornFromFreshCopies) {
    Item worn = Make("Pick");
    worn.durability = 40;
    Fill(bag, {{"", 0}, {"", 0}, {"", 0}});
    bag.slots.Set(0, ItemSlot(worn, 1));
    bag.slots.Set(2, ItemSlot(Make("Pick"), 1));

    EXPECT_EQ(bag.Count(Make("Pick")), 1);
    EXPECT_EQ(bag.Count(worn), 1);
    // Items match by their wear as well as their name, so the worn pick in slot 0 is skipped and
    // the fresh one in slot 2 is taken.
    EXPECT_TRUE(bag.Remove(Make("Pick"), 1));
    EXPECT_EQ(Amounts(bag), (std::vector<int>{1, 0, 0}));
}

TEST_F(Containers, GetItemIndexByNameSkipsEmptiedSlots) {
    Fill(bag, {{"A", 3}, {"B", 1}, {"A", 2}});
    // The slot still names A but has amount 0, so a search by name alone would wrongly answer 0.
    bag.slots.Set(0, ItemSlot(Make("A"), 0));
    EXPECT_EQ(bag.GetItemIndexByName("A"), 2);
    EXPECT_EQ(bag.GetItemIndexByName("B"), 1);
    EXPECT_EQ(bag.GetItemIndexByName("W"), -1);
}

TEST_F(Containers, EquipmentBonusesSkipBrokenItemsAndIgnoreAmounts) {
    Fill(worn, {{"Cap", 1}, {"Vest", 1}, {"", 0}});
    EXPECT_EQ(worn.GetDefenseBonus(), 8);

    Item brokenVest = Make("Vest");
    brokenVest.durability = 0;
    worn.slots.Set(1, ItemSlot(brokenVest, 1));
    EXPECT_EQ(worn.GetDefenseBonus(), 3);

    worn.slots.Set(0, ItemSlot(Make("Cap"), 2));  // a stack of two counts once
    EXPECT_EQ(worn.GetDefenseBonus(), 3);
    // Wearable sets no bonus other than defense, so the remaining sums stay 0.
    EXPECT_EQ(worn.GetHealthBonus(1000), 0);
    EXPECT_EQ(worn.GetHealthRecoveryBonus(), 0);
    EXPECT_EQ(worn.GetDamageBonus(), 0);
}

// A copy that receives its slots sums what it received, and sums again after each change.
TEST_F(Containers, ReceivedEquipmentBonusesFollowTheReceivedSlots) {
    Worn& copy = world.CreateObject("Copy").AddComponent<Worn>();
    Fill(copy, {{"", 0}, {"", 0}, {"", 0}});
    // Asks for the bonus before anything is received, so a sum kept from this moment would show up
    // as a stale 0 below.
    EXPECT_EQ(copy.GetDefenseBonus(), 0);
    Fill(worn, {{"Cap", 1}, {"Vest", 1}, {"", 0}});
    NetworkWriter full;
    worn.SerializeCollections(full, true);
    NetworkReader fullReader(full.data());
    copy.DeserializeCollections(fullReader, true);
    EXPECT_EQ(copy.GetDefenseBonus(), 8);

    // One change as the server writes it: set slot 1 to an empty slot.
    NetworkWriter delta;
    // The change list is a count of changes, then for each the operation, the slot index and the
    // new slot. Emptying slot 1 removes the vest's 5 from 8.
    delta.WriteUInt32(1);
    delta.WriteByte(static_cast<uint8_t>(SyncListOp::Set));
    delta.WriteUInt32(1);
    delta.Write(ItemSlot());
    NetworkReader deltaReader(delta.data());
    copy.slots.ReadChanges(deltaReader);
    EXPECT_EQ(copy.GetDefenseBonus(), 3) << "the vest came off";
}

TEST_F(Containers, TheSlotListTravelsAsACountAndSixteenBytesPerSlot) {
    Fill(bag, {{"A", 3}, {"", 0}, {"Pick", 1}});
    NetworkWriter writer;
    bag.SerializeCollections(writer, true);
    // Empty slots take their full 16 bytes too: 4 + 3 * 16 = 52.
    EXPECT_EQ(writer.size(), 4u + 3u * 16u);

    // The copy is given no slots by the test, so their number has to come from the received count.
    Bag& copy = world.CreateObject("Copy").AddComponent<Bag>();
    NetworkReader reader(writer.data());
    copy.DeserializeCollections(reader, true);
    EXPECT_EQ(copy.slots.items(), bag.slots.items());
}

}  // namespace
}  // namespace survival
