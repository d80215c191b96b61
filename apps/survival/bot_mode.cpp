#include "apps/survival/bot_mode.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "apps/survival/bot/bot_client.h"
#include "apps/survival/game_world.h"
#include "engine/core/log.h"
#include "engine/net/enet_transport.h"

namespace survival {

namespace {

// Bots of one process log in one after another, so each walks off its spawn before the next
// may arrive there.
constexpr double kLoginInterval = 1.5;

std::vector<BotSetup> SetupsFor(const Options& options) {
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
    if (!stats) return;
    const Vec3& at = stats->position;
    std::cout << "bot " << bot.setup().account << ": moves=" << stats->moves
              << " resets=" << stats->resets << " cheats=" << stats->cheats
              << " refused=" << stats->refused << " at=" << at.x << "," << at.y << "," << at.z
              << std::endl;
}

}  // namespace

int RunBot(const Options& options, const app::QuitFlag& quit) {
    if (!ParseServerAddress(options.connect)) {
        std::cerr << "bad address: " << options.connect << "\n";
        return 2;
    }
    if (!options.create.empty() && !LoginFlow::ParseCreate(options.create)) {
        std::cerr << "--create takes CLASSINDEX:NAME\n";
        return 2;
    }
    if (!options.cheat.empty() && !ParseBotCheat(options.cheat)) {
        std::cerr << "--cheat takes speed, teleport or dead-move\n";
        return 2;
    }
    const auto content = LoadContentOrLog(options);
    if (!content) return 1;

    std::vector<std::unique_ptr<BotClient>> bots;
    for (BotSetup& setup : SetupsFor(options))
        bots.push_back(std::make_unique<BotClient>(content, options, std::move(setup)));
    auto clock = std::make_shared<RealClock>();
    const double begin = clock->Now();
    std::vector<double> last(bots.size(), -1);
    bool failed = false;

    // One frame per fixed step for every bot, on one thread.
    const double frame = 1.0 / 50;
    double next = begin;
    while (!quit.requested() && !failed) {
        bool allDone = true;
        for (std::size_t i = 0; i < bots.size(); ++i) {
            const double now = clock->Now();
            if (last[i] < 0) {
                if (now < begin + kLoginInterval * static_cast<double>(i)) {
                    allDone = false;
                    continue;
                }
                if (!bots[i]->Start(clock)) {
                    failed = true;
                    break;
                }
                last[i] = now;
            }
            bots[i]->Frame(static_cast<float>(now - last[i]));
            last[i] = now;
            allDone = allDone && bots[i]->done();
        }
        if (allDone) break;
        next = std::max(next + frame, clock->Now());
        std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                      std::chrono::duration<double>(next - clock->Now()));
    }
    bool completed = !failed;
    for (auto& bot : bots) {
        bot->Stop();
        completed = completed && bot->completed();
    }
    for (const auto& bot : bots)
        PrintSummary(*bot);
    if (completed) std::cout << "completed" << std::endl;
    return completed ? 0 : 1;
}

}  // namespace survival
