// Match verbs: the countdown and the rounds as the bot's client sees them.

#include <cstdio>
#include <memory>

#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "game/match/game_manager.h"
#include "game/match/match_round.h"
#include "game/monsters/monster.h"

namespace survival {

namespace {

/// The spawned copies; a client's own scene copies stand idle.
template <class T>
T* Spawned(World& world) {
    // A netId of 0 marks a copy the server has not spawned, so it is passed over even when it
    // comes first in the search. Null means no spawned copy exists yet, and the callers treat that
    // as "keep waiting" or "nothing to print".
    for (T* found : world.FindObjectsOfType<T>())
        if (found->identity() && found->identity()->netId() != 0) return found;
    return nullptr;
}

// Formats with a fixed number of decimals, so Fixed(12.346, 2) gives "12.35". snprintf is bounded
// by the buffer: a text over 31 characters is cut short, not written past the end.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Prefers the client's network time, so printed times follow the clock shared with the server. A
// world without a NetworkClient falls back to its own time.
std::string NetworkTime(World& world) {
    const NetworkClient* client = world.GetSystem<NetworkClient>();
    return Fixed(client ? client->networkTime() : world.time().time(), 2);
}

// Serves both as the "match" printer and as the closing line of UntilMatch, so a change of format
// here shows in three verbs. Nullopt means no spawned match round exists.
std::optional<std::string> MatchLine(BotContext& context) {
    const MatchRound* match = Spawned<MatchRound>(context.world);
    if (!match) return std::nullopt;
    const GameManager* manager = match->GetComponent<GameManager>();
    // The manager is looked up on the match's own object. A missing manager and an empty countdown
    // text both end up as "countdown=none".
    const std::string countdown = manager ? manager->CountdownText(manager->countdown) : "";
    return std::string("match: phase=") + PhaseName(match->currentPhase()) +
           " round=" + std::to_string(match->round.get()) +
           " zone=" + Fixed(match->zoneRadius.get(), 1) +
           " countdown=" + (countdown.empty() ? "none" : countdown);
}

// Looks for the spawned monster whose name the manager holds in `zombie`. "unseen" covers both a
// monster that is absent and one that has no net id yet.
std::string ZombieState(World& world, const GameManager& manager) {
    for (Monster* monster : world.FindObjectsOfType<Monster>())
        if (monster->name() == manager.zombie && monster->identity() &&
            monster->identity()->netId() != 0)
            return monster->state.get();
    return "unseen";
}

/// Prints each numeral as it comes; done with the line of its end.
std::unique_ptr<BotTask> AwaitCountdown(double seconds) {
    // The last numeral seen, with -1 for "none yet". It sits behind a shared pointer because the
    // callback is not mutable but must remember the value from one poll to the next.
    auto shown = std::make_shared<int32_t>(-1);
    return Until(
        seconds, "await-countdown", [shown](BotContext& context) -> std::optional<std::string> {
            const GameManager* manager = Spawned<GameManager>(context.world);
            // An unchanged numeral returns early, so each value is printed once however often the
            // task is polled.
            if (!manager || manager->countdown.get() == *shown) return std::nullopt;
            const int32_t now = manager->countdown.get();
            // Both flags must be worked out before `*shown` is overwritten. With polls reading 0,
            // 3, 2, 1, 0 the first 0 is swallowed, 3, 2 and 1 are printed, and the last 0 ends the
            // wait as "over".
            const bool over = *shown > 0 && now == 0;
            const bool first = *shown < 0;
            *shown = now;
            // A zero on the first look means the countdown has not begun, not that it has ended.
            // It is still stored, so the next numeral counts as a change.
            if (first && now == 0) return std::nullopt;
            const std::string line =
                "countdown: " + (over ? std::string("over") : manager->CountdownText(now)) +
                " at=" + NetworkTime(context.world) +
                " zombie=" + ZombieState(context.world, *manager);
            // The closing line is returned, which ends the wait, while the numerals before it are
            // printed and the wait goes on.
            if (over) return line;
            context.print(line);
            return std::nullopt;
        });
}

/// The match line once `reached` holds for the bot's view of the match.
std::unique_ptr<BotTask> UntilMatch(double seconds, std::string what,
                                    std::function<bool(const MatchRound&)> reached) {
    return Until(seconds, std::move(what),
                 [reached](BotContext& context) -> std::optional<std::string> {
                     // The round is looked up again on each poll, so the wait may start before the
                     // match is spawned and no pointer is kept between polls.
                     const MatchRound* match = Spawned<MatchRound>(context.world);
                     if (!match || !reached(*match)) return std::nullopt;
                     return MatchLine(context);
                 });
}

// Lets until-phase turn down a misspelt phase when the action is parsed. Without it the name would
// match no phase and the bot would wait out its whole time limit.
bool KnownPhase(const std::string& name) {
    for (MatchPhase phase : {MatchPhase::Off, MatchPhase::Waiting, MatchPhase::Countdown,
                             MatchPhase::Running, MatchPhase::Over})
        if (name == PhaseName(phase)) return true;
    return false;
}

}  // namespace

void AddMatchBotVerbs(BotVerbs& verbs) {
    verbs.AddPrinter("match", MatchLine);
    verbs.Add("await-countdown", "SECONDS",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  // The argument count is tested before args[0] is read, so a missing argument and
                  // an unreadable number share one error.
                  const auto seconds =
                      action.args.size() == 1 ? ParseSeconds(action.args[0]) : std::nullopt;
                  if (!seconds) {
                      error = "await-countdown takes SECONDS";
                      return nullptr;
                  }
                  return AwaitCountdown(*seconds);
              });
    verbs.Add(
        "until-round", "N SECONDS",
        [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
            const auto number = action.args.size() == 2 ? ParseIndex(action.args[0]) : std::nullopt;
            const auto seconds =
                action.args.size() == 2 ? ParseSeconds(action.args[1]) : std::nullopt;
            if (!number || !seconds) {
                error = "until-round takes N SECONDS";
                return nullptr;
            }
            // "At least N" rather than "exactly N": with N = 3 and the match already in round 5,
            // the first poll that sees the match ends the wait. A round that passes between two
            // polls is not missed either.
            return UntilMatch(*seconds, "until-round",
                              [n = *number](const MatchRound& m) { return m.round.get() >= n; });
        });
    verbs.Add("until-phase", "PHASE SECONDS",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  const auto seconds =
                      action.args.size() == 2 ? ParseSeconds(action.args[1]) : std::nullopt;
                  // The order matters: `seconds` is set only when there are exactly two arguments,
                  // so args[0] is within bounds by the time KnownPhase reads it.
                  if (!seconds || !KnownPhase(action.args[0])) {
                      error =
                          "until-phase takes PHASE (off, waiting, countdown, running or over) "
                          "SECONDS";
                      return nullptr;
                  }
                  return UntilMatch(*seconds, "until-phase",
                                    [phase = action.args[0]](const MatchRound& m) {
                                        return phase == PhaseName(m.currentPhase());
                                    });
              });
}

}  // namespace survival
