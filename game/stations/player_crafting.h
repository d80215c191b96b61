#pragma once
// Crafting from the player's bag: the client places up to six bag stacks in the ingredient
// slots (the slots only refer to bag indices) and asks the server to craft the recipe they
// match; the server checks everything again, takes exactly the stacks it matched and, with
// the recipe's probability, adds one result item.
//
// Wire: CmdCraft(recipeName: text, indices: int32 array); TargetCraftingSuccess() and
// TargetCraftingFailed() without arguments. No replicated fields.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/common/network_component_non_alloc.h"
#include "game/stations/crafting_recipe.h"

namespace survival {

class Health;
class PlayerInventory;

/// Client side only.
enum class CraftingState : uint8_t { None = 0, InProgress = 1, Success = 2, Failed = 3 };

/// The server's one random generator for crafting, seeded once when the world first asks.
struct CraftingRandom {
    std::mt19937 generator{std::random_device{}()};
};

class PlayerCrafting : public NetworkComponentNonAlloc {
  public:
    PlayerCrafting();

    /// Client: the bag index each ingredient slot refers to, -1 for an empty slot.
    std::vector<int32_t> indices = std::vector<int32_t>(CraftingRecipe::recipeSize, -1);
    /// Client: where the last craft stands.
    CraftingState craftingState = CraftingState::None;

    Health* health() const;
    PlayerInventory* inventory() const;

    /// Command: crafts `recipeName` from the bag stacks at `indices`. Every refusal is
    /// answered with TargetCraftingFailed, so the client never waits for nothing.
    void CmdCraft(std::string recipeName, std::vector<int32_t> indices);
    void TargetCraftingSuccess();
    void TargetCraftingFailed();

    // --- client: the ingredient slots (ignored while a craft is in progress) ---
    void OnDragAndDrop_InventorySlot_CraftingIngredientSlot(std::array<int32_t, 2> slotIndices);
    void OnDragAndDrop_CraftingIngredientSlot_CraftingIngredientSlot(
        std::array<int32_t, 2> slotIndices);
    void OnDragAndClear_CraftingIngredientSlot(int32_t slotIndex);

    /// Client: the bag indices of the ingredient slots that address occupied bag slots, in
    /// ingredient-slot order.
    std::vector<int32_t> OccupiedIndices() const;
    /// Client: the recipe the ingredient slots match now, or nullptr.
    const CraftingRecipe* MatchingRecipe() const;
    /// Client, what the craft button does: sends CmdCraft for the matching recipe and goes
    /// InProgress; false (nothing sent) when no recipe matches or a craft is in progress.
    bool Craft();

  private:
    /// The server's checks and the craft itself; false for a refusal (nothing changed).
    bool TryCraft(const std::string& recipeName, const std::vector<int32_t>& indices);
    bool Editable() const { return craftingState != CraftingState::InProgress; }
};

}  // namespace survival
