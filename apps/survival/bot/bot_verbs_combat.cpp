// Combat verbs: put equipment on and take it off, reload, and attack a player or monster by
// name; and waits for the bot's own hurt and respawn, so that a script can print what it
// suffered.

#include <cmath>

#include <glm/geometric.hpp>

#include "apps/survival/bot/bot_pilot.h"
#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "game/items/equipment_item.h"
#include "game/items/weapon_item.h"
#include "game/player/player.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/player/player_reloading.h"
#include "game/survival/energies.h"
#include "game/survival/entity.h"

namespace survival {

namespace {

// Seconds of world time for one whole attack: finding the target, walking up, turning and using.
// It runs from the first poll at which the local player exists, so waiting to spawn costs nothing.
constexpr double kAttackTimeout = 60;
constexpr double kAwaitTimeout = 60;
/// The bot uses its item only while facing the target within this many degrees.
constexpr float kAimTolerance = 10;
/// Melee attackers close in to this share of the weapon's reach.
constexpr float kCloseIn = 0.7f;

/// The live entity called `name` the bot's client sees (a player by character name, anything
/// else by object name), other than the bot itself.
Entity* FindTarget(World& world, const std::string& name, const Player& self) {
    // Returns the first match, or null when nothing by that name is seen. Health is not looked at,
    // so a dead entity that is still present is returned too; Attack relies on this to notice the
    // death and report it.
    for (Entity* entity : world.FindObjectsOfType<Entity>()) {
        // Compares game objects by address, so a target that shares the bot's own name can still
        // be found.
        if (&entity->gameObject() == &self.gameObject()) continue;
        const auto* player = dynamic_cast<const Player*>(entity);
        if ((player ? player->name() : entity->gameObject().name()) == name) return entity;
    }
    return nullptr;
}

// The centre of the collider's bounds, or a point one unit above the position when there is no
// collider: (4, 0, 7) gives (4, 1, 7). Attack uses the same point for turning, for the usability
// check and in the command.
Vec3 AimPoint(const Entity& target) {
    if (const Collider* collider = target.collider()) return collider->bounds().center;
    return target.transform().position() + Vec3(0, 1, 0);
}

// The signed turn, in degrees, from the player's forward direction to the point, with height
// ignored. Facing +z with the point due +x gives atan2(1, 0) - 0 = 90.
float Bearing(const Player& player, const Vec3& point) {
    Vec3 to = point - player.transform().position();
    to.y = 0;
    // A point straight above or below has no flat direction; zero counts as facing it, so the bot
    // does not turn.
    if (glm::length(to) < 1e-3f) return 0;
    const Vec3 forward = player.transform().forward();
    const float degrees =
        math::kRad2Deg * (std::atan2(to.x, to.z) - std::atan2(forward.x, forward.z));
    // Makes the bot turn the short way round: a point at -170 seen from a heading of 170 gives
    // -340, which becomes 20.
    return std::remainder(degrees, 360.0f);  // into [-180, 180]
}

// The lowest free index, or -1 when no slot is free, which unequip reports as a full bag.
int32_t FirstEmptySlot(const ItemContainer& container) {
    for (std::size_t i = 0; i < container.slots.size(); ++i)
        if (container.slots[i].empty()) return static_cast<int32_t>(i);
    return -1;
}

/// Waits until `reached` holds, failing with `why` after kAwaitTimeout seconds.
std::unique_ptr<BotTask> AwaitTask(std::function<bool(Player&)> reached, std::string why) {
    // Negative means the clock has not started. It sits behind a pointer because the lambda is not
    // mutable, so its own captures could not change between polls.
    auto until = std::make_shared<double>(-1);
    return MakeBotTask([reached, why, until](BotContext& context, BotTask& task) {
        Player* player = context.localPlayer();
        if (!player) return BotTask::Status::Running;
        const double now = context.world.time().time();
        if (*until < 0) *until = now + kAwaitTimeout;
        // Tested before the deadline, so a condition that comes true on the last poll still
        // succeeds. It runs on each poll that has a player, and the predicates of await-hurt and
        // await-respawn depend on that to remember what they saw.
        if (reached(*player)) return BotTask::Status::Done;
        if (now < *until) return BotTask::Status::Running;
        task.failure = why;
        return BotTask::Status::Failed;
    });
}

// What one attack remembers between polls. The times are world seconds, and a negative until or
// settleUntil means not set yet. The target is not kept here: it is looked up by name on each
// poll, so no pointer to it can go stale.
struct AttackState {
    std::string name;
    int32_t uses = -1;  // -1: until the target is dead
    // Counts the use commands sent, whether or not they hit.
    int32_t used = 0;
    double until = -1;
    double settleUntil = -1;  // after the last use, time for the answer to come back
    double notBefore = 0;     // the server's cooldown and reload end a little after ours
};

/// Margin on the client's view of a cooldown or reload end: a use the server sees too early
/// is dropped.
constexpr double kServerMargin = 0.3;

// One poll of the attack verb. The order matters: settling, death and timeout are decided first,
// then the bot steers, and only when it is close, facing the target and past the cooldown does it
// use the item.
BotTask::Status Attack(BotContext& context, BotTask& task, AttackState& state) {
    Player* self = context.localPlayer();
    if (!self) return BotTask::Status::Running;
    ScriptedInput& input = context.input;
    const double now = context.world.time().time();
    if (state.until < 0) state.until = now + kAttackTimeout;
    // Comes before the target lookup, so once the last use is sent the verb ends as Done even if
    // the target has died or gone, and nothing more is sent meanwhile.
    if (state.settleUntil >= 0)
        return now < state.settleUntil ? BotTask::Status::Running : BotTask::Status::Done;
    Entity* target = FindTarget(context.world, state.name, *self);
    // Checked before the timeout, so a death seen late still counts as success. A target already
    // dead on the first poll ends the verb without a single use. A target with no health never
    // ends the verb here.
    if (target && target->health() && target->health()->current() <= 0) {
        StandStill(input);
        context.print("attack: " + state.name + " is dead");
        return BotTask::Status::Done;
    }
    if (now > state.until) {
        StandStill(input);
        task.failure = target ? state.name + " still stands" : "no " + state.name + " in sight";
        return BotTask::Status::Failed;
    }
    PlayerHotbar* hotbar = self->hotbar();
    // A target not yet in sight is no error; polling goes on until the timeout, so a script may
    // name something that has still to appear.
    if (!target || !hotbar) return BotTask::Status::Running;
    const UsableItem* item = hotbar->GetCurrentUsableItemOrHands();
    if (!item) return task.failure = "nothing to attack with", BotTask::Status::Failed;
    const int32_t index = hotbar->selection.get();
    const Vec3 aim = AimPoint(*target);
    const auto* weapon = dynamic_cast<const WeaponItem*>(item);
    const auto* ranged = dynamic_cast<const RangedWeaponItem*>(item);
    const float error = Bearing(*self, aim);
    Vec3 flat = aim - self->transform().position();
    flat.y = 0;
    // Ranged weapons and items that are not weapons skip the approach. For melee the flat distance
    // counts: an attackRange of 2 gives 2 * 0.7 + 0.5 = 1.9.
    const bool near =
        ranged || !weapon || glm::length(flat) <= weapon->attackRange * kCloseIn + 0.5f;
    // Turns in proportion to the error, at full rate from 30 degrees on: 15 degrees gives 0.5, -60
    // gives -1.
    input.HoldAxis("Horizontal2", std::clamp(error / 30.0f, -1.0f, 1.0f));
    // Walks only when roughly facing the target, so the bot does not wander off sideways while it
    // is still turning.
    input.HoldAxis("Vertical", !near && std::fabs(error) < 20 ? 1.0f : 0.0f);
    // Both axes are already set here, so returning lets the bot go on turning or walking until the
    // next poll.
    if (!near || std::fabs(error) > kAimTolerance) return BotTask::Status::Running;

    // While a reload runs, each poll pushes notBefore ahead of now, so the wait lasts a margin
    // beyond the end the client sees. If the last such poll is at 12.0, the next use comes at 12.3
    // or later.
    if (const auto* reloading = self->GetComponent<PlayerReloading>();
        reloading && reloading->ReloadTimeRemaining() > 0)
        state.notBefore = now + kServerMargin;
    if (now < state.notBefore) return BotTask::Status::Running;
    const Usability usability = item->CanUseHotbar(*self, index, aim);
    // An empty weapon starts a reload, and the block above then waits it out on later polls. If no
    // reload can start, the verb ends as Done, not Failed, so running dry is a normal end of an
    // attack.
    if (usability == Usability::Empty) {
        auto* reloading = self->GetComponent<PlayerReloading>();
        if (reloading && reloading->TryReloadSelected()) return BotTask::Status::Running;
        StandStill(input);
        context.print("attack: out of ammunition");
        return BotTask::Status::Done;
    }
    // Other refusals may pass, so they are tried again on the next poll until the timeout.
    if (usability != Usability::Usable || !hotbar->IsHandsOrItemWithValidDurability(index))
        return BotTask::Status::Running;
    hotbar->CallCommand<&PlayerHotbar::CmdUseItem>(index, aim);
    if (self->isNonHostLocalPlayer()) hotbar->OnUsedItem(*item, aim);
    ++state.used;
    // A negative cooldown counts as zero, so the margin is kept in full: 1.2 gives a wait of 1.5
    // seconds, -1 gives 0.3.
    state.notBefore = now + std::max(item->cooldown, 0.0f) + kServerMargin;
    context.print("attack: " + item->name() + " at " + state.name);
    // With uses at -1 this is never true and the attack goes on. With uses at 3, the third command
    // starts the settling time, and a later poll returns Done.
    if (state.uses >= 0 && state.used >= state.uses) {
        StandStill(input);
        state.settleUntil = now + 0.5;
    }
    return BotTask::Status::Running;
}

}  // namespace

// Each factory either returns a task or sets error and returns null, so malformed arguments are
// turned down before any command is sent.
void AddCombatBotVerbs(BotVerbs& verbs) {
    verbs.Add(
        "equip", "BAGSLOT [EQUIPSLOT]",
        [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
            const auto bag = action.args.size() >= 1 && action.args.size() <= 2
                                 ? ParseIndex(action.args[0])
                                 : std::nullopt;
            // A missing EQUIPSLOT becomes -1, which asks the task to choose the slot; text that is
            // not a number gives an empty optional and the usage error.
            const auto slot =
                action.args.size() == 2 ? ParseIndex(action.args[1]) : std::optional(-1);
            if (!bag || !slot) {
                error = "equip takes BAGSLOT [EQUIPSLOT]";
                return nullptr;
            }
            return CommandTask([bag = *bag, slot = *slot](BotContext&, Player& p) {
                PlayerInventory* inventory = p.inventory();
                PlayerEquipment* equipment = p.equipment();
                if (!inventory || !equipment) return std::optional<std::string>("no bag");
                int32_t to = slot;
                // Looks up a slot only when none was given; an explicit one goes into the command
                // as typed. The range test guards the index into slots.
                if (to < 0 && bag >= 0 && static_cast<std::size_t>(bag) < inventory->slots.size()) {
                    const ItemSlot& from = inventory->slots[static_cast<std::size_t>(bag)];
                    const auto* wearable = dynamic_cast<const EquipmentItem*>(
                        inventory->definitions().Find(from.item.hash));
                    if (from.empty() || !wearable)
                        return std::optional<std::string>("nothing to wear there");
                    to = wearable->FindEquipableSlotFor(*equipment, bag);
                }
                // The bag slot comes first and the equipment slot second; unequip sends this same
                // command in the same order.
                equipment->CallCommand<&PlayerEquipment::CmdSwapInventoryEquip>(bag, to);
                return std::optional<std::string>();
            });
        });
    verbs.Add("unequip", "EQUIPSLOT [BAGSLOT]",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  const auto slot = action.args.size() >= 1 && action.args.size() <= 2
                                        ? ParseIndex(action.args[0])
                                        : std::nullopt;
                  const auto bag =
                      action.args.size() == 2 ? ParseIndex(action.args[1]) : std::optional(-1);
                  if (!slot || !bag) {
                      error = "unequip takes EQUIPSLOT [BAGSLOT]";
                      return nullptr;
                  }
                  return CommandTask([slot = *slot, bag = *bag](BotContext&, Player& p) {
                      PlayerInventory* inventory = p.inventory();
                      PlayerEquipment* equipment = p.equipment();
                      if (!inventory || !equipment) return std::optional<std::string>("no bag");
                      // Without a BAGSLOT the item goes to the first free slot: with 0 and 1
                      // taken, to 2.
                      const int32_t to = bag >= 0 ? bag : FirstEmptySlot(*inventory);
                      if (to < 0) return std::optional<std::string>("the bag is full");
                      equipment->CallCommand<&PlayerEquipment::CmdSwapInventoryEquip>(to, slot);
                      return std::optional<std::string>();
                  });
              });
    verbs.Add("reload", "",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  if (!action.args.empty()) {
                      error = "reload takes nothing (it reloads the selected weapon)";
                      return nullptr;
                  }
                  // Fails at once if no reload can start. Otherwise CommandTask waits for a
                  // changed slot line, and those lines include the loaded ammo.
                  return CommandTask([](BotContext&, Player& p) {
                      auto* reloading = p.GetComponent<PlayerReloading>();
                      if (!reloading || !reloading->TryReloadSelected())
                          return std::optional<std::string>("nothing to reload");
                      return std::optional<std::string>();
                  });
              });
    verbs.Add("attack", "NAME [USES]",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  const auto uses =
                      action.args.size() == 2 ? ParseIndex(action.args[1]) : std::optional(-1);
                  // The -1 for unlimited uses can only come from leaving USES out; a typed number
                  // must be at least 1.
                  if (action.args.empty() || action.args.size() > 2 || !uses ||
                      (action.args.size() == 2 && *uses < 1)) {
                      error = "attack takes NAME [USES]";
                      return nullptr;
                  }
                  auto state = std::make_shared<AttackState>();
                  state->name = action.args[0];
                  state->uses = *uses;
                  return MakeBotTask([state](BotContext& context, BotTask& task) {
                      return Attack(context, task, *state);
                  });
              });
    // The first poll sets the baseline and healing does not raise it: from 80 up to 95 and down to
    // 85 is not hurt, 79 is. Missing health reads as 0.
    verbs.Add("await-hurt", "", [](const BotAction&, std::string&) -> std::unique_ptr<BotTask> {
        auto before = std::make_shared<int32_t>(-1);
        return AwaitTask(
            [before](Player& p) {
                const int32_t now = p.health() ? p.health()->current() : 0;
                if (*before < 0) *before = now;
                return now < *before;
            },
            "not hurt");
    });
    // Health must be seen at zero and then above it. A bot already dead when the verb starts needs
    // only the respawn.
    verbs.Add("await-respawn", "", [](const BotAction&, std::string&) -> std::unique_ptr<BotTask> {
        auto died = std::make_shared<bool>(false);
        return AwaitTask(
            [died](Player& p) {
                const int32_t now = p.health() ? p.health()->current() : 0;
                if (now <= 0) *died = true;
                return *died && now > 0;
            },
            "no death and respawn");
    });
}

}  // namespace survival
