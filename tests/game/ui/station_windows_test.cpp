// The crafting, furnace and storage windows on a client world, played with pointer events as a
// person would: stacks dragged into the ingredient, furnace and box slots reach the server,
// and the windows show what it replicates, follow the station the player stands at and close
// when the player walks away or dies. And the construction hotkey hint.

#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/survival/energies.h"
#include "game/ui/item_windows_layout.h"
#include "game/ui/station_windows_layout.h"
#include "game/ui/ui_construction_hotkeys.h"
#include "game/ui/ui_crafting.h"
#include "game/ui/ui_drag_and_dropable.h"
#include "game/ui/ui_furnace.h"
#include "game/ui/ui_station_slots.h"
#include "game/ui/ui_storage.h"
#include "tests/game/stations/construction_fixture.h"
#include "tests/game/stations/station_fixture.h"
#include "tests/game/ui/pointer_drag.h"

namespace survival {
namespace {

using test::Baking;
using test::Crafting;

/// The player of StationWorlds at the origin with the bag, item and station windows on a
/// 1280 x 1024 screen; the furnace stands straight ahead, the box ahead to the right.
struct StationWindowWorlds : test::StationWorlds {
    explicit StationWindowWorlds(std::shared_ptr<Content> content = test::StationContent())
        : test::StationWorlds(false, std::move(content)) {
        World& client = *clients[0];
        UiSystem::Install(client).SetScreenSize({1280, 1024});
        item_windows::Build(client, nullptr);
        station_windows::Build(client, nullptr);
        input = std::make_shared<ScriptedInput>();
        Input::Of(client).SetBackend(input);
        local = OnClient<Player>(*player);
        look = local->GetComponent<test::TestLook>();
        Step(3);
    }

    void LookAt(Vec3 direction) {
        look->direction = glm::normalize(direction);
        Step(2);
    }

    Vec2 Centre(const std::string& kind, int index) {
        for (UIDragAndDropable* d : clients[0]->FindObjectsOfType<UIDragAndDropable>())
            if (d->gameObject().tag() == kind && d->gameObject().name() == std::to_string(index) &&
                d->gameObject().activeInHierarchy())
                return d->GetComponent<UiRect>()->rect().center();
        ADD_FAILURE() << kind << " " << index << " is not on screen";
        return {0, 0};
    }
    UiEventSystem& events() { return UiSystem::Find(*clients[0])->events(); }

    /// Presses at `from`, moves to `to` in a few steps and lets go, then lets the command
    /// travel and the replies come back.
    void Drag(Vec2 from, Vec2 to) {
        test::DragOverFrames(events(), from, to, [this](int frames) { Step(frames); });
    }
    void Click(Vec2 at) {
        events().PointerMove(at);
        events().PointerDown(PointerButton::Left);
        events().PointerUp(PointerButton::Left);
    }
    /// A frame of the client alone: nothing it sends is answered meanwhile.
    void ClientFrame(float dt = 0.02f) {
        clock->Advance(dt);
        Input::Of(*clients[0]).BeginFrame(dt);
        clients[0]->Tick(dt);
    }

    template <class T>
    T& Window() {
        return *clients[0]->FindObjectOfType<T>();
    }

    std::shared_ptr<ScriptedInput> input;
    Player* local = nullptr;
    test::TestLook* look = nullptr;
};

const Vec3 kAtFurnace{0, 0, 1};
const Vec3 kAtBox{1, 0, 2};
const Vec3 kAway{0, 0, -1};
// Open ground: no window covers it.
constexpr Vec2 kNoWindow{1150, 100};

std::shared_ptr<Content> CraftingContent() {
    return test::StationContent({Crafting("Plank", "Plank", {{"Wood", 3}}),
                                 Crafting("Gamble", "Plank", {{"Stone", 1}}, 0.5f),
                                 Crafting("Never", "Ingot", {{"Ore", 1}}, 0),
                                 Baking("Smelt", "Ingot", "Ore", "Coal", 5)});
}

TEST(StationWindows, CraftingShowsTheMatchedRecipeAndTheButtonThroughEachCraft) {
    StationWindowWorlds w(CraftingContent());
    w.bag->slots.Set(0, w.Stack("Wood", 7));
    w.bag->slots.Set(1, w.Stack("Stone", 2));
    w.bag->slots.Set(2, w.Stack("Ore", 1));
    w.Step(3);
    UICrafting& window = w.Window<UICrafting>();
    auto* crafting = w.local->GetComponent<PlayerCrafting>();
    Button& button = *window.craftButton;
    auto shows = [&](const std::string& recipe, const std::string& label, bool pressable,
                     const std::string& outcome) {
        EXPECT_EQ(window.recipeText->text, recipe);
        EXPECT_EQ(window.craftButtonText->text, label);
        EXPECT_EQ(button.interactable, pressable) << recipe;
        EXPECT_EQ(window.resultText->text, outcome) << recipe;
    };
    shows("", "Craft", false, "");
    EXPECT_EQ(window.resultSlotImage->color.a, 0);

    // Each stack dragged in shows the recipe it matches, with its chance and label.
    const struct {
        int bagSlot;
        std::string recipe, label;
    } cases[] = {
        {0, "Plank - 100% chance", "Craft"},
        {1, "Plank - 50% chance", "Try Craft"},
        {2, "Ingot - 0% chance", "Try Craft"},
    };
    for (const auto& c : cases) {
        w.Drag(w.Centre("InventorySlot", c.bagSlot), w.Centre("CraftingIngredientSlot", 0));
        EXPECT_EQ(crafting->indices[0], c.bagSlot);
        shows(c.recipe, c.label, true, "");
        EXPECT_EQ(window.resultSlotImage->sprite, c.recipe.substr(0, c.recipe.find(' ')) == "Plank"
                                                      ? "icons/Plank.png"
                                                      : "icons/Ingot.png");
        EXPECT_EQ(window.resultSlotImage->color, (Vec4{1, 1, 1, 1}));
    }
    // A second stack next to the ore matches nothing.
    w.Drag(w.Centre("InventorySlot", 0), w.Centre("CraftingIngredientSlot", 3));
    shows("", "Craft", false, "");
    w.Drag(w.Centre("CraftingIngredientSlot", 3), kNoWindow);  // out of every window: cleared
    EXPECT_EQ(crafting->indices[3], -1);

    // The ore never comes out: the button stays disabled until the answer, which says so.
    w.Click(button.GetComponent<UiRect>()->rect().center());
    w.ClientFrame();
    w.ClientFrame();
    EXPECT_EQ(crafting->craftingState, CraftingState::InProgress);
    EXPECT_FALSE(button.interactable) << "disabled while the craft is in progress";
    EXPECT_EQ(window.resultText->text, "");
    w.Step(4);
    EXPECT_EQ(window.resultText->text, "Failed :(");
    EXPECT_EQ(window.resultText->color, window.failedColor);
    EXPECT_EQ(w.bag->slots[2].amount, 0) << "a failed craft uses the ingredients";
    // Its stack gone, the ingredient slot has emptied itself.
    EXPECT_EQ(crafting->indices[0], -1);
    EXPECT_EQ(w.Window<UICrafting>().ingredientContent->transform().childCount(), 6u);

    // Wood: a sure craft.
    w.Drag(w.Centre("InventorySlot", 0), w.Centre("CraftingIngredientSlot", 5));
    shows("Plank - 100% chance", "Craft", true, "");
    w.Click(button.GetComponent<UiRect>()->rect().center());
    w.Step(5);
    EXPECT_EQ(window.resultText->text, "Success!");
    EXPECT_EQ(window.resultText->color, window.successColor);
    EXPECT_EQ(w.bag->slots[0].amount, 4);
    EXPECT_EQ(w.bag->slots[2], w.Stack("Plank", 1));

    // A full bag cannot take the result: the recipe shows, the button does not press.
    for (std::size_t i = 3; i < w.bag->slots.size(); ++i)
        w.bag->slots.Set(i, w.Stack("Axe", 1));
    w.bag->slots.Set(2, w.Stack("Plank", 20));
    w.Step(3);
    shows("Plank - 100% chance", "Craft", false, "Success!");
}

TEST(StationWindows, TheFurnaceWindowShowsTheFurnaceInReachAndItsBake) {
    StationWindowWorlds w;
    w.bag->slots.Set(0, w.Stack("Ore", 3));
    w.bag->slots.Set(1, w.Stack("Coal", 2));
    UIFurnace& window = w.Window<UIFurnace>();
    w.LookAt(kAway);
    EXPECT_FALSE(window.panel->activeSelf());
    w.LookAt(kAtFurnace);
    ASSERT_TRUE(window.panel->activeSelf());

    w.Drag(w.Centre("InventorySlot", 0), w.Centre("FurnaceIngredientSlot", 0));
    EXPECT_EQ(window.progressSlider->value(), 0) << "no fuel, no bake";
    w.Drag(w.Centre("InventorySlot", 1), w.Centre("FurnaceFuelSlot", 0));
    EXPECT_EQ(w.furnace->fuelSlot.get(), w.Stack("Coal", 2));
    EXPECT_EQ(window.fuelSlot->amountText->text, "2");
    EXPECT_EQ(window.ingredientSlot->image->sprite, "icons/Ore.png");
    // The bar runs over the bake's five seconds, and starts again for the next one.
    const float start = window.progressSlider->value();
    w.Advance(2.5);
    const float middle = window.progressSlider->value();
    EXPECT_LT(start, 0.1f);
    EXPECT_NEAR(middle, 0.5f, 0.1f);
    w.Advance(2.7);
    EXPECT_EQ(window.resultSlot->image->sprite, "icons/Ingot.png");
    EXPECT_LT(window.progressSlider->value(), middle);
    EXPECT_EQ(window.ingredientSlot->amountText->text, "2");
    EXPECT_FALSE(window.resultSlot->amountOverlay->activeSelf()) << "one ingot: no amount";
    w.Advance(5.5);
    EXPECT_EQ(window.resultSlot->amountText->text, "2");
    EXPECT_FALSE(window.fuelSlot->dragAndDropable->dragable) << "the fuel is burnt";
    EXPECT_EQ(window.fuelSlot->image->color.a, 0);
    w.Advance(0.5);
    EXPECT_EQ(window.progressSlider->value(), 0) << "idle without fuel";

    // The result back into the bag.
    w.Drag(w.Centre("FurnaceResultSlot", 0), w.Centre("InventorySlot", 4));
    EXPECT_EQ(w.bag->slots[4], w.Stack("Ingot", 2));

    // Walking out of reach closes it, even while the pointer rests on it and the target stays.
    w.events().PointerMove(w.Centre("FurnaceIngredientSlot", 0));
    w.Step(1);
    w.local->transform().SetPosition({0, 0, -3});
    w.Step(2);
    EXPECT_FALSE(window.panel->activeSelf());
    w.local->transform().SetPosition({0, 0, 0});
    w.Step(2);
    EXPECT_TRUE(window.panel->activeSelf());
    // And so does dying.
    w.Kill();
    w.Step(3);
    EXPECT_FALSE(window.panel->activeSelf());
    EXPECT_FALSE(w.Window<UICrafting>().panel->activeSelf());
}

TEST(StationWindows, TheStorageWindowShowsEverySlotAndKeepsWhatWasDroppedIn) {
    StationWindowWorlds w;
    w.bag->slots.Set(0, w.Stack("Wood", 12));
    UIStorage& window = w.Window<UIStorage>();
    w.LookAt(kAtBox);
    ASSERT_TRUE(window.panel->activeSelf());
    EXPECT_EQ(w.OnClient<Storage>(*w.storage)->slots.size(), 22u);
    EXPECT_EQ(window.content->transform().childCount(), 22u);
    EXPECT_FALSE(w.Window<UIFurnace>().panel->activeSelf()) << "one station at a time";

    w.Drag(w.Centre("InventorySlot", 0), w.Centre("StorageSlot", 21));
    EXPECT_EQ(w.storage->slots[21], w.Stack("Wood", 12));
    w.events().PointerMove(kNoWindow);  // the look holds its target while over a window
    w.LookAt(kAway);
    EXPECT_FALSE(window.panel->activeSelf());
    w.LookAt(kAtBox);
    ASSERT_TRUE(window.panel->activeSelf());
    auto* slot =
        window.content->transform().GetChild(21).gameObject().GetComponent<UIStorageSlot>();
    EXPECT_EQ(slot->image->sprite, "icons/Wood.png");
    EXPECT_EQ(slot->amountText->text, "12");
    EXPECT_TRUE(slot->dragAndDropable->dragable);

    // The icons of worn tools: white without wear, magenta below a tenth, red when broken.
    const struct {
        std::string item;
        int durability;
        Vec4 colour;
    } tints[] = {
        {"Wood", 0, {1, 1, 1, 1}},
        {"Axe", 50, {1, 1, 1, 1}},
        {"Axe", 5, window.colors.lowDurabilityColor},
        {"Axe", 0, window.colors.brokenDurabilityColor},
    };
    for (const auto& t : tints) {
        ItemSlot stack = w.Stack(t.item, 1);
        stack.item.durability = t.durability;
        w.storage->slots.Set(3, stack);
        w.Step(3);
        auto* view =
            window.content->transform().GetChild(3).gameObject().GetComponent<UIStorageSlot>();
        EXPECT_EQ(view->image->color, t.colour) << t.item << " " << t.durability;
    }
}

TEST(StationWindows, TheRotationHintShowsWhileAStructureItemIsSelected) {
    test::ConstructionWorlds w;
    World& client = *w.clients[0];
    UiSystem::Install(client).SetScreenSize({1280, 1024});
    station_windows::Build(client, nullptr);
    w.Step(3);
    auto& hint = *client.FindObjectOfType<UIConstructionHotkeys>();
    EXPECT_FALSE(hint.panel->activeSelf()) << "the hands are no structure";
    w.HoldWallKits(2);
    w.Step(2);
    ASSERT_TRUE(hint.panel->activeSelf());
    EXPECT_EQ(hint.rotationText->text, "R - Rotate");
    w.builder->hotbar()->selection = 1;  // an empty slot: the hands again
    w.Step(3);
    EXPECT_FALSE(hint.panel->activeSelf());
}

}  // namespace
}  // namespace survival
