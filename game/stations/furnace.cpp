/*
 * Runs a furnace's bake on the server, driven by Update: a change in the ingredient or fuel slot
 * leads to a recipe lookup and StartBaking, the replicated times then run down, and FinishBaking
 * exchanges the items. currentBake marks a bake that still has to be finished, while IsBaking
 * looks at the clock alone, so starting and cancelling have to change both. Progress needs nothing
 * but the two replicated times.
 */
#include "game/stations/furnace.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "engine/net/stable_hash.h"
#include "game/items/item_definitions.h"
#include "game/persistence/database.h"
#include "game/stations/recipe_registries.h"
#include "game/stations/station_opened.h"
#include "game/stations/station_persistence.h"

namespace survival {

void Furnace::OnStartServer() {
    auto& furnaces = world().Registry<FurnaceRegistry>().furnaces;
    const std::string& key = name();
    // An entry whose Ref is empty no longer blocks the name and is overwritten below. A refused
    // furnace returns before loading, so its loaded_ stays false.
    if (auto it = furnaces.find(key); it != furnaces.end() && it->second) {
        log::Warning("A Furnace with name " + key +
                     " already exists. Use a different name for each Furnace, otherwise it "
                     "won't be saved to the Database.");
        return;
    }
    furnaces[key] = this;
    if (Database* database = Database::singleton(world()))
        (void)LoadFurnace(*database, *this);
    else
        loaded_ = true;
}

void Furnace::OnDestroy() {
    auto& furnaces = world().Registry<FurnaceRegistry>().furnaces;
    auto it = furnaces.find(name());
    // A furnace refused for a duplicate name must not remove the entry of the one that holds it,
    // hence the identity test.
    if (it != furnaces.end() && (it->second.Get() == this || !it->second)) furnaces.erase(it);
}

void Furnace::OnInteractClient(Player&) {
    world().Registry<StationOpened>().onOpened.Invoke(gameObject());
}

bool Furnace::IsBaking() const {
    return NetworkTimeOf(world()) < bakeTimeEnd.get();
}

float Furnace::Progress(double now) const {
    const double span = bakeTimeEnd.get() - bakeTimeStart.get();
    // Start 100, end 105 and now 102 give 2 / 5 = 0.4. The span test also prevents a division by
    // zero.
    if (now >= bakeTimeEnd.get() || span <= 0) return 0;
    return static_cast<float>(std::clamp((now - bakeTimeStart.get()) / span, 0.0, 1.0));
}

void Furnace::Update() {
    if (!isServer()) return;
    if (IsBaking()) return;
    // The time has run out but the recipe is still set, so the bake is completed here and the next
    // one is looked for in a later Update.
    if (currentBake) {
        FinishBaking();
        return;
    }
    const ItemSlot ingredient = ingredientSlot.get();
    const ItemSlot fuel = fuelSlot.get();
    if (ingredient.amount > 0 && fuel.amount > 0 &&
        (ingredient != lastIngredientSlot || fuel != lastFuelSlot))
        if (const FurnaceRecipe* recipe = RecipesOf(world()).FindFurnaceFor(ingredient, fuel))
            StartBaking(*recipe);
    // FinishBaking lowers the amounts, so the following Update sees a change here and can start
    // the next bake.
    lastIngredientSlot = ingredient;
    lastFuelSlot = fuel;
}

bool Furnace::StartBaking(const FurnaceRecipe& recipe) {
    if (!RequireServer("StartBaking") || !recipe.result()) return false;
    const ItemSlot result = resultSlot.get();
    if (result.amount > 0) {
        const ItemDefinitions& items = ItemDefinitionsOf(world());
        if (result.item.hash != GetStableHashCode(recipe.result()->name()) ||
            result.amount >= result.item.maxStack(items))
            return false;
    }
    currentBake = &recipe;
    const double now = NetworkTimeOf(world());
    bakeTimeStart = now;
    bakeTimeEnd = now + recipe.bakingTime;
    return true;
}

void Furnace::FinishBaking() {
    if (!RequireServer("FinishBaking") || !currentBake) return;
    const FurnaceRecipe& recipe = *currentBake;
    currentBake = nullptr;
    ItemSlot ingredient = ingredientSlot.get();
    ItemSlot fuel = fuelSlot.get();
    ItemSlot result = resultSlot.get();
    ingredient.DecreaseAmount(1);
    fuel.DecreaseAmount(1);
    if (result.amount > 0 && result.item.hash == GetStableHashCode(recipe.result()->name())) {
        // Never above maxStack: IncreaseAmount would cut a stack above it.
        if (result.amount < result.item.maxStack(ItemDefinitionsOf(world())))
            result.IncreaseAmount(1, ItemDefinitionsOf(world()));
    } else {
        result = ItemSlot(Item(*recipe.result()), 1);
    }
    ingredientSlot = ingredient;
    fuelSlot = fuel;
    resultSlot = result;
}

void Furnace::CancelBaking() {
    if (!RequireServer("CancelBaking")) return;
    // Both steps are needed: a recipe left set would be finished by a later Update, and an end
    // time in the future would keep IsBaking true.
    currentBake = nullptr;
    bakeTimeEnd = NetworkTimeOf(world());
}

}  // namespace survival
