/*
 * Mirrors the local player's crafting state into the window on each update and writes back in one
 * place: indices to bag stacks that no longer exist are reset. The order matters: the ingredient
 * slots are cleaned first, then the matching recipe is looked up, and the result icon, tooltip,
 * texts and button all follow from that one lookup. The button only calls Craft on the player's
 * component; the outcome comes back through its crafting state in a later update.
 */
#include "game/ui/ui_crafting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/tooltip_trigger.h"
#include "game/common/extensions.h"
#include "game/items/item_definitions.h"
#include "game/player/player.h"
#include "game/player/player_inventory.h"
#include "game/stations/player_crafting.h"
#include "game/survival/energies.h"
#include "game/ui/ui_station_slots.h"

namespace survival {

namespace {

// Ingredient slots are drawn in plain white: they only point at bag stacks.
const DurabilityColors kPlain{{1, 1, 1, 1}, {1, 1, 1, 1}, 0};

// Clamps before rounding to a whole percentage: 0.756 gives "76% chance" and 1.5 gives "100%
// chance".
std::string Chance(float probability) {
    return std::to_string(std::lround(std::clamp(probability, 0.0f, 1.0f) * 100)) + "% chance";
}

}  // namespace

void UICrafting::Update() {
    Player* player = Player::localPlayer(world());
    auto* crafting = player ? player->GetComponent<PlayerCrafting>() : nullptr;
    PlayerInventory* bag = player ? player->inventory() : nullptr;
    // Returns before touching the panel, so without a player the window keeps its last state.
    if (!crafting || !bag) return;
    const Health* health = player->health();
    // A player without a health component counts as dead here.
    if (GameObject* p = panel.Get()) p->SetActive(health && health->current() > 0);

    const int count = static_cast<int>(crafting->indices.size());
    if (GameObject* content = ingredientContent.Get(); content && ingredientSlotTemplate) {
        UIUtils::BalanceTemplates(ingredientSlotTemplate, count, content->transform());
        // The smaller of the two counts, so that GetChild is not asked for a child that does not
        // exist, nor `indices` for an entry past its end.
        const int shown = std::min(count, static_cast<int>(content->transform().childCount()));
        for (int i = 0; i < shown; ++i) {
            auto* view = content->transform()
                             .GetChild(static_cast<std::size_t>(i))
                             .gameObject()
                             .GetComponent<UICraftingIngredientSlot>();
            // A reference, so the reset below changes the crafting component itself.
            int32_t& index = crafting->indices[static_cast<std::size_t>(i)];
            // The tests run from left to right: the index is known to lie inside the bag before
            // its slot is read. A stack with amount 0 counts as gone.
            const bool occupied = index >= 0 &&
                                  static_cast<std::size_t>(index) < bag->slots.size() &&
                                  bag->slots[static_cast<std::size_t>(index)].amount > 0;
            // From here on the index may be -1, so the view gets an empty ItemSlot instead of a
            // bag lookup.
            if (!occupied) index = -1;
            if (view)
                view->Show(*player,
                           occupied ? bag->slots[static_cast<std::size_t>(index)] : ItemSlot{}, i,
                           kPlain);
        }
    }

    const CraftingRecipe* recipe = crafting->MatchingRecipe();
    const ScriptableItem* result = recipe ? recipe->result() : nullptr;
    if (Image* image = resultSlotImage.Get()) {
        image->sprite = result ? result->image : std::string();
        // Alpha 0 hides the image when there is no result; with an empty sprite alone it could
        // still be drawn as a white square.
        image->color = {1, 1, 1, result ? 1.0f : 0.0f};
    }
    if (TooltipTrigger* tip = resultSlotToolTip.Get()) {
        tip->SetEnabled(result != nullptr);
        // The tooltip text is built only while it is on screen, which spares the work on all other
        // updates.
        if (result && tip->IsVisible())
            tip->text = ItemSlot(Item(*result), 1).ToolTip(ItemDefinitionsOf(world()));
    }
    if (Text* line = recipeText.Get())
        line->text = result ? result->name() + " - " + Chance(recipe->probability) : "";

    if (Text* line = resultText.Get()) {
        const CraftingState state = crafting->craftingState;
        line->text = state == CraftingState::Success  ? "Success!"
                     : state == CraftingState::Failed ? "Failed :("
                                                      : "";
        // Only a failure takes the failed colour; in the states with an empty text the colour does
        // not show.
        line->color = state == CraftingState::Failed ? failedColor : successColor;
    }
    if (Text* label = craftButtonText.Get())
        label->text = recipe && recipe->probability < 1 ? "Try Craft" : "Craft";
    if (Button* button = craftButton.Get()) {
        // Needs a matching recipe, no craft in progress and room in the bag for one more of the
        // result.
        button->interactable = result && crafting->craftingState != CraftingState::InProgress &&
                               bag->CanAdd(Item(*result), 1);
        Extensions::SetListener(button->onClick, [this] {
            // The player is looked up on click and not captured, since it may have been replaced
            // since the update.
            Player* p = Player::localPlayer(world());
            if (auto* c = p ? p->GetComponent<PlayerCrafting>() : nullptr) c->Craft();
        });
    }
}

}  // namespace survival
