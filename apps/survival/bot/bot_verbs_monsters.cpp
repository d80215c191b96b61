// Monster verbs: what the bot's client sees of the monsters, and waits for what they do to it.

#include <cmath>
#include <cstdio>
#include <memory>

#include "apps/survival/bot/bot_pilot.h"
#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "game/monsters/monster.h"
#include "game/player/player.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

// Turns wider than this stop the bot to turn on the spot first.
constexpr float kTurnOnTheSpot = 20;
// Counted in world time from the task's first poll, whatever the distance to the monster.
constexpr double kWalkToMonsterSeconds = 20;
// Being this near ends the walk even if the steering has not reported an arrival, since a monster
// may move or block the last steps.
constexpr float kCloseToMonster = 2.5f;

// The first monster with the name wins, so monsters that share a name cannot be told apart by
// these verbs. Null means the client has none of that name.
Monster* FindMonster(World& world, const std::string& name) {
    for (Monster* monster : world.FindObjectsOfType<Monster>())
        if (monster->name() == name) return monster;
    return nullptr;
}

// The shared line of "monster" and "until-monster". A monster without health prints 0/0 and one
// without a target prints "none", so the fields keep their places for whoever reads the output.
std::string Describe(const Monster& monster) {
    const Health* health = monster.health();
    const Entity* target = monster.target();
    const Vec3 p = monster.transform().position();
    char at[64];
    // One decimal per axis is enough to follow a monster in a log. snprintf keeps the text within
    // the buffer.
    std::snprintf(at, sizeof at, "%.1f,%.1f,%.1f", p.x, p.y, p.z);
    return "monster " + monster.name() + ": state=" + monster.state.get() +
           " health=" + std::to_string(health ? health->current() : 0) + "/" +
           std::to_string(health ? health->max() : 0) +
           " target=" + (target ? target->gameObject().name() : std::string("none")) + " at=" + at;
}

}  // namespace

void AddMonsterBotVerbs(BotVerbs& verbs) {
    verbs.Add("monster", "NAME",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  if (action.args.size() != 1) {
                      error = "monster takes NAME";
                      return nullptr;
                  }
                  // The text returned here reports that the monster is missing. The description is
                  // therefore printed and nullopt returned, unlike in until-monster, where the
                  // description is the returned text.
                  return MakeInstantTask(
                      [name = action.args[0]](BotContext& context) -> std::optional<std::string> {
                          Monster* monster = FindMonster(context.world, name);
                          if (!monster) return "no monster " + name + " in sight";
                          context.print(Describe(*monster));
                          return std::nullopt;
                      });
              });
    verbs.Add(
        "walk-to-monster", "NAME",
        [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
            if (action.args.size() != 1) {
                error = "walk-to-monster takes NAME";
                return nullptr;
            }
            // The callback is not mutable, so the deadline lives behind a shared pointer, where it
            // can be set once and kept between polls. -1 means the walk has not started.
            return MakeBotTask([name = action.args[0], giveUpAt = std::make_shared<double>(-1)](
                                   BotContext& context, BotTask& task) {
                // Player and monster are fetched afresh on each poll, because either may vanish
                // during the walk. Losing one fails the task at once instead of steering by a
                // stale pointer.
                Player* player = context.localPlayer();
                Monster* monster = FindMonster(context.world, name);
                if (!player || !monster) {
                    task.failure = "no monster " + name + " in sight";
                    return BotTask::Status::Failed;
                }
                const double now = context.world.time().time();
                // The clock starts at the first poll rather than when the action is parsed, so
                // verbs that run earlier in the script do not use up the time.
                if (*giveUpAt < 0) *giveUpAt = now + kWalkToMonsterSeconds;
                bool arrived = false;
                // Read on each poll, so the bot follows a monster that moves.
                const Vec3 to = monster->transform().position();
                SteerTowards(context.input, player->transform(), to, kTurnOnTheSpot, arrived);
                if (arrived ||
                    math::Distance(player->transform().position(), to) < kCloseToMonster) {
                    // The steering works through held input, so it has to be released here;
                    // otherwise the bot could keep walking into the monster after the task is
                    // done.
                    StandStill(context.input);
                    return BotTask::Status::Done;
                }
                // Arrival was tested above, so a bot that gets there on the very poll where the
                // time runs out still succeeds.
                if (now < *giveUpAt) return BotTask::Status::Running;
                StandStill(context.input);
                task.failure = "walk-to-monster: did not get there";
                return BotTask::Status::Failed;
            });
        });
    verbs.Add("until-monster", "NAME STATE SECONDS",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  // Exactly three arguments are needed before args[2] is parsed. A valid `seconds`
                  // thus also proves that args[0] and args[1] exist for the captures below.
                  const auto seconds =
                      action.args.size() == 3 ? ParseSeconds(action.args[2]) : std::nullopt;
                  if (!seconds) {
                      error = "until-monster takes NAME STATE SECONDS";
                      return nullptr;
                  }
                  return Until(*seconds, "until-monster",
                               [name = action.args[0], state = action.args[1]](
                                   BotContext& context) -> std::optional<std::string> {
                                   Monster* monster = FindMonster(context.world, name);
                                   // A monster that is not there yet counts as "not in that
                                   // state", so this verb can wait for a spawn, where
                                   // walk-to-monster fails. The state is compared as plain text,
                                   // and an unknown state name simply runs into the time limit.
                                   if (!monster || monster->state.get() != state)
                                       return std::nullopt;
                                   return Describe(*monster);
                               });
              });
    verbs.Add("until-hurt", "SECONDS",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  const auto seconds =
                      action.args.size() == 1 ? ParseSeconds(action.args[0]) : std::nullopt;
                  if (!seconds) {
                      error = "until-hurt takes SECONDS";
                      return nullptr;
                  }
                  // The health to compare with; -1 until a poll has found a player with health.
                  auto before = std::make_shared<int>(-1);
                  return Until(*seconds, "until-hurt",
                               [before](BotContext& context) -> std::optional<std::string> {
                                   Player* player = context.localPlayer();
                                   const Health* health = player ? player->health() : nullptr;
                                   // Without a player or health the wait goes on and the baseline
                                   // stays as it was.
                                   if (!health) return std::nullopt;
                                   // The baseline is taken at the first usable poll, so damage
                                   // from before the wait does not count. Healing raises it
                                   // afterwards: after 80 and then 90, a reading of 88 is reported
                                   // as hurt.
                                   if (*before < 0) *before = health->current();
                                   // Hunger and thirst take 1 at a time; a blow takes more.
                                   if (health->current() > *before - 2) {
                                       *before = std::max(*before, health->current());
                                       return std::nullopt;
                                   }
                                   return "hurt: health=" + std::to_string(health->current()) +
                                          "/" + std::to_string(health->max());
                               });
              });
}

}  // namespace survival
