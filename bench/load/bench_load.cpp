// The movement load test: a dedicated server in this process and N walking bots of the real
// program in child processes, for N = 50, 100, 200, then in steps of 100. Per N it reports the
// server's CPU time per tick (mean and 99th percentile), the wall time per tick, the bytes per
// second per client in each direction (ENet's headers included) and the position resets the
// bots received, and stops once the 99th percentile reaches 10 ms or the bots cannot all get
// into the world in time.
//
//   bench_load [--max N] [--seconds S] [--settle S] [--bots-per-process K]
//              [--login-timeout S] [--connections C] [--log-level LEVEL] [--keep]
//              [--counts N1,N2,...] [--login-burst K1,K2,...]
//
// --counts measures exactly these bot counts (still stopping at the first that fails);
// --login-burst then lets K new bots log in at once while the N bots play, and reports the
// tick during the burst and the logins the server answered per second;
// --keep leaves the temporary folder (database and bot output) in place.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/survival/options.h"
#include "bench/load/bot_fleet.h"
#include "bench/load/load_server.h"
#include "bench/load/tick_stats.h"
#include "engine/core/log.h"

namespace survival::bench {
namespace {

constexpr double kTickBudgetMs = 10;

struct Settings {
    int max = 100000;
    double seconds = 20;
    double settle = 3;
    // One process holds the bots (on a thread per ten), so they share their lane choices and
    // log in one after another instead of landing on the spawns together.
    int botsPerProcess = 400;
    double loginTimeout = 400;
    int connections = 4095;
    std::string logLevel = "warning";
    bool keep = false;
    /// Replaces the usual sequence of bot counts when given.
    std::vector<int> counts;
    /// Sizes of the login bursts measured while each round's bots play.
    std::vector<int> loginBursts;
};

struct Burst {
    int logins = 0;
    std::size_t answered = 0;
    double seconds = 0;    // from the bots' start to the last answer
    double perSecond = 0;  // between the first and the last answer
    TickStats cpu;
    TickStats wall;
    std::size_t ticks = 0;
};

struct Round {
    int bots = 0;
    std::size_t inWorld = 0;
    bool loggedIn = false;
    TickStats cpu;
    TickStats wall;
    std::size_t ticks = 0;
    double upPerClient = 0;
    double downPerClient = 0;
    double botCores = 0;
    int processes = 0;
    BotTotals totals;
    double loginSeconds = 0;
    // The server's view of the window: new routes (every reset) and position-check resets.
    long long serverResets = 0;
    long long rubbered = 0;
    std::vector<Burst> bursts;
};

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: bench_load [--max N] [--seconds S] [--settle S] [--bots-per-process K]\n"
                 "                  [--login-timeout S] [--connections C] [--log-level LEVEL] "
                 "[--keep]\n"
                 "                  [--counts N1,N2,...] [--login-burst K1,K2,...]\n");
}

std::optional<Settings> ParseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--keep") {
            settings.keep = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        const bool numeric = end && *end == '\0' && number > 0;
        if (flag == "--log-level") {
            settings.logLevel = value;
            continue;
        }
        if (flag == "--counts" || flag == "--login-burst") {
            std::istringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) {
                const int count = std::atoi(item.c_str());
                if (count < 1) return std::nullopt;
                (flag == "--counts" ? settings.counts : settings.loginBursts).push_back(count);
            }
            continue;
        }
        if (!numeric) return std::nullopt;
        if (flag == "--max")
            settings.max = static_cast<int>(number);
        else if (flag == "--seconds")
            settings.seconds = number;
        else if (flag == "--settle")
            settings.settle = number;
        else if (flag == "--bots-per-process")
            settings.botsPerProcess = static_cast<int>(number);
        else if (flag == "--login-timeout")
            settings.loginTimeout = number;
        else if (flag == "--connections")
            settings.connections = static_cast<int>(number);
        else
            return std::nullopt;
    }
    if (settings.max < 1 || settings.botsPerProcess < 1) return std::nullopt;
    return settings;
}

// 50, 100, 200, 300, ... up to `max`; `max` itself closes the list when it falls between.
std::vector<int> BotCounts(int max) {
    std::vector<int> counts;
    for (int n : {50, 100, 200})
        if (n <= max) counts.push_back(n);
    for (int n = 300; n <= max; n += 100)
        counts.push_back(n);
    if (counts.empty() || counts.back() < max) counts.push_back(max);
    return counts;
}

// `logins` new bots log in at once (one process) while the round's bots play.
Burst MeasureBurst(LoadServer& server, const BotLaunch& players, int logins, int firstBot) {
    Burst burst;
    burst.logins = logins;
    BotLaunch launch = players;
    launch.loginOnly = true;
    launch.firstBot = firstBot;
    launch.count = logins;
    launch.botsPerProcess = logins;
    launch.loginInterval = 0;
    launch.playSeconds = 3;
    const std::size_t before = server.loginsAccepted();
    server.Record(true);
    const auto start = std::chrono::steady_clock::now();
    BotFleet fleet(launch);
    server.RunUntil([&] { return server.loginsAccepted() - before >= std::size_t(logins); }, 60);
    server.Record(false);
    burst.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    burst.answered = server.loginsAccepted() - before;
    const auto& times = server.loginTimes();
    if (burst.answered > 1)
        burst.perSecond = static_cast<double>(burst.answered - 1) / (times.back() - times[before]);
    const auto cpu = server.TakeCpuTimes();
    burst.ticks = cpu.size();
    burst.cpu = Summarize(cpu);
    burst.wall = Summarize(server.TakeWallTimes());
    fleet.RequestStop();
    server.RunUntil([&] { return fleet.AllExited(); }, 30);
    return burst;
}

Round RunRound(LoadServer& server, const Settings& settings, int bots, int firstBot,
               const std::filesystem::path& logFolder) {
    Round round;
    round.bots = bots;
    BotLaunch launch;
    launch.program = SURVIVAL_PROGRAM;
    launch.address = "127.0.0.1:" + std::to_string(server.port());
    launch.firstBot = firstBot;
    launch.count = bots;
    launch.botsPerProcess = settings.botsPerProcess;
    launch.flowTimeout = settings.loginTimeout;
    // Long enough that no bot leaves before the window ends; the bench stops them itself.
    launch.playSeconds = settings.loginTimeout + settings.settle + settings.seconds + 30;
    launch.logFolder = logFolder;

    std::fprintf(stderr, "N=%d: starting the bots\n", bots);
    BotFleet fleet(launch);
    round.processes = fleet.processCount();
    if (!fleet.started()) {
        std::fprintf(stderr, "N=%d: could not start %s\n", bots, launch.program.c_str());
        return round;
    }
    const auto before = std::chrono::steady_clock::now();
    round.loggedIn = server.RunUntil(
        [&] {
            return server.onlinePlayers() >= static_cast<std::size_t>(bots) || fleet.AllExited();
        },
        settings.loginTimeout);
    round.loggedIn = round.loggedIn && server.onlinePlayers() >= static_cast<std::size_t>(bots);
    round.loginSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    round.inWorld = server.onlinePlayers();
    if (!round.loggedIn) {
        std::fprintf(stderr,
                     "N=%d: only %zu of %d bots in the world after %.1f s; first bot log:\n%s",
                     bots, round.inWorld, bots, round.loginSeconds, fleet.OutputTail(10).c_str());
    } else {
        std::fprintf(stderr, "N=%d: all in the world after %.1f s, measuring\n", bots,
                     round.loginSeconds);
        server.RunUntil([] { return false; }, settings.settle);

        const uint64_t sentBefore = server.sentBytes();
        const uint64_t receivedBefore = server.receivedBytes();
        const double botCpuBefore = fleet.CpuSeconds();
        const long long resetsBefore = server.resets();
        const long long positionCheckBefore = server.positionCheckResets();
        const auto windowStart = std::chrono::steady_clock::now();
        server.Record(true);
        server.RunUntil([] { return false; }, settings.seconds);
        server.Record(false);
        round.serverResets = server.resets() - resetsBefore;
        round.rubbered = server.positionCheckResets() - positionCheckBefore;
        const double window =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - windowStart).count();
        round.botCores = (fleet.CpuSeconds() - botCpuBefore) / window;
        round.inWorld = server.onlinePlayers();
        if (round.inWorld < static_cast<std::size_t>(bots))
            std::fprintf(stderr, "N=%d: only %zu bots left in the world at the end of the window\n",
                         bots, round.inWorld);
        const double perClient = window * bots;
        round.upPerClient =
            static_cast<double>(server.receivedBytes() - receivedBefore) / perClient;
        round.downPerClient = static_cast<double>(server.sentBytes() - sentBefore) / perClient;
        const auto cpu = server.TakeCpuTimes();
        round.ticks = cpu.size();
        round.cpu = Summarize(cpu);
        round.wall = Summarize(server.TakeWallTimes());
        int burstBot = firstBot;
        for (int logins : settings.loginBursts) {
            std::fprintf(stderr, "N=%d: a burst of %d logins\n", bots, logins);
            round.bursts.push_back(MeasureBurst(server, launch, logins, burstBot));
            burstBot += logins;
        }
    }

    fleet.RequestStop();
    if (!server.RunUntil([&] { return fleet.AllExited(); }, 30))
        std::fprintf(stderr, "N=%d: bots still running 30 s after the stop; killing them\n", bots);
    round.totals = fleet.Totals();
    if (fleet.failedCount() > 0)
        std::fprintf(stderr, "N=%d: %d bot process(es) ended with an error\n", bots,
                     fleet.failedCount());
    // Disconnected players linger for their logout delay; the next round starts from none.
    if (!server.RunUntil([&] { return server.onlinePlayers() == 0; }, 60))
        std::fprintf(stderr, "N=%d: %zu player(s) still in the world a minute after the stop\n",
                     bots, server.onlinePlayers());
    return round;
}

void PrintTable(const std::vector<Round>& rounds, const Settings& settings) {
    std::printf(
        "\nmovement load: %.0f s window after %.0f s settling, %d bots per process, "
        "server tick at the fixed step\n\n",
        settings.seconds, settings.settle, settings.botsPerProcess);
    std::printf(
        "| N | tick CPU mean ms | tick CPU p99 ms | wall p99 ms | up B/s per client | "
        "down B/s per client | resets |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    int largest = 0;
    for (const auto& round : rounds) {
        if (!round.loggedIn) {
            std::printf("| %d | - | - | - | - | - | %lld (only %zu in the world after %.0f s) |\n",
                        round.bots, round.totals.resets, round.inWorld, round.loginSeconds);
            continue;
        }
        std::printf("| %d | %.3f | %.3f | %.3f | %.0f | %.0f | %lld |\n", round.bots,
                    round.cpu.mean, round.cpu.p99, round.wall.p99, round.upPerClient,
                    round.downPerClient, round.totals.resets);
        if (round.cpu.p99 < kTickBudgetMs) largest = round.bots;
    }
    std::printf("\n");
    for (const auto& round : rounds) {
        if (!round.loggedIn) continue;
        std::printf(
            "N=%d: %zu ticks, tick CPU max %.3f ms, wall mean %.3f ms, wall max %.3f ms; "
            "all in the world after %.1f s; %d bot process(es) used %.2f cores; server resets "
            "in the window %lld (position check %lld); %d of %d bots reported: moves=%lld "
            "resets=%lld cheats=%lld refused=%lld\n",
            round.bots, round.ticks, round.cpu.max, round.wall.mean, round.wall.max,
            round.loginSeconds, round.processes, round.botCores, round.serverResets, round.rubbered,
            round.totals.bots, round.bots, round.totals.moves, round.totals.resets,
            round.totals.cheats, round.totals.refused);
        for (const Burst& burst : round.bursts)
            std::printf(
                "N=%d playing, %d logins at once: %zu answered in %.2f s from the bots' start, "
                "%.0f logins answered per second (first to last answer); tick CPU mean %.3f "
                "p99 %.3f max %.3f ms, wall p99 %.3f max %.3f ms over %zu ticks\n",
                round.bots, burst.logins, burst.answered, burst.seconds, burst.perSecond,
                burst.cpu.mean, burst.cpu.p99, burst.cpu.max, burst.wall.p99, burst.wall.max,
                burst.ticks);
    }
    if (largest > 0)
        std::printf("\nlargest N with p99 tick under 10 ms: %d\n", largest);
    else
        std::printf("\nlargest N with p99 tick under 10 ms: none\n");
}

int Run(const Settings& settings) {
    log::Level level;
    if (!log::ParseLevel(settings.logLevel, level)) {
        std::fprintf(stderr, "unknown log level: %s\n", settings.logLevel.c_str());
        return 2;
    }
    log::SetLevel(level);

    std::string folderTemplate =
        (std::filesystem::temp_directory_path() / "bench_load_XXXXXX").string();
    if (!mkdtemp(folderTemplate.data())) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    std::filesystem::create_directories(folder / "data");

    Options options;
    options.mode = "server";
    options.dataFolder = (folder / "data").string();
    std::vector<Round> rounds;
    {
        LoadServer server(options, static_cast<std::size_t>(settings.connections));
        if (!server.started()) {
            std::fprintf(stderr, "the server did not start\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        // Every round logs in fresh accounts, so no character is still in use or in the lobby.
        int firstBot = 0;
        const auto counts = settings.counts.empty() ? BotCounts(settings.max) : settings.counts;
        for (int bots : counts) {
            rounds.push_back(RunRound(server, settings, bots, firstBot, folder));
            firstBot += bots;
            const Round& round = rounds.back();
            if (!round.loggedIn || round.cpu.p99 >= kTickBudgetMs) break;
        }
    }
    PrintTable(rounds, settings);
    if (settings.keep)
        std::fprintf(stderr, "kept %s\n", folder.c_str());
    else
        std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace
}  // namespace survival::bench

int main(int argc, char** argv) {
    const auto settings = survival::bench::ParseArguments(argc, argv);
    if (!settings) {
        survival::bench::PrintUsage();
        return 2;
    }
    return survival::bench::Run(*settings);
}
