// The bot's action scripts: parsing, checking every verb before anything runs, and running the
// actions in order with failures reported and counted.

#include <gtest/gtest.h>

#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/input/scripted_input.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// The empty pieces made by ";;" and by the final "; " yield no action, so three remain.
TEST(BotScript, SplitsActionsOnSemicolonsAndKeepsTheFreeText) {
    const auto actions = ParseBotScript(" wait 1 ;; say  hello   there ;print stats; ");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].verb, "wait");
    EXPECT_EQ(actions[0].args, std::vector<std::string>{"1"});
    EXPECT_EQ(actions[1].verb, "say");
    // The spaces around the text are dropped, but the three between its words survive; splitting
    // into args would lose them.
    EXPECT_EQ(actions[1].rest, "hello   there");
    EXPECT_EQ(actions[2].args, std::vector<std::string>{"stats"});
}

// Validate returns nullopt for a good script, otherwise one message for the first action that
// fails: the verb, a colon and the arguments it takes. An unknown verb has no usage to show, so
// its message has another form.
TEST(BotScript, ValidationNamesTheFirstBadAction) {
    EXPECT_EQ(BotScriptRunner(ParseBotScript("wait 1; print stats")).Validate(), std::nullopt);
    EXPECT_EQ(BotScriptRunner(ParseBotScript("wait 1; fly away")).Validate(),
              "unknown action: fly");
    EXPECT_EQ(BotScriptRunner(ParseBotScript("wait soon")).Validate(), "wait: wait takes SECONDS");
    EXPECT_EQ(BotScriptRunner(ParseBotScript("print everything")).Validate(),
              "print: print takes one of what the bot can show");
    // Text may hold spaces, so "a b" is all one message to Bob, and coordinates may be negative or
    // fractional.
    EXPECT_EQ(BotScriptRunner(ParseBotScript("say hi; whisper Bob a b; walk -3.5 40")).Validate(),
              std::nullopt);
    EXPECT_EQ(BotScriptRunner(ParseBotScript("say")).Validate(), "say: say takes TEXT");
    EXPECT_EQ(BotScriptRunner(ParseBotScript("whisper Bob")).Validate(),
              "whisper: whisper takes NAME TEXT");
    // Standard number parsing accepts nan, so a coordinate must also be checked for being finite.
    EXPECT_EQ(BotScriptRunner(ParseBotScript("walk 1 nan")).Validate(), "walk: walk takes X Z");
}

// The first row strings valid actions together and expects nullopt; each later row breaks one
// rule: a missing argument, a negative time, or an infinite one, which can parse as a number but
// would never run out.
TEST(BotScript, MonsterVerbsCheckTheirArguments) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"monster Wolf; walk-to-monster Wolf; until-monster Wolf DEAD 5; until-hurt 2.5",
         std::nullopt},
        {"monster", "monster: monster takes NAME"},
        {"walk-to-monster", "walk-to-monster: walk-to-monster takes NAME"},
        {"until-monster Wolf DEAD", "until-monster: until-monster takes NAME STATE SECONDS"},
        {"until-monster Wolf DEAD -1", "until-monster: until-monster takes NAME STATE SECONDS"},
        {"until-hurt inf", "until-hurt: until-hurt takes SECONDS"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(BotScriptRunner(ParseBotScript(script)).Validate(), expected) << script;
}

// A round must be numeric, so "two" fails, and a phase must be one of the five listed in the
// message, which "playing" is not.
TEST(BotScript, MatchVerbsCheckTheirArguments) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"print match; await-countdown 30; until-round 2 60; until-phase running 5", std::nullopt},
        {"await-countdown", "await-countdown: await-countdown takes SECONDS"},
        {"until-round two 5", "until-round: until-round takes N SECONDS"},
        {"until-round 2", "until-round: until-round takes N SECONDS"},
        {"until-phase playing 5",
         "until-phase: until-phase takes PHASE (off, waiting, "
         "countdown, running or over) SECONDS"},
    };
    for (const auto& [script, problem] : cases)
        EXPECT_EQ(BotScriptRunner(ParseBotScript(script)).Validate(), problem) << script;
}

// Places are checked by form alone: Validate gets no world, so it cannot tell whether a furnace is
// near. An index must be a number from 0 up and a furnace slot one of three names, so bag:-1,
// box:a and furnace:ash all fail.
TEST(BotScript, StationVerbsCheckTheirPlaces) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"craft Axe; open furnace; open box; move bag:3 furnace:ingredient", std::nullopt},
        {"move furnace:result bag:0; move box:2 bag:4; split box:0 box:1", std::nullopt},
        {"craft", "craft: craft takes RECIPE"},
        {"open chest", "open: open takes furnace or box"},
        {"move bag:1", "move: move takes FROM TO (bag:N, box:N, furnace:ingredient|fuel|result)"},
        {"move bag:-1 box:0",
         "move: move takes FROM TO (bag:N, box:N, furnace:ingredient|fuel|result)"},
        {"split box:a box:1",
         "split: split takes FROM TO (bag:N, box:N, furnace:ingredient|fuel|result)"},
        {"move furnace:ash bag:1",
         "move: move takes FROM TO (bag:N, box:N, furnace:ingredient|fuel|result)"},
    };
    for (const auto& [script, problem] : cases)
        EXPECT_EQ(BotScriptRunner(ParseBotScript(script)).Validate(), problem) << script;
}

// Square brackets mark an optional argument: pickup takes no item or one, but not two. A count of
// -1 is refused, while until-stat accepts a time of 0.
TEST(BotScript, ItemVerbsCheckTheirArguments) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"select 3; use; use-bag 0; swap-bag 0 1; split-hotbar 2 3; bag-to-hotbar 1 3; "
         "merge-hotbar-bag 3 1; drop-hotbar 0; pickup; pickup WaterBottle; "
         "await-drops Wood 2; print inventory; print hotbar; "
         "print equipment; print drops",
         std::nullopt},
        {"select first", "select: select takes SLOT"},
        {"use 1", "use: use takes nothing (it uses the selected hotbar slot)"},
        {"swap-bag 1", "swap-bag: swap-bag takes FROM TO"},
        {"merge-bag-hotbar 1 x", "merge-bag-hotbar: merge-bag-hotbar takes BAGSLOT HOTBARSLOT"},
        {"pickup Wood Stone", "pickup: pickup takes [ITEM]"},
        {"await-drops Wood -1", "await-drops: await-drops takes ITEM COUNT"},
        {"until-stat hydration 50 10; until-stat health 1 0", std::nullopt},
        {"until-stat thirst 50 10",
         "until-stat: until-stat takes NAME (health, hydration, nutrition, temperature or "
         "endurance) ATLEAST SECONDS"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(BotScriptRunner(ParseBotScript(script)).Validate(), expected) << script;
}

// Validate is not called here, so the unknown verb reaches the running script and fails there like
// any other action.
TEST(BotScript, RunsInOrderWaitsOnWorldTimeAndGoesOnAfterAFailure) {
    BotVerbs verbs;
    AddCommonBotVerbs(verbs);
    std::vector<std::string> ran;
    // The factory only builds the task; the text is copied into it so that it does not depend on
    // the action still existing when it runs.
    verbs.Add("note", "TEXT", [&](const BotAction& action, std::string&) {
        return MakeInstantTask(
            [&ran, text = action.rest](BotContext&) -> std::optional<std::string> {
                ran.push_back(text);
                if (text == "bad") return "it was bad";
                return std::nullopt;
            });
    });
    test::TestWorld world;
    ScriptedInput input;
    std::vector<std::string> printed;
    BotContext context{world, input, [&](const std::string& line) { printed.push_back(line); }};
    BotScriptRunner runner(ParseBotScript("note a; note bad; wait 0.2; nothing; note c"), verbs);
    int frames = 0;
    // The limit of 100 keeps a stuck script from looping forever; the finished check below then
    // fails.
    for (; frames < 100 && !runner.finished(); ++frames) {
        runner.Step(context);
        // World time advances only here, 0.02 s a frame, so the 0.2 s wait needs about ten frames;
        // the other four actions add about one each, some 14 in all.
        world.Step(1, 0.02f);
    }
    EXPECT_TRUE(runner.finished());
    EXPECT_GE(frames, 10) << "the wait holds the script for 0.2 s of world time";
    EXPECT_LE(frames, 16) << "one action a frame";
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "bad", "c"}));
    // Only failures are printed, in script order.
    EXPECT_EQ(printed, (std::vector<std::string>{"action failed: it was bad",
                                                 "action failed: unknown action: nothing"}));
    EXPECT_EQ(runner.failures(), 2);
}

}  // namespace
}  // namespace survival
