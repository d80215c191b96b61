/*
 * Provides the basic script verbs for waiting, waiting on a stat and printing, along with the
 * number parser and the timed wait they build on. A factory checks the arguments and returns a
 * task, which is then polled until it stops answering Running. Deadlines are in world time and
 * start at a task's first poll, not when the task is made. The stats and position printers give no
 * line while there is no local player; the print verb then reports that there is nothing to print
 * yet.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "game/player/player.h"
#include "game/survival/energies.h"

namespace survival {

// Accepts the text only if all of it is a finite number of zero or more: "2.5" passes, while
// "2.5s", "+2", "-1" and empty text give nullopt. until-stat also uses it for ATLEAST, so that
// threshold cannot be negative either.
std::optional<double> ParseSeconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". An infinite wait would never end, and a NaN would
    // slip past the test for negative values, hence isfinite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0)
        return std::nullopt;
    return value;
}

// Polls done until it returns a line, which is printed, or until the given seconds have passed
// since the first poll.
std::unique_ptr<BotTask> Until(double seconds, std::string what,
                               std::function<std::optional<std::string>(BotContext&)> done) {
    auto giveUpAt = std::make_shared<double>(-1);
    return MakeBotTask([=](BotContext& context, BotTask& task) {
        const double now = context.world.time().time();
        if (*giveUpAt < 0) *giveUpAt = now + seconds;
        // Asked before the deadline is looked at, so even a limit of 0 seconds gets one try.
        if (auto line = done(context)) {
            context.print(*line);
            return BotTask::Status::Done;
        }
        if (now < *giveUpAt) return BotTask::Status::Running;
        // to_string writes six decimals, so a limit of 5 reads "5.000000 s".
        task.failure = what + ": not within " + std::to_string(seconds) + " s";
        return BotTask::Status::Failed;
    });
}

namespace {

// Writes " health=80/100", or " health=-" when the player has no such energy, so a line keeps the
// same fields in the same order.
void AppendEnergy(std::ostringstream& line, const char* name, const Energy* energy) {
    line << " " << name << "=";
    if (energy)
        line << energy->current() << "/" << energy->max();
    else
        line << "-";
}

std::optional<std::string> PrintStats(BotContext& context) {
    Player* player = context.localPlayer();
    if (!player) return std::nullopt;
    std::ostringstream line;
    line << "stats:";
    AppendEnergy(line, "health", player->health());
    AppendEnergy(line, "hydration", player->hydration());
    AppendEnergy(line, "nutrition", player->nutrition());
    AppendEnergy(line, "temperature", player->temperature());
    AppendEnergy(line, "endurance", player->endurance());
    return line.str();
}

// Null means either an unknown name or an energy the player lacks. until-stat rules out the first
// by checking against kNames, so a new stat has to be added in both places.
const Energy* EnergyNamed(const Player& player, const std::string& name) {
    if (name == "health") return player.health();
    if (name == "hydration") return player.hydration();
    if (name == "nutrition") return player.nutrition();
    if (name == "temperature") return player.temperature();
    if (name == "endurance") return player.endurance();
    return nullptr;
}

// Coordinates use the stream's default of six significant digits: 1234.567 prints as 1234.57.
std::optional<std::string> PrintPosition(BotContext& context) {
    Player* player = context.localPlayer();
    if (!player) return std::nullopt;
    const Vec3 at = player->transform().position();
    std::ostringstream line;
    line << "position: " << at.x << "," << at.y << "," << at.z;
    return line.str();
}

}  // namespace

void AddCommonBotVerbs(BotVerbs& verbs) {
    verbs.Add("wait", "SECONDS",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  const auto seconds =
                      action.args.size() == 1 ? ParseSeconds(action.args[0]) : std::nullopt;
                  if (!seconds) {
                      error = "wait takes SECONDS";
                      return nullptr;
                  }
                  auto until = std::make_shared<double>(-1);
                  return MakeBotTask([seconds = *seconds, until](BotContext& context, BotTask&) {
                      const double now = context.world.time().time();
                      // The wait starts at the first poll: 2.5 seconds begun at 100 ends on the
                      // first poll at or after 102.5, and 0 ends at once. No player is needed.
                      if (*until < 0) *until = now + seconds;
                      return now >= *until ? BotTask::Status::Done : BotTask::Status::Running;
                  });
              });
    verbs.AddPrinter("stats", PrintStats);
    verbs.Add("until-stat", "NAME ATLEAST SECONDS",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  static const char* const kNames[] = {"health", "hydration", "nutrition",
                                                       "temperature", "endurance"};
                  // Checks the count and the name together, so a misspelt stat is an error at once
                  // instead of a wait that runs to its limit. The && also keeps args[0] from being
                  // read when the count is wrong, and known does the same for the two parses
                  // below.
                  const bool known =
                      action.args.size() == 3 && std::find(std::begin(kNames), std::end(kNames),
                                                           action.args[0]) != std::end(kNames);
                  const auto least = known ? ParseSeconds(action.args[1]) : std::nullopt;
                  const auto seconds = known ? ParseSeconds(action.args[2]) : std::nullopt;
                  if (!least || !seconds) {
                      error =
                          "until-stat takes NAME (health, hydration, nutrition, temperature or "
                          "endurance) ATLEAST SECONDS";
                      return nullptr;
                  }
                  return Until(*seconds, "until-stat",
                               [name = action.args[0],
                                least = *least](BotContext& context) -> std::optional<std::string> {
                                   const Player* player = context.localPlayer();
                                   const Energy* energy =
                                       player ? EnergyNamed(*player, name) : nullptr;
                                   // A missing player or energy counts as not there yet, so the
                                   // verb also waits through a spawn. Reaching the threshold
                                   // exactly is enough: 50 satisfies 50.
                                   if (!energy || energy->current() < least) return std::nullopt;
                                   return PrintStats(context);
                               });
              });
    verbs.AddPrinter("position", PrintPosition);
    verbs.Add(
        "print", "WHAT",
        [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
            // The lookup happens when the task is made, so the printer must be registered by then.
            // The task keeps a pointer to it, so the entry must stay in place until the task has
            // run.
            const BotVerbs::Printer* printer =
                action.args.size() == 1 ? AllBotVerbs().FindPrinter(action.args[0]) : nullptr;
            if (!printer) {
                error = "print takes one of what the bot can show";
                return nullptr;
            }
            return MakeInstantTask([printer](BotContext& context) -> std::optional<std::string> {
                const auto line = (*printer)(context);
                if (!line) return "nothing to print yet";
                context.print(*line);
                return std::nullopt;
            });
        });
}

}  // namespace survival
