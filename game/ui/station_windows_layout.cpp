/*
 * Builds the object trees of the crafting, furnace and storage windows and of the construction
 * hint in code. Each builder makes the elements, adds the controlling component to the canvas and
 * fills that component's references with the elements just made. The controllers sit on the canvas
 * and not on their windows, so they can show a panel again after hiding it. Slots whose number
 * varies are left to factories stored in the controllers, while the furnace's three are made at
 * once.
 */
#include "game/ui/station_windows_layout.h"

#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "game/stations/recipe_registries.h"
#include "game/ui/item_window_parts.h"
#include "game/ui/item_windows_layout.h"
#include "game/ui/ui_construction_hotkeys.h"
#include "game/ui/ui_crafting.h"
#include "game/ui/ui_furnace.h"
#include "game/ui/ui_station_slots.h"
#include "game/ui/ui_storage.h"

namespace survival::station_windows {

using namespace item_windows;

namespace {

// The main panel's half size, and the bag and equipment windows beside it.
constexpr Vec2 kHolderHalf{180, 100};
constexpr float kGap = 12;
// The 12 added to the columns is the same side margin that the windows below add to their width
// and take off again as `width - 12` for their content.
constexpr float kEquipmentWidth = kEquipmentColumns * kSlotSpacing + 12;

/// Where the furnace and storage windows stand: left of the equipment window.
float LeftColumnX(float width) {
    // The position is that of the window's centre, hence half its own width. A window 200 wide
    // stands at -(180 + 12 + kEquipmentWidth + 12 + 100), leaving a gap of 12 on both sides of the
    // equipment window.
    return -(kHolderHalf.x + kGap + kEquipmentWidth + kGap + width / 2);
}

// Makes one slot view of type S at a fixed place, for windows that lay out their slots by hand.
// The element must come with a UiRect, which is used here unchecked.
template <class S>
S& StationSlot(World& world, GameObject& parent, const std::string& kind, Vec2 at) {
    S& view = SlotElement<S>(world, parent.transform(), kind, 1, false);
    view.template GetComponent<UiRect>()->Place(at, {kSlotSize, kSlotSize});
    return view;
}

// `name` becomes the name of the object, not its text: the caller writes the text through the
// returned reference, or a controller does so while running.
Text& Line(World& world, const std::string& name, GameObject& parent, Vec2 at, Vec2 size,
           float fontSize, TextAlign alignment) {
    GameObject& object = Child(world, name, parent);
    object.GetComponent<UiRect>()->Place(at, size);
    return Label(object, fontSize, alignment);
}

// Content coordinates start at the top left: the ingredient row lies at y 0 and the result, texts
// and button in a second row from y kSlotSpacing + 8. No text is set here, since UICrafting writes
// every one of them on update.
void BuildCrafting(World& world, GameObject& canvas, GameObject& holder, GameObject* closes) {
    const float width = CraftingRecipe::recipeSize * kSlotSpacing + 12;
    const Vec2 size{width, kTitleHeight + 2 * kSlotSpacing + 20};
    // y grows downwards, so half the panel (100), the gap (12) and half the window's own height
    // put its top edge 12 below the panel's bottom edge.
    const auto parts = Window(world, "CraftingWindow", holder,
                              {0, kHolderHalf.y + kGap + size.y / 2}, size, "Crafting", closes);
    auto& crafting = canvas.AddComponent<UICrafting>();
    crafting.panel = &parts.window;

    GameObject& ingredients = Child(world, "Ingredients", parts.content);
    ingredients.GetComponent<UiRect>()->Place({0, 0}, {width - 12, kSlotSpacing});
    crafting.ingredientContent = &ingredients;
    // The factory keeps a reference to the world and is called later by UICrafting's updates, so
    // the world must outlive the component.
    crafting.ingredientSlotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UICraftingIngredientSlot>(world, parent, "CraftingIngredientSlot",
                                                     CraftingRecipe::recipeSize, false)
            .gameObject();
    };

    // The result: an icon with its tooltip, not a slot that takes drags.
    GameObject& result = Child(world, "Result", parts.content);
    result.GetComponent<UiRect>()->Place({0, kSlotSpacing + 8}, {kSlotSize, kSlotSize});
    result.AddComponent<Image>().color = kSlotColour;
    auto& tooltip = result.AddComponent<UIShowToolTip>();
    tooltip.size = {260, 100};
    crafting.resultSlotToolTip = &tooltip;
    GameObject& icon = Child(world, "Icon", result);
    icon.GetComponent<UiRect>()->Stretch(5);
    // The icon starts with alpha 0 and so is invisible; UICrafting raises the alpha to 1 while a
    // recipe matches.
    crafting.resultSlotImage = &Overlay(icon, {1, 1, 1, 0});

    const float textX = kSlotSize + 10;
    // The text column starts 10 right of the result slot, and its width takes up what remains of
    // the content, ending at width - 12.
    crafting.recipeText = &Line(world, "Recipe", parts.content, {textX, kSlotSpacing + 8},
                                {width - 12 - textX, 22}, 15, TextAlign::Left);
    crafting.resultText = &Line(world, "Outcome", parts.content, {textX, kSlotSpacing + 34},
                                {120, 26}, 16, TextAlign::Left);

    GameObject& button = Child(world, "CraftButton", parts.content);
    // Right aligned: the button starts 130, its own width, before the content's right edge at
    // width - 12.
    button.GetComponent<UiRect>()->Place({width - 12 - 130, kSlotSpacing + 32}, {130, 30});
    button.AddComponent<Image>().color = {0.25f, 0.45f, 0.3f, 1};
    auto& craft = button.AddComponent<Button>();
    craft.disabledColor = {0.5f, 0.5f, 0.5f, 0.45f};  // plainly grey while it cannot craft
    crafting.craftButton = &craft;
    crafting.craftButtonText =
        &Line(world, "Label", button, {0, 0}, {130, 30}, 16, TextAlign::Center);
}

// The slots and the progress bar are made once here, and UIFurnace only receives references to
// them.
void BuildFurnace(World& world, GameObject& canvas, GameObject& holder, GameObject* closes) {
    const float width = 3 * kSlotSpacing + 60;
    const Vec2 size{width, kTitleHeight + 20 + kSlotSpacing + 30};
    const auto parts =
        Window(world, "FurnaceWindow", holder, {LeftColumnX(width), 0}, size, "Furnace", closes);
    auto& furnace = canvas.AddComponent<UIFurnace>();
    furnace.panel = &parts.window;
    // Each row holds a reference to one of the furnace component's fields, so assigning
    // `slot.view` in the loop sets that field even though the row itself is const.
    const struct {
        const char* kind;
        const char* caption;
        float x;
        Ref<UIFurnaceSlot>& view;
    } slots[] = {
        {"FurnaceIngredientSlot", "Ingredient", 0, furnace.ingredientSlot},
        {"FurnaceFuelSlot", "Fuel", kSlotSpacing + 8, furnace.fuelSlot},
        {"FurnaceResultSlot", "Result", width - 12 - kSlotSize, furnace.resultSlot},
    };
    // The caption starts 8 left of its slot and is 16 wider, which centres it over the slot. It is
    // 18 high and the slot begins at y 20, so the two do not overlap.
    for (const auto& slot : slots) {
        Line(world, slot.caption, parts.content, {slot.x - 8, 0}, {kSlotSize + 16, 18}, 12,
             TextAlign::Center)
            .text = slot.caption;
        slot.view = &StationSlot<UIFurnaceSlot>(world, parts.content, slot.kind, {slot.x, 20});
    }
    GameObject& bar = Child(world, "Progress", parts.content);
    bar.GetComponent<UiRect>()->Place({0, 20 + kSlotSize + 8}, {width - 12, 16});
    auto& slider = bar.AddComponent<Slider>();
    // Shows the bake; the pointer cannot move it.
    slider.interactable = false;
    // The slider stays in its disabled state for good, so that state's colour is full white and
    // not a greyed one.
    slider.disabledColor = {1, 1, 1, 1};
    slider.fillColor = {0.95f, 0.45f, 0.1f, 1};
    furnace.progressSlider = &slider;
    // Starts hidden, unlike the crafting window, which UICrafting shows or hides by the player's
    // health.
    parts.window.SetActive(false);
}

// Builds only the frame of the window: UIStorage gets the content object and a slot factory,
// because the number of slots is not fixed here.
void BuildStorage(World& world, GameObject& canvas, GameObject& holder, GameObject* closes) {
    const Vec2 size = SlotWindowSize(kStorageColumns, 5);
    // Raised a little, clear of the chat window in the bottom left corner.
    const auto parts =
        Window(world, "StorageWindow", holder, {LeftColumnX(size.x), -40}, size, "Box", closes);
    auto& storage = canvas.AddComponent<UIStorage>();
    storage.panel = &parts.window;
    storage.content = &parts.content;
    // As with the crafting factory, the captured world must outlive the component.
    storage.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return SlotElement<UIStorageSlot>(world, parent, "StorageSlot", kStorageColumns, false)
            .gameObject();
    };
    parts.window.SetActive(false);
}

/// The hint at the bottom right while a structure item is selected; outside the main panel,
/// since it matters while building with the cursor locked.
void BuildConstructionHotkeys(World& world, GameObject& canvas) {
    GameObject& hint = Child(world, "ConstructionHotkeys", canvas);
    auto& rect = *hint.GetComponent<UiRect>();
    // Both anchors and the pivot lie in the parent's bottom right corner, so the position of -12,
    // -12 is a margin of 12 to both edges at any screen size.
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};
    rect.anchoredPosition = {-12, -12};
    rect.sizeDelta = {150, 32};
    Overlay(hint, {0, 0, 0, 0.45f});
    // Added to the canvas and not to the hint: the hint is deactivated below, and this component's
    // update is what activates it.
    auto& hotkeys = canvas.AddComponent<UIConstructionHotkeys>();
    hotkeys.panel = &hint;
    hotkeys.rotationText = &Line(world, "Rotate", hint, {0, 0}, {150, 32}, 16, TextAlign::Center);
    hint.SetActive(false);
}

}  // namespace

// The canvas is created even when `mainPanel` is given, since it carries the controllers and the
// hint. Without a main panel the windows hang from the canvas, and the builders get null for
// `closes`.
void Build(World& world, GameObject* mainPanel) {
    GameObject& canvas = world.CreateObject("StationWindows");
    canvas.AddComponent<Canvas>().sortOrder = 5;
    canvas.AddComponent<UiRect>().Stretch();
    GameObject& holder = mainPanel ? *mainPanel : canvas;
    BuildCrafting(world, canvas, holder, mainPanel);
    BuildFurnace(world, canvas, holder, mainPanel);
    BuildStorage(world, canvas, holder, mainPanel);
    BuildConstructionHotkeys(world, canvas);
}

}  // namespace survival::station_windows
