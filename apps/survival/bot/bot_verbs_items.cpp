// Verbs that use items: select and use hotbar slots, use and rearrange the bag, move between
// bag and hotbar, drop, and walk to the nearest item drop to pick it up; and the inventory,
// hotbar and equipment printers.
//
// A verb that sends a command waits until the client's replicated view (bag, hotbar,
// equipment, stats) changes: the server drops a refused command silently, so "nothing changed"
// is how a refusal shows on a client.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "apps/survival/bot/bot_pilot.h"
#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "game/items/item_drop.h"
#include "game/items/usable_item.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_interaction.h"
#include "game/player/player_inventory.h"

namespace survival {

namespace {

// Seconds a sent command has to show an effect on the client, for CommandTask and for the last
// step of a pickup.
constexpr double kAnswerTimeout = 3;
// Seconds for finding a drop and walking to it together, and also the limit of await-drops.
constexpr double kPickupTimeout = 30;
/// How near the bot walks to a drop before it reaches for it, metres (flat distance).
constexpr float kReach = 1.5f;
/// Turns wider than this stop the bot to turn on the spot first.
constexpr float kTurnOnTheSpot = 45;

}  // namespace

// Accepts the text only if all of it is a decimal 32-bit integer: "3x", "+3", empty text and
// numbers out of range give nullopt. "-1" is accepted, so callers that need a lower bound test it
// themselves, as attack and await-drops do.
std::optional<int32_t> ParseIndex(const std::string& text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Builds a line such as "inventory: 0=Wood x5, 3=Bow x1 (ammo 2)". Empty slots are left out but
// the others keep their index, so the numbers can be typed into the slot verbs. CommandTask
// compares this text to detect a change, so whatever is not printed here cannot count as an
// answer.
std::string ItemSlotsLine(const char* label, const ItemContainer& container) {
    const ItemDefinitions& items = container.definitions();
    std::ostringstream line;
    line << label << ":";
    bool any = false;
    for (std::size_t i = 0; i < container.slots.size(); ++i) {
        const ItemSlot& slot = container.slots[i];
        if (slot.empty()) continue;
        // An item whose hash has no definition still gets an entry, named "?".
        const ScriptableItem* data = items.Find(slot.item.hash);
        line << (any ? ", " : " ") << i << "=" << (data ? data->name() : "?") << " x"
             << slot.amount;
        // Zero ammo is left out. Spending the last round still changes the text, because "(ammo
        // 1)" disappears.
        if (slot.item.ammo > 0) line << " (ammo " << slot.item.ammo << ")";
        if (data && data->maxDurability > 0) line << " (durability " << slot.item.durability << ")";
        any = true;
    }
    if (!any) line << " empty";
    return line.str();
}

namespace {

std::string Slots(const char* label, const ItemContainer& container) {
    return ItemSlotsLine(label, container);
}

std::optional<std::string> PrintInventory(BotContext& context) {
    Player* player = context.localPlayer();
    const PlayerInventory* bag = player ? player->inventory() : nullptr;
    if (!bag) return std::nullopt;
    return Slots("inventory", *bag);
}

std::optional<std::string> PrintHotbar(BotContext& context) {
    Player* player = context.localPlayer();
    const PlayerHotbar* hotbar = player ? player->hotbar() : nullptr;
    if (!hotbar) return std::nullopt;
    // The selection is part of the line, so a changed selection also shows up in View.
    return "hotbar: selection=" + std::to_string(hotbar->selection.get()) + " " +
           Slots("slots", *hotbar);
}

std::optional<std::string> PrintEquipment(BotContext& context) {
    Player* player = context.localPlayer();
    const PlayerEquipment* equipment = player ? player->equipment() : nullptr;
    if (!equipment) return std::nullopt;
    return Slots("equipment", *equipment);
}

/// The containers an item command changes, as the client sees them. Not the stats: hunger and
/// thirst change them on their own, which is no answer to the command.
std::string View(BotContext& context) {
    // One line for each of the three, joined into text that can be compared with an earlier copy.
    // A container that is not there yet gives an empty line, so its arrival counts as a change.
    std::string view;
    // Finds the printers by the names AddItemBotVerbs registers. A name that is not found is
    // skipped silently, and changes in that container would then go unnoticed.
    for (const char* what : {"inventory", "hotbar", "equipment"})
        if (const BotVerbs::Printer* printer = AllBotVerbs().FindPrinter(what))
            view += (*printer)(context).value_or("") + "\n";
    return view;
}

}  // namespace

// Builds a task in two phases. The first poll with a local player records the view and calls send;
// later polls wait for the effect. send returns a text to refuse, or nullopt once the command is
// out. With an empty done, a change in the view is the sign of success.
std::unique_ptr<BotTask> CommandTask(
    std::function<std::optional<std::string>(BotContext&, Player&)> send,
    std::function<bool(Player&)> done) {
    // Shared between polls; sent marks the step from the first phase to the second, so the command
    // goes out once.
    struct State {
        bool sent = false;
        std::string before;
        double until = 0;
    };
    auto state = std::make_shared<State>();
    return MakeBotTask([send, done, state](BotContext& context, BotTask& task) {
        Player* player = context.localPlayer();
        if (!player) return BotTask::Status::Running;
        const double now = context.world.time().time();
        if (!state->sent) {
            // Taken before send runs, so a change made during send itself is not missed.
            state->before = View(context);
            // A refusal on the client fails at once with its own text instead of waiting for the
            // timeout.
            if (auto refused = send(context, *player)) {
                task.failure = *refused;
                return BotTask::Status::Failed;
            }
            state->sent = true;
            state->until = now + kAnswerTimeout;
            return BotTask::Status::Running;
        }
        // Comes before the time check, so an answer seen on the last poll still counts. The
        // comparison covers the whole text, so a change in one of the three containers from
        // another cause also ends the wait.
        if (done ? done(*player) : View(context) != state->before) return BotTask::Status::Done;
        if (now < state->until) return BotTask::Status::Running;
        task.failure = "nothing changed";
        return BotTask::Status::Failed;
    });
}

// Registers a verb whose arguments are all slot numbers. send receives them in the order typed,
// and exactly count of them, so its i[0] and i[1] are in bounds.
void AddIndexVerb(
    BotVerbs& verbs, const std::string& verb, const std::string& usage, std::size_t count,
    std::function<std::optional<std::string>(Player&, const std::vector<int32_t>&)> send) {
    verbs.Add(verb, usage,
              [verb, usage, count, send](const BotAction& action,
                                         std::string& error) -> std::unique_ptr<BotTask> {
                  std::vector<int32_t> indices;
                  // Arguments that are not numbers are dropped here, which leaves indices shorter
                  // than args for the test below.
                  for (const std::string& arg : action.args)
                      if (const auto index = ParseIndex(arg)) indices.push_back(*index);
                  // Both sizes have to match. "1 x" gives two arguments but one index; "1 2 x"
                  // gives two indices but three arguments. Both end in the usage error.
                  if (action.args.size() != count || indices.size() != count) {
                      error = verb + " takes " + usage;
                      return nullptr;
                  }
                  return CommandTask([send, indices](BotContext&, Player& player) {
                      return send(player, indices);
                  });
              });
}

namespace {

// Requires both containers, even for verbs that touch just one. After it returns nullopt, the
// callers use inventory() and hotbar() without further checks.
std::optional<std::string> NoBag(const Player& player) {
    if (!player.inventory() || !player.hotbar()) return std::string("the player has no bag");
    return std::nullopt;
}

/// The item a drop holds, by name ("?" when unknown).
std::string DropItemName(const ItemDrop& drop) {
    const ScriptableItem* data = ItemDefinitionsOf(drop.world()).Find(drop.item.get().hash);
    return data ? data->name() : "?";
}

/// The drops this client sees that still hold something, of `item` (any when empty).
std::vector<ItemDrop*> VisibleDrops(World& world, const std::string& item) {
    // The pointers are meant for the current poll. PickupTask keeps a Ref to its target instead,
    // because a drop can vanish between polls.
    std::vector<ItemDrop*> drops;
    for (ItemDrop* drop : world.FindObjectsOfType<ItemDrop>())
        if (drop->amount.get() > 0 && (item.empty() || DropItemName(*drop) == item))
            drops.push_back(drop);
    return drops;
}

// Null when there is no matching drop; of two equally near, the first found wins. The distance
// here includes height, while PickupTask judges its reach by flat distance.
ItemDrop* NearestDrop(World& world, const Vec3& from, const std::string& item) {
    ItemDrop* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (ItemDrop* drop : VisibleDrops(world, item)) {
        const float d = glm::distance(drop->transform().position(), from);
        if (d < best) {
            best = d;
            nearest = drop;
        }
    }
    return nearest;
}

std::optional<std::string> PrintDrops(BotContext& context) {
    // Without this, a bot that has not spawned would print "none" as if it had looked.
    if (!context.localPlayer()) return std::nullopt;
    std::vector<std::string> entries;
    for (ItemDrop* drop : VisibleDrops(context.world, "")) {
        const Vec3 at = drop->transform().position();
        std::ostringstream entry;
        // Rounds each coordinate to the nearest whole number, halves away from zero, so 2.5 prints
        // as 3 and -2.5 as -3.
        entry << DropItemName(*drop) << " x" << drop->amount.get() << " at " << std::lround(at.x)
              << "," << std::lround(at.y) << "," << std::lround(at.z);
        entries.push_back(entry.str());
    }
    // Sorted as text, so the line does not depend on the order in which the world returns its
    // objects. "Wood x10" therefore comes before "Wood x5".
    std::sort(entries.begin(), entries.end());
    std::string line = "drops:";
    for (std::size_t i = 0; i < entries.size(); ++i)
        line += (i ? ", " : " ") + entries[i];
    return entries.empty() ? line + " none" : line;
}

/// Waits for a drop of `item` (any when empty) to be seen, walks to the nearest, reaches for
/// it and waits until the bag changed.
std::unique_ptr<BotTask> PickupTask(std::string item) {
    // The task goes from seeking to walking to waiting for the answer. A target that can be
    // resolved marks the walk, and asked marks the wait.
    struct State {
        Ref<GameObject> target;
        bool asked = false;
        std::string bagBefore;
        double until = -1;
        double answerUntil = 0;
    };
    auto state = std::make_shared<State>();
    return MakeBotTask([state, item](BotContext& context, BotTask& task) {
        Player* player = context.localPlayer();
        if (!player || !player->inventory()) return BotTask::Status::Running;
        const double now = context.world.time().time();
        ScriptedInput& input = context.input;
        auto stand = [&] { StandStill(input); };
        if (state->until < 0) state->until = now + kPickupTimeout;
        // If the target vanishes during the walk, the next poll picks another drop and records the
        // bag again. Once the bot has asked, no new search starts, because the drop going away is
        // then part of the expected answer.
        if (!state->target.Get() && !state->asked) {
            ItemDrop* drop = NearestDrop(context.world, player->transform().position(), item);
            if (!drop) {
                if (now <= state->until) return BotTask::Status::Running;
                task.failure = "no item drop in sight";
                return BotTask::Status::Failed;
            }
            state->target = drop->gameObject();
            // Recorded when the target is chosen, not when the bot asks, so something that reaches
            // the bag during the walk also ends the verb as Done.
            state->bagBefore = Slots("", *player->inventory());
        }
        GameObject* target = state->target.Get();
        if (!target || Slots("", *player->inventory()) != state->bagBefore) {
            stand();
            // The bag decides first: after a successful pickup the drop may be gone as well, and
            // that must not read as a failure.
            if (Slots("", *player->inventory()) != state->bagBefore) return BotTask::Status::Done;
            task.failure = "the drop went away before the bot got it";
            return BotTask::Status::Failed;
        }
        // Two limits apply, whichever comes first: 30 seconds for everything and 3 seconds after
        // asking. The message says which stage the bot was in.
        if (now > state->until || (state->asked && now > state->answerUntil)) {
            stand();
            task.failure = state->asked ? "the drop stayed" : "could not reach the drop";
            return BotTask::Status::Failed;
        }
        // After asking, the bot neither steers nor sends a second command; the checks above end
        // the task.
        if (state->asked) return BotTask::Status::Running;
        const Vec3 at = target->transform().position();
        Vec3 to = at - player->transform().position();
        to.y = 0;
        // Height is ignored, so a drop on a slope or ledge is reached once the bot is within 1.5
        // metres on the flat. The arrived flag filled in by SteerTowards is not read; this
        // distance alone decides.
        if (glm::length(to) > kReach) {
            bool arrived = false;
            SteerTowards(input, player->transform(), at, kTurnOnTheSpot, arrived);
            return BotTask::Status::Running;
        }
        // Stops the walk first, so the bot stays within reach while it waits for the answer.
        stand();
        PlayerInteraction* interaction = player->interaction();
        if (!interaction) {
            task.failure = "the player cannot interact";
            return BotTask::Status::Failed;
        }
        // Aim at the middle of the drop's collider, a little above its pivot.
        interaction->CallCommand<&PlayerInteraction::CmdInteract>(at + Vec3(0, 0.3f, 0));
        state->asked = true;
        state->answerUntil = now + kAnswerTimeout;
        return BotTask::Status::Running;
    });
}

// The send step of the use verb: a returned text becomes the task's failure, and nullopt starts
// the wait for a change.
std::optional<std::string> UseSelected(Player& player) {
    PlayerHotbar* hotbar = player.hotbar();
    if (!hotbar) return std::string("the player has no hotbar");
    const UsableItem* item = hotbar->GetCurrentUsableItemOrHands();
    if (!item) return std::string("nothing to use");
    // Without a look source, the player's own position serves as the point to use the item on.
    const Vec3 lookAt =
        player.look() ? player.look()->lookPositionRaycasted() : player.transform().position();
    // Worked out before TryUseItem, so a failure message gives the state the attempt met. It
    // serves only that message; TryUseItem decides whether the item is used.
    const Usability usability = item->CanUseHotbar(player, hotbar->selection.get(), lookAt);
    if (!hotbar->TryUseItem(*item, true))
        return item->name() + " is not usable now (" + ToString(usability) + ")";
    return std::nullopt;
}

}  // namespace

void AddItemBotVerbs(BotVerbs& verbs) {
    // View looks these three printers up by name. Renaming one here without changing View would
    // make commands on that container end in "nothing changed".
    verbs.AddPrinter("inventory", PrintInventory);
    verbs.AddPrinter("hotbar", PrintHotbar);
    verbs.AddPrinter("equipment", PrintEquipment);

    verbs.Add("select", "SLOT",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  const auto index =
                      action.args.size() == 1 ? ParseIndex(action.args[0]) : std::nullopt;
                  if (!index) {
                      error = "select takes SLOT";
                      return nullptr;
                  }
                  // Passes its own done test, because selecting the slot that is already selected
                  // changes no text and would otherwise time out. That test uses hotbar()
                  // unchecked, relying on NoBag having passed when the command was sent.
                  return CommandTask(
                      [index = *index](BotContext&, Player& p) {
                          if (auto no = NoBag(p)) return no;
                          p.hotbar()->CallCommand<&PlayerHotbar::CmdSelect>(index);
                          return std::optional<std::string>();
                      },
                      [index = *index](Player& p) { return p.hotbar()->selection.get() == index; });
              });
    verbs.Add(
        "use", "", [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
            if (!action.args.empty()) {
                error = "use takes nothing (it uses the selected hotbar slot)";
                return nullptr;
            }
            // Has no done test, so success means a changed slot line, for example a smaller
            // amount, less ammo or lower durability.
            return CommandTask([](BotContext&, Player& player) { return UseSelected(player); });
        });
    // Only the number's form is checked on the client; the slot goes into the command as typed.
    // One that has no visible effect fails with "nothing changed" after three seconds. The same
    // holds for the other slot verbs below.
    AddIndexVerb(verbs, "use-bag", "SLOT", 1, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.inventory()->CallCommand<&PlayerInventory::CmdUseItem>(i[0]);
        return std::optional<std::string>();
    });

    AddIndexVerb(verbs, "swap-bag", "FROM TO", 2, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.inventory()->CallCommand<&PlayerInventory::CmdSwapInventoryInventory>(i[0], i[1]);
        return std::optional<std::string>();
    });
    AddIndexVerb(verbs, "split-bag", "FROM TO", 2, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.inventory()->CallCommand<&PlayerInventory::CmdInventorySplit>(i[0], i[1]);
        return std::optional<std::string>();
    });
    AddIndexVerb(verbs, "merge-bag", "FROM TO", 2, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.inventory()->CallCommand<&PlayerInventory::CmdInventoryMerge>(i[0], i[1]);
        return std::optional<std::string>();
    });
    AddIndexVerb(verbs, "drop-bag", "SLOT", 1, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.inventory()->CallCommand<&PlayerInventory::CmdDropItem>(i[0]);
        return std::optional<std::string>();
    });

    // The numbers here are hotbar slots and the command goes through the hotbar; the bag verbs
    // above count bag slots and go through the inventory.
    AddIndexVerb(verbs, "swap-hotbar", "FROM TO", 2, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.hotbar()->CallCommand<&PlayerHotbar::CmdSwapHotbarHotbar>(i[0], i[1]);
        return std::optional<std::string>();
    });
    AddIndexVerb(verbs, "split-hotbar", "FROM TO", 2, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.hotbar()->CallCommand<&PlayerHotbar::CmdHotbarSplit>(i[0], i[1]);
        return std::optional<std::string>();
    });
    AddIndexVerb(verbs, "merge-hotbar", "FROM TO", 2, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.hotbar()->CallCommand<&PlayerHotbar::CmdHotbarMerge>(i[0], i[1]);
        return std::optional<std::string>();
    });
    AddIndexVerb(verbs, "drop-hotbar", "SLOT", 1, [](Player& p, const std::vector<int32_t>& i) {
        if (auto no = NoBag(p)) return no;
        p.hotbar()->CallCommand<&PlayerHotbar::CmdDropItem>(i[0]);
        return std::optional<std::string>();
    });
    // Moves between the two containers go through the hotbar's commands, with the bag slot first.
    AddIndexVerb(verbs, "bag-to-hotbar", "BAGSLOT HOTBARSLOT", 2,
                 [](Player& p, const std::vector<int32_t>& i) {
                     if (auto no = NoBag(p)) return no;
                     p.hotbar()->CallCommand<&PlayerHotbar::CmdSwapInventoryHotbar>(i[0], i[1]);
                     return std::optional<std::string>();
                 });
    AddIndexVerb(verbs, "merge-bag-hotbar", "BAGSLOT HOTBARSLOT", 2,
                 [](Player& p, const std::vector<int32_t>& i) {
                     if (auto no = NoBag(p)) return no;
                     p.hotbar()->CallCommand<&PlayerHotbar::CmdMergeInventoryHotbar>(i[0], i[1]);
                     return std::optional<std::string>();
                 });
    // The order is turned round here: the hotbar slot comes first, in the usage text and in the
    // command alike.
    AddIndexVerb(verbs, "merge-hotbar-bag", "HOTBARSLOT BAGSLOT", 2,
                 [](Player& p, const std::vector<int32_t>& i) {
                     if (auto no = NoBag(p)) return no;
                     p.hotbar()->CallCommand<&PlayerHotbar::CmdMergeHotbarInventory>(i[0], i[1]);
                     return std::optional<std::string>();
                 });
    verbs.Add("pickup", "[ITEM]",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  if (action.args.size() > 1) {
                      error = "pickup takes [ITEM]";
                      return nullptr;
                  }
                  // ITEM has to equal the name shown by the drops printer; without it the nearest
                  // drop of whatever kind is taken.
                  return PickupTask(action.args.empty() ? "" : action.args[0]);
              });
    verbs.AddPrinter("drops", PrintDrops);
    verbs.Add("await-drops", "ITEM COUNT",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  const auto count =
                      action.args.size() == 2 ? ParseIndex(action.args[1]) : std::nullopt;
                  // A negative count would become a huge unsigned number in the comparison below
                  // and never match, so it is turned down here.
                  if (!count || *count < 0) {
                      error = "await-drops takes ITEM COUNT";
                      return nullptr;
                  }
                  auto until = std::make_shared<double>(-1);
                  return MakeBotTask([item = action.args[0], count = *count, until](
                                         BotContext& context, BotTask& task) {
                      const double now = context.world.time().time();
                      if (*until < 0) *until = now + kPickupTimeout;
                      // Counts drops, not what they hold: one drop of five pieces counts once.
                      const auto seen = VisibleDrops(context.world, item).size();
                      // The count has to match exactly. COUNT 0 waits until no such drop is seen,
                      // and with COUNT 2 a third drop keeps the verb waiting.
                      if (seen == static_cast<std::size_t>(count)) return BotTask::Status::Done;
                      if (now <= *until) return BotTask::Status::Running;
                      task.failure = "sees " + std::to_string(seen) + " drops of " + item;
                      return BotTask::Status::Failed;
                  });
              });
}

}  // namespace survival
