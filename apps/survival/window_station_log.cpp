/*
 * Turns the crafting, furnace and storage windows into one line of text each, and logs a line when
 * it changes. The text is read from the interface elements themselves, so it reflects what is
 * displayed, not the game state behind it. DescribeStationWindows builds the three lines, and
 * LogStationWindowChanges compares them with the copy its caller keeps between calls.
 */
#include "apps/survival/window_station_log.h"

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ui/ui_crafting.h"
#include "game/ui/ui_furnace.h"
#include "game/ui/ui_station_slots.h"
#include "game/ui/ui_storage.h"

namespace survival {

namespace {

/// "NAME xAMOUNT" as the icon (named after its item) and the amount overlay show it.
std::string Shown(const Image* icon, const GameObject* amountOverlay, const Text* amountText) {
    // A fully transparent icon counts as empty, even if a sprite is still set on it.
    if (!icon || icon->sprite.empty() || icon->color.a <= 0) return "empty";
    // The stem drops the folder and the extension, so "icons/Wood.png" reads "Wood". An amount is
    // taken from the overlay only while that is active; otherwise the item counts as 1.
    const std::string name = std::filesystem::path(icon->sprite).stem().string();
    const bool counted = amountOverlay && amountOverlay->activeSelf() && amountText;
    return name + " x" + (counted ? amountText->text : "1");
}

std::string Shown(const UIItemSlot& slot) {
    return Shown(slot.image.Get(), slot.amountOverlay.Get(), slot.amountText.Get());
}

// Tests the whole hierarchy, so a panel under a hidden parent counts as closed, as does a
// reference that leads nowhere.
bool Open(const Ref<GameObject>& panel) {
    const GameObject* p = panel.Get();
    return p && p->activeInHierarchy();
}

std::string Crafting(World& world) {
    const UICrafting* window = world.FindObjectOfType<UICrafting>();
    if (!window || !Open(window->panel)) return "closed";
    std::string line;
    if (const GameObject* content = window->ingredientContent.Get())
        for (const Transform* child : content->transform().children())
            if (const auto* slot = child->gameObject().GetComponent<UICraftingIngredientSlot>();
                slot && !child->gameObject().isBeingDestroyed()) {
                // Elements already marked for destruction are passed over above, so slots from a
                // previous recipe are not listed beside the new ones.
                const std::string shown = Shown(*slot);
                if (shown != "empty") line += child->gameObject().name() + "=" + shown + " ";
            }
    if (line.empty()) line = "no ingredients ";
    const Text* recipe = window->recipeText.Get();
    line += "| " + (recipe && !recipe->text.empty() ? recipe->text : "no recipe") + " | ";
    const Button* button = window->craftButton.Get();
    const Text* label = window->craftButtonText.Get();
    const std::string caption = label ? label->text : "?";
    // A missing button reads like one that cannot be pressed. With the caption "Try Craft" the
    // result is "[Try Craft]" when it can be pressed and "(Try Craft)" when it cannot.
    line += button && button->interactable ? "[" + caption + "]" : "(" + caption + ")";
    const Text* outcome = window->resultText.Get();
    return line + " | " + (outcome && !outcome->text.empty() ? outcome->text : "-");
}

std::string Furnace(World& world) {
    const UIFurnace* window = world.FindObjectOfType<UIFurnace>();
    if (!window || !Open(window->panel)) return "closed";
    // "?" marks a slot element that is missing, as distinct from "empty" for one that holds
    // nothing.
    auto slot = [](const Ref<UIFurnaceSlot>& view) {
        const UIFurnaceSlot* s = view.Get();
        return s ? Shown(*s) : "?";
    };
    const Slider* progress = window->progressSlider.Get();
    // Tenths, so that a bake logs a handful of lines rather than one a frame.
    const float tenths = progress ? std::floor(progress->value() * 10) / 10 : 0;
    char bar[16];
    std::snprintf(bar, sizeof bar, "%.1f", tenths);
    return "ingredient=" + slot(window->ingredientSlot) + " fuel=" + slot(window->fuelSlot) +
           " result=" + slot(window->resultSlot) + " progress " + bar;
}

std::string Storage(World& world) {
    const UIStorage* window = world.FindObjectOfType<UIStorage>();
    if (!window || !Open(window->panel)) return "closed";
    std::string line;
    int slots = 0;
    if (const GameObject* content = window->content.Get())
        for (const Transform* child : content->transform().children())
            if (const auto* slot = child->gameObject().GetComponent<UIStorageSlot>();
                slot && !child->gameObject().isBeingDestroyed()) {
                // Counted before the contents are looked at, so the total includes empty slots
                // although only filled ones are listed.
                ++slots;
                const std::string shown = Shown(*slot);
                if (shown != "empty")
                    line += (line.empty() ? "" : " ") + child->gameObject().name() + "=" + shown;
            }
    return std::to_string(slots) + " slots: " + (line.empty() ? "empty" : line);
}

}  // namespace

StationWindowLines DescribeStationWindows(World& world) {
    // The order must match the fields of StationWindowLines. All three are strings, so a swap
    // would still compile and log under the wrong labels.
    return {Crafting(world), Furnace(world), Storage(world)};
}

// The first call with a default-constructed `last` logs all three lines, because even a hidden
// window gives "closed" and not an empty string.
void LogStationWindowChanges(World& world, const std::string& prefix, StationWindowLines& last) {
    const StationWindowLines now = DescribeStationWindows(world);
    if (now.crafting != last.crafting) log::Info(prefix + "crafting: " + now.crafting);
    if (now.furnace != last.furnace) log::Info(prefix + "furnace window: " + now.furnace);
    if (now.storage != last.storage) log::Info(prefix + "storage window: " + now.storage);
    last = now;
}

}  // namespace survival
