// The bag, hotbar and equipment windows on a client world, driven by pointer events as a
// person would: drags move, split, merge and drop stacks through the server, which has the
// last word, and the windows show what it replicates.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "engine/input/scripted_input.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/survival/energies.h"
#include "game/ui/item_windows_layout.h"
#include "game/ui/ui_drag_and_dropable.h"
#include "game/ui/ui_item_slot.h"
#include "game/ui/ui_show_tool_tip.h"
#include "tests/game/player/item_use_fixture.h"
#include "tests/game/ui/pointer_drag.h"

namespace survival {
namespace {

using test::Amounts;

std::shared_ptr<Content> TooltipContent() {
    return test::ItemUseContent([](std::vector<std::shared_ptr<ScriptableItem>>& items) {
        for (auto& item : items)
            if (item->name() == "Stone") item->toolTip = "{NAME} x{AMOUNT}";
    });
}

/// Client worlds with the item windows on a 1280 x 1024 screen.
struct WindowWorlds : test::CarrierWorlds {
    WindowWorlds() : test::CarrierWorlds(2, TooltipContent()) {
        for (auto& client : clients) {
            UiSystem::Install(*client).SetScreenSize({1280, 1024});
            item_windows::Build(*client, nullptr);
        }
    }

    UiEventSystem& events(int client) { return UiSystem::Find(*clients[client])->events(); }

    /// The slot element `index` of `kind` on `client`, or nullptr.
    GameObject* Slot(int client, const std::string& kind, int index) {
        for (UIDragAndDropable* d : clients[client]->FindObjectsOfType<UIDragAndDropable>())
            if (d->gameObject().tag() == kind && d->gameObject().name() == std::to_string(index))
                return &d->gameObject();
        return nullptr;
    }
    Vec2 Centre(int client, const std::string& kind, int index) {
        GameObject* slot = Slot(client, kind, index);
        EXPECT_NE(slot, nullptr) << kind << " " << index;
        return slot ? slot->GetComponent<UiRect>()->rect().center() : Vec2{0, 0};
    }

    /// Presses at `from`, moves to `to` in a few steps and lets go, then lets the command
    /// travel and the replies come back.
    void Drag(int client, Vec2 from, Vec2 to) {
        test::DragOverFrames(events(client), from, to, [this](int frames) { Step(frames); });
    }
};

// Open ground: no window covers it.
constexpr Vec2 kWorld{640, 100};

TEST(ItemWindows, DragsSwapSplitMergeAndDropThroughTheServer) {
    WindowWorlds w;
    Player& hero = w.SpawnCarrier("Hero", 0);
    PlayerInventory& bag = *hero.inventory();  // 0 Water x2, 1 Stone x4
    PlayerHotbar& hotbar = *hero.hotbar();     // 0 Sword
    w.Step(3);
    auto input = std::make_shared<ScriptedInput>();
    Input::Of(*w.clients[0]).SetBackend(input);

    // Bag onto an empty hotbar slot: a swap.
    w.Drag(0, w.Centre(0, "InventorySlot", 0), w.Centre(0, "HotbarSlot", 3));
    EXPECT_EQ(bag.slots[0].amount, 0);
    EXPECT_EQ(hotbar.slots[3].item, w.New("Water"));
    EXPECT_EQ(hotbar.slots[3].amount, 2);

    // With Shift onto an empty bag slot: a split; then back onto the equal stack: a merge.
    input->Press(KeyCode::LeftShift);
    w.Step(1);
    w.Drag(0, w.Centre(0, "InventorySlot", 1), w.Centre(0, "InventorySlot", 5));
    EXPECT_EQ(Amounts(bag)[1], 2);
    EXPECT_EQ(Amounts(bag)[5], 2);
    input->Release(KeyCode::LeftShift);
    w.Step(1);
    w.Drag(0, w.Centre(0, "InventorySlot", 5), w.Centre(0, "InventorySlot", 1));
    EXPECT_EQ(Amounts(bag)[1], 4);
    EXPECT_EQ(Amounts(bag)[5], 0);

    // Onto itself, onto the bag window's background and from an empty slot: nothing at all.
    const auto before = Amounts(bag);
    w.Drag(0, w.Centre(0, "InventorySlot", 1), w.Centre(0, "InventorySlot", 1));
    const ScreenRect first = w.Slot(0, "InventorySlot", 0)->GetComponent<UiRect>()->rect();
    w.Drag(0, w.Centre(0, "InventorySlot", 1), {first.max.x + 2, first.center().y});
    w.Drag(0, w.Centre(0, "InventorySlot", 7), kWorld);
    EXPECT_EQ(Amounts(bag), before);
    EXPECT_TRUE(w.Drops().empty());

    // Out of the bag and out of the hotbar into the world: both stacks lie there.
    w.Drag(0, w.Centre(0, "InventorySlot", 1), kWorld);
    w.Drag(0, w.Centre(0, "HotbarSlot", 0), kWorld);
    EXPECT_EQ(bag.slots[1].amount, 0);
    EXPECT_EQ(hotbar.slots[0].amount, 0);
    EXPECT_EQ(w.Drops().size(), 2u);
    // A helmet from the bag onto the head, and from there out into the world.
    PlayerEquipment& worn = *hero.equipment();
    bag.slots.Set(2, w.Stack("Helmet", 1));
    w.Step(3);
    w.Drag(0, w.Centre(0, "InventorySlot", 2), w.Centre(0, "EquipmentSlot", 0));
    EXPECT_EQ(bag.slots[2].amount, 0);
    EXPECT_EQ(worn.slots[0].item, w.New("Helmet"));
    w.Drag(0, w.Centre(0, "EquipmentSlot", 0), kWorld);
    EXPECT_EQ(worn.slots[0].amount, 0);
    EXPECT_EQ(w.Drops().size(), 3u);
    // The dragged icon is gone once the drag ends.
    EXPECT_EQ(UIDragAndDropable::currentlyDragged(*w.clients[0]), nullptr);
}

TEST(ItemWindows, TheServerRefusesTheDeadAndOutOfRangeSlotsAndTheWindowShowsItsState) {
    WindowWorlds w;
    w.SpawnCarrier("Hero", 0);
    Player& other = w.SpawnCarrier("Other", 1);
    PlayerInventory& bag = *other.inventory();
    PlayerHotbar& hotbar = *other.hotbar();
    other.health()->SetCurrent(0);  // dies: the bag and hotbar fall to the ground
    w.Step(3);
    bag.slots.Set(1, w.Stack("Stone", 4));
    hotbar.slots.Set(0, w.Stack("Sword", 1));
    w.Step(3);
    const std::size_t dropsBefore = w.Drops().size();

    w.Drag(1, w.Centre(1, "InventorySlot", 1), w.Centre(1, "HotbarSlot", 4));
    w.Drag(1, w.Centre(1, "InventorySlot", 1), kWorld);
    w.Drag(1, w.Centre(1, "HotbarSlot", 0), w.Centre(1, "HotbarSlot", 2));
    EXPECT_EQ(bag.slots[1].amount, 4);
    EXPECT_EQ(hotbar.slots[0].amount, 1);
    EXPECT_EQ(w.Drops().size(), dropsBefore);

    // Alive again, but the slot element names an index the bag does not have.
    other.health()->SetCurrent(100);
    w.Step(2);
    GameObject* slot = w.Slot(1, "InventorySlot", 1);
    ASSERT_NE(slot, nullptr);
    UiEventSystem& e = w.events(1);
    e.PointerMove(w.Centre(1, "InventorySlot", 1));
    e.PointerDown(PointerButton::Left);
    e.PointerMove(w.Centre(1, "InventorySlot", 1) + Vec2{20, 0});
    slot->SetName("99");  // as a window would between two frames
    e.PointerMove(w.Centre(1, "HotbarSlot", 4));
    e.PointerUp(PointerButton::Left);
    w.Step(4);
    // And the raw command with an index past the end, as a modified client would send it.
    auto* mine = w.CopyOn<PlayerHotbar>(1, hotbar);
    ASSERT_NE(mine, nullptr);
    mine->CallCommand<&PlayerHotbar::CmdSwapInventoryHotbar>(1, 99);
    w.Step(4);
    EXPECT_EQ(bag.slots[1].amount, 4);
    EXPECT_EQ(hotbar.slots[4].amount, 0);

    // The window draws the server's slots: Stone in bag slot 1 with its amount, hotbar 4 empty.
    w.Step(2);
    auto* stone = w.Slot(1, "InventorySlot", 1)->GetComponent<UIInventorySlot>();
    EXPECT_EQ(stone->amountText->text, "4");
    EXPECT_TRUE(stone->amountOverlay->activeSelf());
    EXPECT_TRUE(stone->dragAndDropable->dragable);
    auto* empty = w.Slot(1, "HotbarSlot", 4)->GetComponent<UIHotbarSlot>();
    EXPECT_FALSE(empty->dragAndDropable->dragable);
    EXPECT_EQ(empty->image->color.a, 0);
}

TEST(ItemWindows, TooltipsAppearAfterTheDelayWithTheirPlaceholdersFilled) {
    WindowWorlds w;
    w.SpawnCarrier("Hero", 0);
    w.Step(3);
    auto* slot = w.Slot(0, "InventorySlot", 1)->GetComponent<UIInventorySlot>();
    w.events(0).PointerMove(w.Centre(0, "InventorySlot", 1));
    w.Advance(0.4);
    EXPECT_FALSE(slot->tooltip->IsVisible()) << "not before half a second";
    w.Advance(0.2);
    ASSERT_TRUE(slot->tooltip->IsVisible());
    w.Step(2);
    EXPECT_EQ(slot->tooltip->current()->GetComponentInChildren<Text>()->text, "Stone x4");
    w.events(0).PointerMove(kWorld);
    w.Step(1);
    EXPECT_FALSE(slot->tooltip->IsVisible());
}

TEST(ItemWindows, HotbarLabelsSelectionAndEquipmentCategoriesFollowThePlayer) {
    WindowWorlds w;
    Player& hero = w.SpawnCarrier("Hero", 0);
    hero.hotbar()->selection.Set(2);
    w.Step(4);
    std::string labels;
    for (int i = 0; i < 10; ++i) {
        auto* slot = w.Slot(0, "HotbarSlot", i)->GetComponent<UIHotbarSlot>();
        labels += slot->hotkeyText->text;
        EXPECT_EQ(slot->selectionOutline->activeSelf(), i == 2) << i;
    }
    EXPECT_EQ(labels, "1234567890");
    auto* head = w.Slot(0, "EquipmentSlot", 0)->GetComponent<UIEquipmentSlot>();
    EXPECT_TRUE(head->categoryOverlay->activeSelf());
    EXPECT_EQ(head->categoryText->text, "Head");
}

TEST(ItemWindows, IconsAreTintedByWearAndACooldownFillsTheCircle) {
    WindowWorlds w;
    Player& hero = w.SpawnCarrier("Hero", 0);
    PlayerHotbar& hotbar = *hero.hotbar();  // the Sword wears out at 100
    struct Case {
        int32_t durability;
        Vec4 colour;
    };
    const Vec4 white{1, 1, 1, 1}, magenta{1, 0, 1, 1}, red{1, 0, 0, 1};
    for (const Case& c : {Case{100, white}, Case{10, white}, Case{5, magenta}, Case{0, red}}) {
        Item sword = w.New("Sword");
        sword.durability = c.durability;
        hotbar.slots.Set(0, ItemSlot(sword, 1));
        w.Step(3);
        auto* slot = w.Slot(0, "HotbarSlot", 0)->GetComponent<UIHotbarSlot>();
        EXPECT_EQ(slot->image->color, c.colour) << c.durability;
    }
    // Water does not wear: white. A click on it drinks one and starts its one-second cooldown.
    hero.hydration()->SetCurrent(50);
    w.Step(2);
    auto* water = w.Slot(0, "InventorySlot", 0)->GetComponent<UIInventorySlot>();
    EXPECT_EQ(water->image->color, white);
    EXPECT_EQ(water->cooldownCircle->fillAmount, 0);
    const Vec2 at = w.Centre(0, "InventorySlot", 0);
    w.events(0).PointerMove(at);
    w.events(0).PointerDown(PointerButton::Left);
    w.events(0).PointerUp(PointerButton::Left);
    w.Step(4);
    EXPECT_EQ(hero.inventory()->slots[0].amount, 1);
    EXPECT_GT(water->cooldownCircle->fillAmount, 0.7f);
    w.Advance(0.5);
    EXPECT_LT(water->cooldownCircle->fillAmount, 0.6f);
    w.Advance(0.6);
    EXPECT_EQ(water->cooldownCircle->fillAmount, 0);
}

TEST(ItemWindows, ADraggedWindowStaysWhereItWasLeft) {
    WindowWorlds w;
    w.SpawnCarrier("Hero", 0);
    w.Step(3);
    GameObject* window = w.clients[0]->FindByName("InventoryWindow");
    ASSERT_NE(window, nullptr);
    GameObject* title = nullptr;
    for (Transform* child : window->transform().children())
        if (child->gameObject().name() == "Title") title = &child->gameObject();
    ASSERT_NE(title, nullptr);
    const Vec2 start = window->GetComponent<UiRect>()->rect().min;
    const Vec2 grip = title->GetComponent<UiRect>()->rect().center();
    w.Drag(0, grip, grip + Vec2{-120, 80});
    w.Step(10);
    const Vec2 moved = start + Vec2{-120, 80};
    EXPECT_EQ(window->GetComponent<UiRect>()->rect().min, moved);
}

TEST(ItemIcons, EveryItemOfTheContentHasAnIconOfItsOwn) {
    const std::filesystem::path content(SURVIVAL_CONTENT_DIR);
    std::map<std::string, std::string> owners;  // file bytes -> item
    for (const auto& item : ItemDefinitions::LoadFolder(content / "items")) {
        SCOPED_TRACE(item->name());
        ASSERT_FALSE(item->image.empty());
        std::ifstream file(content / item->image, std::ios::binary);
        ASSERT_TRUE(file.good()) << item->image;
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        const auto [at, fresh] = owners.emplace(bytes, item->name());
        EXPECT_TRUE(fresh) << "looks like " << at->second;
    }
    EXPECT_GT(owners.size(), 20u);
}

}  // namespace
}  // namespace survival
