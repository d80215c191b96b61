/*
 * Carries a craft from the client's ingredient slots to the server and back. Craft finds the
 * matching recipe, locks the slots by going InProgress and sends CmdCraft; TryCraft validates the
 * request, takes the ingredients and draws the outcome, and one of the two owner calls ends the
 * wait. The slots hold bag indices rather than items, so dragging moves nothing in the bag, and
 * each index has to be checked again when it is used.
 */
#include "game/stations/player_crafting.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/player/player_inventory.h"
#include "game/stations/recipe_registries.h"
#include "game/survival/energies.h"

namespace survival {

PlayerCrafting::PlayerCrafting() {
    RegisterCommand<&PlayerCrafting::CmdCraft>("CmdCraft");
    RegisterOwnerCall<&PlayerCrafting::TargetCraftingSuccess>("TargetCraftingSuccess");
    RegisterOwnerCall<&PlayerCrafting::TargetCraftingFailed>("TargetCraftingFailed");
}

Health* PlayerCrafting::health() const {
    return GetComponent<Health>();
}
PlayerInventory* PlayerCrafting::inventory() const {
    return GetComponent<PlayerInventory>();
}

// `indices` is the list sent by the client and hides the member of the same name.
void PlayerCrafting::CmdCraft(std::string recipeName, std::vector<int32_t> indices) {
    if (TryCraft(recipeName, indices)) return;
    CallOwner<&PlayerCrafting::TargetCraftingFailed>();
}

bool PlayerCrafting::TryCraft(const std::string& recipeName, const std::vector<int32_t>& chosen) {
    const Health* life = health();
    PlayerInventory* bag = inventory();
    if (!life || !bag || life->current() <= 0) return false;
    if (chosen.empty() || chosen.size() > static_cast<std::size_t>(CraftingRecipe::recipeSize))
        return false;
    // These are copies, so each refusal up to the write-back leaves the bag as it was.
    std::vector<ItemSlot> stacks;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const int32_t index = chosen[i];
        if (index < 0 || static_cast<std::size_t>(index) >= bag->slots.size()) return false;
        if (bag->slots[static_cast<std::size_t>(index)].amount <= 0) return false;
        // Searches the entries before `i`. Without this, indices {3, 3} over a stack of 5 would be
        // copied twice and count as 10 items.
        if (std::find(chosen.begin(), chosen.begin() + static_cast<long>(i), index) !=
            chosen.begin() + static_cast<long>(i))
            return false;
        stacks.push_back(bag->slots[static_cast<std::size_t>(index)]);
    }
    const CraftingRecipe* recipe = RecipesOf(world()).FindCrafting(recipeName);
    if (!recipe || !recipe->result()) return false;
    const std::vector<std::size_t> matched = recipe->MatchStacks(stacks);
    if (matched.empty()) return false;
    const Item result(*recipe->result());
    // Room is tested while the ingredients are still in the bag, so a slot they are about to free
    // does not count.
    if (!bag->CanAdd(result, 1)) return false;

    // The stacks the rule matched are the ones taken, worn or loaded as they are: taking
    // fresh copies instead would find nothing to take for a worn ingredient.
    std::size_t used = 0;
    for (const ScriptableItemAndAmount& ingredient : recipe->ingredients) {
        if (!CraftingRecipe::IsSet(ingredient)) continue;
        // `matched` is read as one position in `stacks` per set ingredient, in ingredient order,
        // so unset ingredients must not advance `used`. With chosen {7, 2} and matched {1, 0}, the
        // first ingredient is taken from bag slot 2 and the second from slot 7.
        ItemSlot& stack = stacks[matched[used++]];
        if (stack.DecreaseAmount(ingredient.amount) != ingredient.amount) return false;
    }
    for (std::size_t position : matched)
        bag->slots.Set(static_cast<std::size_t>(chosen[position]), stacks[position]);

    auto& random = world().Registry<CraftingRandom>().generator;
    const float r = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    // The ingredients are already gone, so a failed draw still costs them. A probability of 0.25
    // succeeds for draws below 0.25, and 0 never succeeds.
    if (r < recipe->probability) {
        bag->Add(result, 1);
        CallOwner<&PlayerCrafting::TargetCraftingSuccess>();
    } else {
        CallOwner<&PlayerCrafting::TargetCraftingFailed>();
    }
    // True even when the draw failed: the owner has been told, and false would make CmdCraft send
    // a second failure.
    return true;
}

void PlayerCrafting::TargetCraftingSuccess() {
    craftingState = CraftingState::Success;
}

void PlayerCrafting::TargetCraftingFailed() {
    craftingState = CraftingState::Failed;
}

void PlayerCrafting::OnDragAndDrop_InventorySlot_CraftingIngredientSlot(
    std::array<int32_t, 2> slotIndices) {
    const auto [from, to] = slotIndices;
    if (!Editable() || to < 0 || to >= static_cast<int32_t>(indices.size())) return;
    // One bag slot may be referred to once, as the server refuses repeated indices.
    if (std::find(indices.begin(), indices.end(), from) != indices.end()) return;
    indices[static_cast<std::size_t>(to)] = from;
    craftingState = CraftingState::None;
}

void PlayerCrafting::OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot(
    std::array<int32_t, 2> slotIndices) {
    const auto [from, to] = slotIndices;
    const auto size = static_cast<int32_t>(indices.size());
    if (!Editable() || from < 0 || to < 0 || from >= size || to >= size) return;
    // Swapping with an empty slot moves the -1 across, so this also serves as a plain move.
    std::swap(indices[static_cast<std::size_t>(from)], indices[static_cast<std::size_t>(to)]);
    craftingState = CraftingState::None;
}

void PlayerCrafting::OnDragAndClear_CraftingIngredientSlot(int32_t slotIndex) {
    if (!Editable() || slotIndex < 0 || slotIndex >= static_cast<int32_t>(indices.size())) return;
    indices[static_cast<std::size_t>(slotIndex)] = -1;
    craftingState = CraftingState::None;
}

std::vector<int32_t> PlayerCrafting::OccupiedIndices() const {
    std::vector<int32_t> occupied;
    const PlayerInventory* bag = inventory();
    if (!bag) return occupied;
    // The bag can change after a slot was filled, so references that now lead to nothing are
    // skipped. MatchingRecipe indexes the bag without tests because of this filter.
    for (int32_t index : indices)
        if (index >= 0 && static_cast<std::size_t>(index) < bag->slots.size() &&
            bag->slots[static_cast<std::size_t>(index)].amount > 0)
            occupied.push_back(index);
    return occupied;
}

const CraftingRecipe* PlayerCrafting::MatchingRecipe() const {
    const PlayerInventory* bag = inventory();
    if (!bag) return nullptr;
    std::vector<ItemSlot> stacks;
    for (int32_t index : OccupiedIndices())
        stacks.push_back(bag->slots[static_cast<std::size_t>(index)]);
    return RecipesOf(world()).FindCraftingFor(stacks);
}

bool PlayerCrafting::Craft() {
    if (!Editable()) return false;
    const CraftingRecipe* recipe = MatchingRecipe();
    if (!recipe) return false;
    // Set before the call: an answer arriving during it would otherwise be overwritten, leaving
    // the slots locked.
    craftingState = CraftingState::InProgress;
    CallCommand<&PlayerCrafting::CmdCraft>(recipe->name(), OccupiedIndices());
    return true;
}

}  // namespace survival
