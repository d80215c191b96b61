// Verbs of the stations: craft a recipe from the bag, walk up to the nearest furnace or box,
// move stacks between the bag and its slots, split within a box; and the furnace and box
// printers.
//
// A verb that sends a command waits until the client's view of the bag and the station
// changes: the server drops a refused move silently, so "nothing changed" is how a refusal
// shows on a client.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "engine/math/scalar.h"
#include "game/player/player.h"
#include "game/player/player_inventory.h"
#include "game/stations/furnace.h"
#include "game/stations/player_crafting.h"
#include "game/stations/player_furnace_usage.h"
#include "game/stations/player_storage_usage.h"
#include "game/stations/recipe_registries.h"
#include "game/stations/storage.h"

namespace survival {

namespace {

// Seconds of world time allowed for the server's answer, both for a moved stack and for a craft.
constexpr double kAnswerTimeout = 3;
// Seconds for the whole of "open", including the wait for a station to appear on the client.
constexpr double kWalkTimeout = 30;
/// How near (flat distance to its pivot) the bot walks to a station: well inside the reach
/// of its head.
constexpr float kStationReach = 1.9f;

// Stores the reason and hands back the status, so that a task can fail in a single return
// statement.
BotTask::Status Failed(BotTask& task, std::string why) {
    task.failure = std::move(why);
    return BotTask::Status::Failed;
}

/// The station the bot last walked up to, in its own world.
struct OpenedStation {
    // One reference for both kinds of station, so opening a box replaces an opened furnace.
    // Readers must test Get() for null, which stands for no usable station.
    Ref<GameObject> object;
};

// An item whose hash has no definition prints as "?" with its amount, so the slot still shows as
// taken.
std::string SlotText(const ItemDefinitions& items, const ItemSlot& slot) {
    if (slot.empty()) return "empty";
    const ScriptableItem* data = items.Find(slot.item.hash);
    return (data ? data->name() : "?") + " x" + std::to_string(slot.amount);
}

// Null when nothing was opened and also when the opened station is a box. That is how the furnace
// verbs notice that the wrong kind is open.
Furnace* OpenedFurnace(BotContext& context) {
    GameObject* object = context.world.Registry<OpenedStation>().object.Get();
    return object ? object->GetComponent<Furnace>() : nullptr;
}

// The counterpart for boxes, null likewise when the opened station is a furnace.
Storage* OpenedStorage(BotContext& context) {
    GameObject* object = context.world.Registry<OpenedStation>().object.Get();
    return object ? object->GetComponent<Storage>() : nullptr;
}

// Prints what the client currently holds for the opened furnace, without asking the server.
// Nullopt means no furnace is open.
std::optional<std::string> PrintFurnace(BotContext& context) {
    const Furnace* furnace = OpenedFurnace(context);
    if (!furnace) return std::nullopt;
    const ItemDefinitions& items = ItemDefinitionsOf(context.world);
    return "furnace " + furnace->name() +
           ": ingredient=" + SlotText(items, furnace->ingredientSlot.get()) +
           " fuel=" + SlotText(items, furnace->fuelSlot.get()) +
           " result=" + SlotText(items, furnace->resultSlot.get());
}

// Lists the filled slots only, each with its index, for example "0=... x5, 3=... x2". That index
// is the N of `box:N` in "move" and "split".
std::optional<std::string> PrintBox(BotContext& context) {
    const Storage* box = OpenedStorage(context);
    if (!box) return std::nullopt;
    const ItemDefinitions& items = box->definitions();
    std::ostringstream line;
    line << "box " << box->name() << ":";
    bool any = false;
    for (std::size_t i = 0; i < box->slots.size(); ++i)
        if (!box->slots[i].empty()) {
            line << (any ? ", " : " ") << i << "=" << SlotText(items, box->slots[i]);
            any = true;
        }
    // Without this an empty box would print a bare name, which is hard to tell from a cut line.
    if (!any) line << " empty";
    return line.str();
}

/// Every slot a station move can change, as the client sees it.
std::vector<ItemSlot> View(BotContext& context) {
    // The order is fixed as bag, furnace, box, because two views are compared position by
    // position. A part that is missing adds nothing, so a station that appears or vanishes changes
    // the length and counts as a difference too.
    std::vector<ItemSlot> view;
    if (Player* player = context.localPlayer())
        if (const PlayerInventory* bag = player->inventory())
            view.assign(bag->slots.begin(), bag->slots.end());
    if (const Furnace* furnace = OpenedFurnace(context))
        for (const ItemSlot& slot : furnace->storedSlots())
            view.push_back(slot);
    if (const Storage* box = OpenedStorage(context))
        view.insert(view.end(), box->slots.begin(), box->slots.end());
    return view;
}

/// Runs `send` once (it may refuse with a text), then waits for the view to change.
std::unique_ptr<BotTask> MoveTask(std::function<std::optional<std::string>(BotContext&)> send) {
    // What the task remembers between polls. `before` and `until` have no meaning until `sent` is
    // true.
    struct State {
        bool sent = false;
        std::vector<ItemSlot> before;
        double until = 0;
    };
    auto state = std::make_shared<State>();
    return MakeBotTask([send, state](BotContext& context, BotTask& task) {
        const double now = context.world.time().time();
        if (!state->sent) {
            // The snapshot has to come before `send`. Taken afterwards, it could already contain a
            // change the client makes at once, and the wait would then time out on a move that
            // worked.
            state->before = View(context);
            // A text means the move was not sent, so the task fails with that reason straight away
            // instead of waiting for an answer that cannot come.
            if (auto refused = send(context)) {
                task.failure = *refused;
                return BotTask::Status::Failed;
            }
            state->sent = true;
            // The time limit runs from the sending. The view is first compared on the next poll.
            state->until = now + kAnswerTimeout;
            return BotTask::Status::Running;
        }
        // Compared before the deadline is checked, so an answer that shows up on the last poll
        // still counts.
        if (View(context) != state->before) return BotTask::Status::Done;
        if (now < state->until) return BotTask::Status::Running;
        task.failure = "nothing changed";
        return BotTask::Status::Failed;
    });
}

// --- craft -------------------------------------------------------------------------------------

/// Places one bag stack per ingredient of `recipe` in the ingredient slots; false when the bag
/// lacks one.
bool PlaceIngredients(PlayerCrafting& crafting, const PlayerInventory& bag,
                      const CraftingRecipe& recipe) {
    // Empties all ingredient slots first. A leftover from an earlier craft would otherwise take
    // part in the match and could turn the result into another recipe.
    for (int32_t i = 0; i < CraftingRecipe::recipeSize; ++i)
        crafting.OnDragAndClear_CraftingIngredientSlot(i);
    // A working copy in which used stacks are set to zero, leaving the real bag alone. A recipe
    // that lists the same item twice therefore needs two separate stacks.
    std::vector<ItemSlot> stacks(bag.slots.begin(), bag.slots.end());
    // Counts placed ingredients, not recipe positions: a recipe of A, unset, B fills slots 0 and 1
    // and leaves no gap.
    int32_t target = 0;
    for (const ScriptableItemAndAmount& ingredient : recipe.ingredients) {
        if (!CraftingRecipe::IsSet(ingredient)) continue;
        // The copy keeps the bag's order, so the index found here is also the bag slot to drag
        // from.
        const int32_t found = CraftingRecipe::FindMatchingStack(stacks, ingredient);
        // Stops with the earlier ingredients still in their slots. The clearing at the top of the
        // next call removes them.
        if (found < 0) return false;
        stacks[static_cast<std::size_t>(found)].amount = 0;  // one stack per ingredient
        crafting.OnDragAndDrop_InventorySlot_CraftingIngredientSlot({found, target++});
    }
    return true;
}

// Works in two steps: the first poll places the ingredients and sends the craft, later polls watch
// the crafting state. The recipe name is captured by value because the task outlives this call.
std::unique_ptr<BotTask> CraftTask(const std::string& recipeName) {
    // Time of sending, with -1 for "not sent"; it both selects the step and measures the wait.
    auto sent = std::make_shared<double>(-1);
    return MakeBotTask([recipeName, sent](BotContext& context, BotTask& task) {
        Player* player = context.localPlayer();
        auto* crafting = player ? player->GetComponent<PlayerCrafting>() : nullptr;
        const PlayerInventory* bag = player ? player->inventory() : nullptr;
        // Checked on each poll, not just the first, so losing the player while waiting fails the
        // task instead of using a null pointer.
        if (!crafting || !bag) return Failed(task, "the player cannot craft");
        const double now = context.world.time().time();
        if (*sent < 0) {
            const CraftingRecipe* recipe = RecipesOf(context.world).FindCrafting(recipeName);
            if (!recipe) return Failed(task, "no recipe " + recipeName);
            if (!PlaceIngredients(*crafting, *bag, *recipe))
                return Failed(task, "the bag lacks the ingredients of " + recipeName);
            // The slots decide what gets crafted, not the name. If the same ingredients match a
            // different recipe first, the task stops here rather than craft the wrong item.
            if (crafting->MatchingRecipe() != recipe)
                return Failed(task, "the ingredients make another recipe first");
            crafting->Craft();
            *sent = now;
            return BotTask::Status::Running;
        }
        // Reached from the second poll on, after Craft() has been called.
        switch (crafting->craftingState) {
            case CraftingState::Success:
                context.print("crafted " + recipeName);
                return BotTask::Status::Done;
            case CraftingState::Failed:
                return Failed(task, "crafting " + recipeName + " failed");
            default:
                // Any state other than success or failure counts as still pending until the answer
                // time is over.
                if (now - *sent < kAnswerTimeout) return BotTask::Status::Running;
                return Failed(task, "no answer to crafting " + recipeName);
        }
    });
}

// --- open --------------------------------------------------------------------------------------

Vec3 Flat(Vec3 v) {
    v.y = 0;
    return v;
}

// Degrees around the vertical axis, zero along +z and growing towards +x: (0, 0, 1) gives 0, (1,
// 0, 0) gives 90. The height of the direction plays no part.
float Yaw(const Vec3& direction) {
    return std::atan2(direction.x, direction.z) * math::kRad2Deg;
}

// Sets the same two axes that OpenTask holds while walking; an axis added there needs releasing
// here as well.
void Stand(ScriptedInput& input) {
    input.HoldAxis("Horizontal2", 0);
    input.HoldAxis("Vertical", 0);
}

/// Walks up to the nearest furnace or box and faces it; it is then the opened station.
std::unique_ptr<BotTask> OpenTask(bool furnace) {
    // Deadline shared between polls; -1 means it has not been started.
    auto until = std::make_shared<double>(-1);
    return MakeBotTask([furnace, until](BotContext& context, BotTask& task) {
        Player* player = context.localPlayer();
        if (!player) return BotTask::Status::Running;
        const double now = context.world.time().time();
        // Starts with the first poll that has a player, so the time before the bot's own spawn is
        // not counted.
        if (*until < 0) *until = now + kWalkTimeout;
        const Transform& body = player->transform();
        // Chosen again on each poll, so a nearer station that appears on the way becomes the new
        // goal.
        GameObject* station = NearestStation(context.world, body.position(), furnace);
        if (!station) {
            if (now < *until) return BotTask::Status::Running;  // not spawned to us yet
            return Failed(task, std::string("no ") + (furnace ? "furnace" : "box") + " in sight");
        }
        const auto steer = SteerToStation(body, station->transform().position());
        // No steering left means the bot is both close enough and facing the station.
        if (!steer) {
            Stand(context.input);
            // This record is what "move", "split" and both printers read, so "open" has to succeed
            // before they can work. It is written on arrival, so a failed walk leaves the earlier
            // station in place.
            context.world.Registry<OpenedStation>().object = *station;
            context.print(std::string("opened ") + (furnace ? "furnace " : "box ") +
                          station->name());
            return BotTask::Status::Done;
        }
        // Comes after the arrival test, so reaching the station on the last poll succeeds. The
        // axes are released first, as the bot would otherwise keep walking after the failure.
        if (now >= *until) {
            Stand(context.input);
            return Failed(task, "could not reach " + station->name());
        }
        // Both axes are set on each poll, so a zero forward value also stops a walk begun earlier.
        context.input.HoldAxis("Horizontal2", steer->turn);
        context.input.HoldAxis("Vertical", steer->forward);
        return BotTask::Status::Running;
    });
}

// --- move and split ----------------------------------------------------------------------------

/// Where a stack is: `bag:N`, `box:N` or `furnace:ingredient|fuel|result`.
struct Place {
    // Tells which of the other two fields counts: `index` for a bag or box, `slot` for a furnace.
    enum class Kind { Bag, Box, Furnace } kind;
    int32_t index = 0;
    FurnaceSlot slot = FurnaceSlot::Ingredient;
};

// Splits at the first colon: "bag:2" becomes Bag with index 2, "furnace:fuel" becomes Furnace with
// the fuel slot. The upper end of an index is not checked here, since the size of the bag or box
// is not known at parse time.
std::optional<Place> ParsePlace(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string kind = text.substr(0, colon), rest = text.substr(colon + 1);
    // Handled before the number is parsed, because furnace slots have names and would be refused
    // as numbers.
    if (kind == "furnace") {
        if (rest == "ingredient") return Place{Place::Kind::Furnace, 0, FurnaceSlot::Ingredient};
        if (rest == "fuel") return Place{Place::Kind::Furnace, 0, FurnaceSlot::Fuel};
        if (rest == "result") return Place{Place::Kind::Furnace, 0, FurnaceSlot::Result};
        return std::nullopt;
    }
    int32_t index = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
    // The rest must be one whole number of zero or more, so "bag:", "bag:2x" and "bag:-1" are all
    // refused.
    if (error != std::errc() || end != rest.data() + rest.size() || index < 0) return std::nullopt;
    if (kind == "bag") return Place{Place::Kind::Bag, index};
    if (kind == "box") return Place{Place::Kind::Box, index};
    return std::nullopt;
}

/// Drops the stack at `from` onto `to` as the station windows do; a text when the pair is
/// not one the windows know or the station is not open.
std::optional<std::string> Drag(BotContext& context, const Place& from, const Place& to,
                                bool split) {
    // Nullopt at the end means that the request was handed on, not that the stack has moved.
    // MoveTask finds that out from the view.
    Player* player = context.localPlayer();
    if (!player) return "no player yet";
    using Kind = Place::Kind;
    // Takes each pair with a furnace on either side, so the code below deals with bag and box
    // alone. A move between box and furnace ends in the refusal text.
    if (from.kind == Kind::Furnace || to.kind == Kind::Furnace) {
        Furnace* furnace = OpenedFurnace(context);
        auto* usage = player->GetComponent<PlayerFurnaceUsage>();
        // Tested before the pair, so without an opened furnace the answer is that none is open,
        // whatever the two places are.
        if (!furnace || !usage) return "no furnace is open";
        // The result slot can be emptied into the bag but not filled from it; such a pair falls
        // through to the refusal.
        if (from.kind == Kind::Bag && to.kind == Kind::Furnace && to.slot != FurnaceSlot::Result)
            usage->DragInventoryToFurnace(*furnace, from.index, to.slot);
        else if (from.kind == Kind::Furnace && to.kind == Kind::Bag)
            usage->DragFurnaceToInventory(*furnace, from.slot, to.index);
        else
            return "a furnace slot moves only to or from the bag";
        return std::nullopt;
    }
    Storage* box = OpenedStorage(context);
    auto* usage = player->GetComponent<PlayerStorageUsage>();
    // A pair of two bag places also comes this way, so it gets this text when no box is open and
    // the one about the bag otherwise.
    if (!box || !usage) return "no box is open";
    if (from.kind == Kind::Bag && to.kind == Kind::Box)
        usage->DragInventoryToStorage(*box, from.index, to.index);
    else if (from.kind == Kind::Box && to.kind == Kind::Bag)
        usage->DragStorageToInventory(*box, from.index, to.index);
    else if (from.kind == Kind::Box && to.kind == Kind::Box)
        usage->DragStorageToStorage(*box, from.index, to.index, split);
    else
        return "bag to bag is not a station move";
    return std::nullopt;
}

// Builds the factory for both "move" and "split"; the verb's name is kept for the error text.
// Malformed places are refused when the action is parsed, while pairs that do not fit wait for
// Drag, which needs the opened station.
BotVerbFactory DragVerb(const std::string& verb, bool split) {
    return [verb, split](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
        const auto from = action.args.size() == 2 ? ParsePlace(action.args[0]) : std::nullopt;
        const auto to = action.args.size() == 2 ? ParsePlace(action.args[1]) : std::nullopt;
        if (!from || !to) {
            error = verb + " takes FROM TO (bag:N, box:N, furnace:ingredient|fuel|result)";
            return nullptr;
        }
        // The places are copied into the callback, which runs later than this factory.
        return MoveTask([from = *from, to = *to, split](BotContext& context) {
            return Drag(context, from, to, split);
        });
    };
}

}  // namespace

// Compares flat distances, so a station on another level counts as near if it lies right above or
// below. Of two at equal distance the first found wins; null means the client sees none of that
// kind.
GameObject* NearestStation(World& world, const Vec3& from, bool furnace) {
    GameObject* nearest = nullptr;
    // Starts at the largest float, so the first station considered becomes the nearest so far.
    float best = std::numeric_limits<float>::max();
    auto consider = [&](Component& station) {
        const float distance = glm::length(Flat(station.transform().position() - from));
        if (distance < best) {
            best = distance;
            nearest = &station.gameObject();
        }
    };
    if (furnace)
        for (Furnace* f : world.FindObjectsOfType<Furnace>())
            consider(*f);
    else
        for (Storage* s : world.FindObjectsOfType<Storage>())
            consider(*s);
    return nearest;
}

// Works out one poll's worth of steering from position and facing alone, keeping no state. Nullopt
// means there is nothing left to do: within reach and facing the station.
std::optional<StationSteer> SteerToStation(const Transform& body, const Vec3& station) {
    const Vec3 to = Flat(station - body.position());
    // The signed angle still to turn. Taking the difference through DeltaAngle avoids a long way
    // round where the yaw jumps from 180 to -180.
    const float error = math::DeltaAngle(Yaw(body.forward()), Yaw(to));
    const bool near = glm::length(to) <= kStationReach;
    // Both conditions are needed: a bot that is close but looks elsewhere still turns on the spot
    // until it is less than 10 degrees off.
    if (near && std::fabs(error) < 10) return std::nullopt;
    // Turning slows down below 30 degrees to avoid swinging past, and walking waits until the bot
    // is less than 20 degrees off. Far away, an error of 15 gives turn 0.5 and forward 1, while 60
    // gives turn 1 and forward 0.
    return StationSteer{std::clamp(error / 30.0f, -1.0f, 1.0f),
                        !near && std::fabs(error) < 20 ? 1.0f : 0.0f};
}

void AddStationBotVerbs(BotVerbs& verbs) {
    verbs.Add("craft", "RECIPE",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  if (action.args.size() != 1) {
                      error = "craft takes RECIPE";
                      return nullptr;
                  }
                  return CraftTask(action.args[0]);
              });
    verbs.Add("open", "furnace|box",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  // Just the two known words get past this point, so the comparison with "furnace"
                  // below can treat anything else as a box.
                  if (action.args.size() != 1 ||
                      (action.args[0] != "furnace" && action.args[0] != "box")) {
                      error = "open takes furnace or box";
                      return nullptr;
                  }
                  return OpenTask(action.args[0] == "furnace");
              });
    // Both verbs share one parser and one task and differ in the flag, which Drag hands on for
    // moves within a box.
    verbs.Add("move", "FROM TO", DragVerb("move", false));
    verbs.Add("split", "FROM TO", DragVerb("split", true));
    // The printers read the opened station, so they have something to show once "open" has
    // succeeded for that kind.
    verbs.AddPrinter("furnace", PrintFurnace);
    verbs.AddPrinter("box", PrintBox);
}

}  // namespace survival
