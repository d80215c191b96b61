/*
 * Drives bots through the game without a window. RunBot checks the text options first, then loads
 * the content once, shares it among the bots and splits them over threads; the calling thread
 * takes a share too. RunBotShare is the loop of one thread: it starts its bots at staggered times,
 * frames them at a steady pace and stops them at the end. The threads share the clock, the quit
 * flag and `failed`, through which one bot that cannot start ends the loops of the others.
 */
#include "apps/survival/bot_mode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "apps/survival/bot/bot_client.h"
#include "apps/survival/bot/bot_script.h"
#include "apps/survival/game_world.h"
#include "engine/core/log.h"
#include "engine/net/enet_transport.h"

namespace survival {

namespace {

// Builds one setup per bot, all holding the same lanes and output. With several bots, or a
// `firstBot` of 0 or more, names get the bot's number: account "bot" with count 2 and firstBot 5
// gives "bot_5" and "bot_6". A single bot without `firstBot` keeps its plain account and an empty
// label.
std::vector<BotSetup> SetupsFor(const Options& options, const std::shared_ptr<BotOutput>& out) {
    std::vector<BotSetup> setups;
    const bool numbered = options.count > 1 || options.firstBot >= 0;
    const int first = std::max(options.firstBot, 0);
    auto lanes = std::make_shared<BotLanes>();
    std::string character;
    if (const auto create = LoginFlow::ParseCreate(options.create)) character = create->name;
    for (int i = 0; i < options.count; ++i) {
        BotSetup setup;
        setup.number = first + i;
        setup.account = options.account;
        setup.lanes = lanes;
        setup.output = out;
        if (numbered) {
            const std::string suffix = "_" + std::to_string(setup.number);
            setup.account += suffix;
            if (!character.empty()) setup.character = character + suffix;
            setup.label = "[" + setup.account + "] ";
        }
        setups.push_back(std::move(setup));
    }
    return setups;
}

void PrintSummary(const BotClient& bot) {
    const auto stats = bot.stats();
    // A bot without stats gets no summary line.
    if (!stats) return;
    const Vec3& at = stats->position;
    std::cout << "bot " << bot.setup().account << ": moves=" << stats->moves
              << " resets=" << stats->resets << " cheats=" << stats->cheats
              << " refused=" << stats->refused << " at=" << at.x << "," << at.y << "," << at.z
              << std::endl;
}

}  // namespace

void RunBotShare(std::vector<std::unique_ptr<BotClient>>& bots, std::size_t first,
                 std::size_t stride, double interval, double begin,
                 const std::shared_ptr<RealClock>& clock, const app::QuitFlag& quit,
                 std::atomic<bool>& failed) {
    // Time of each bot's previous frame; -1 marks a bot that has not started. It is indexed like
    // `bots`, so the slots of other shares stay unused.
    std::vector<double> last(bots.size(), -1);
    const double frame = 1.0 / 50;
    double next = clock->Now();
    while (!quit.requested() && !failed) {
        bool allDone = true;
        for (std::size_t i = first; i < bots.size(); i += stride) {
            const double now = clock->Now();
            if (last[i] < 0) {
                // The start time depends on the index in the whole list, not in the share, so
                // logins stay spaced across threads: with an interval of 0.5, bot 4 starts 2
                // seconds after `begin`. A waiting bot keeps the loop from counting as done.
                if (now < begin + interval * static_cast<double>(i)) {
                    allDone = false;
                    continue;
                }
                if (!bots[i]->Start(clock)) {
                    failed = true;
                    break;
                }
                // Makes the first frame's step 0 rather than the time since the clock began.
                last[i] = now;
            }
            bots[i]->Frame(static_cast<float>(now - last[i]));
            last[i] = now;
            allDone = allDone && bots[i]->done();
        }
        if (allDone) break;
        // Frames are due 0.02 seconds apart. A pass that took longer moves the schedule to now, so
        // lost time is not made up by a burst of frames.
        next = std::max(next + frame, clock->Now());
        std::this_thread::sleep_for(std::chrono::duration<double>(next - clock->Now()));
    }
    for (std::size_t i = first; i < bots.size(); i += stride)
        bots[i]->Stop();
}

int RunBot(const Options& options, const app::QuitFlag& quit) {
    // Wrong options return 2 before the content is loaded; later failures return 1.
    if (!ParseServerAddress(options.connect)) {
        std::cerr << "bad address: " << options.connect << "\n";
        return 2;
    }
    if (!options.create.empty() && !LoginFlow::ParseCreate(options.create)) {
        std::cerr << "--create takes CLASSINDEX:NAME\n";
        return 2;
    }
    if (!options.cheat.empty() && !ParseBotCheat(options.cheat)) {
        std::cerr << "--cheat takes speed, teleport, dead-move or fly\n";
        return 2;
    }
    if (const auto problem = BotScriptRunner(ParseBotScript(options.doScript)).Validate()) {
        std::cerr << "--do: " << *problem << "\n";
        return 2;
    }
    const auto content = LoadContentOrLog(options);
    if (!content) return 1;

    std::vector<std::unique_ptr<BotClient>> bots;
    auto output = std::make_shared<BotOutput>();
    for (BotSetup& setup : SetupsFor(options, output))
        bots.push_back(std::make_unique<BotClient>(content, options, std::move(setup)));
    // Each bot has its own world, so bots run side by side on threads of their own.
    const auto threads = static_cast<std::size_t>(std::clamp(
        options.threads > 0 ? options.threads : (options.count + 19) / 20, 1, options.count));
    auto clock = std::make_shared<RealClock>();
    // Taken once for all threads, so that their start times count from the same moment.
    const double begin = clock->Now();
    std::atomic<bool> failed = false;
    std::vector<std::thread> pool;
    // Share 0 is left for this thread. By default there is one thread per 20 bots, rounded up: 45
    // bots give 3 threads, and thread 1 takes bots 1, 4, 7 and so on.
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(RunBotShare, std::ref(bots), t, threads, options.loginInterval, begin,
                          clock, std::cref(quit), std::ref(failed));
    RunBotShare(bots, 0, threads, options.loginInterval, begin, clock, quit, failed);
    for (std::thread& thread : pool)
        thread.join();

    // Read after the joins, when no thread touches the bots any more. A quit before a bot has
    // completed therefore also yields 1.
    bool completed = !failed;
    for (const auto& bot : bots) {
        completed = completed && bot->completed();
        PrintSummary(*bot);
    }
    if (completed) std::cout << "completed" << std::endl;
    return completed ? 0 : 1;
}

}  // namespace survival
