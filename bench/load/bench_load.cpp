// The movement load test: a dedicated server in this process on the large world, and N walking
// bots of the real program: up to --udp-bots of them in child processes over UDP, the rest in
// this process on the in-memory network (the machine cannot drive hundreds of UDP bots beside
// the server). Rows add bots to those already playing: N = 100, 200, 300, 500, then 500 with
// 100 monsters. Per row it reports the server's CPU time per tick (mean and 99th percentile),
// the bytes per second per client in each direction (UDP with ENet's headers, in-memory the
// payload), the other players a client observes, the honest bots' resets and the bots' cores;
// and how fast the server's core itself ran during the row (see core_probe.h).
//
//   bench_load [--counts N1,N2,...] [--monsters M] [--udp-bots K] [--scene NAME]
//              [--seconds S] [--settle S] [--bots-per-process K] [--login-interval S]
//              [--login-timeout S] [--connections C] [--log-level LEVEL] [--keep]
//              [--login-burst K1,K2,...] [--max-observed K] [--no-pin]
//
// --monsters adds a last row at the largest N with that many monsters (0: none);
// --login-burst lets K new UDP bots log in at once after each row's window, and reports the
// tick during the burst and the logins the server answered per second;
// --max-observed sets the most objects a client observes (the scene's limit otherwise);
// --keep leaves the temporary folder (database and bot output) in place;
// --no-pin lets the server's tick thread share its core with the bots (it has one of its own
// otherwise, as a dedicated server would).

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
#include "bench/load/cpu_pinning.h"
#include "bench/load/load_server.h"
#include "bench/load/memory_bots.h"
#include "bench/load/tick_stats.h"
#include "engine/app/huge_pages.h"
#include "engine/core/log.h"

namespace survival::bench {
namespace {

// Drives one live server through a series of rows and prints the results once that server is gone.
// ParseArguments sorts the bot counts, Run turns them into rows, and RunRound tops up the bots in
// the shared Bots record, waits for their logins, lets play settle and then records a window.
// Waiting is done through LoadServer::RunUntil with a condition and a time limit, so the server
// goes on serving while the bench waits. Counters are read before and after the window and
// subtracted, and the figures end up in a Round for PrintTable. Rows must come in ascending order,
// because bots are added between rows and not taken away.
constexpr double kTickBudgetMs = 10;

struct Settings {
    // Ends up in ascending order whatever order the user typed, which RunRound and the choice of
    // the monster row in Run both rely on.
    std::vector<int> counts = {100, 200, 300, 500};
    int monsters = 100;
    int udpBots = 100;
    std::string scene = "LargeWorld";
    double seconds = 20;
    double settle = 5;
    int botsPerProcess = 50;
    double loginInterval = 0.1;
    double loginTimeout = 400;
    // Handed to the server when it is built; it does not change how many bots are started.
    int connections = 4095;
    /// Most objects a client observes; -1 keeps the scene's.
    int maxObserved = -1;
    // The bots in this process share its log; without a navigation mesh of their own they
    // warn about every monster they are told to walk.
    std::string logLevel = "error";
    bool keep = false;
    bool pin = true;
    /// Sizes of the login bursts measured after each row's window.
    std::vector<int> loginBursts;
};

// What MeasureBurst saw. If the burst timed out, answered is below logins; with fewer than two
// answers perSecond stays 0, as there is no gap between answers to measure.
struct Burst {
    int logins = 0;
    std::size_t answered = 0;
    double seconds = 0;    // from the bots' start to the last answer
    double perSecond = 0;  // between the first and the last answer
    TickStats cpu;
    TickStats wall;
    std::size_t ticks = 0;
};

// One row's figures. A ticks value of 0 marks a row that was never measured because no bot reached
// the world, and both PrintTable and Run test it before they use the timings.
struct Round {
    int bots = 0;
    int udpBots = 0;
    int memoryBots = 0;
    int monsters = 0;
    // Set after the login wait and again at the end of the window, so the table shows who was
    // still there when the measuring stopped.
    std::size_t inWorld = 0;
    bool loggedIn = false;
    TickStats cpu;
    TickStats wall;
    std::size_t ticks = 0;
    ProbeStats probe;
    /// The tick CPU times scaled to the core at its fastest.
    TickStats fastCore;
    double upPerUdpClient = 0;
    double downPerUdpClient = 0;
    double upPerMemoryClient = 0;
    double downPerMemoryClient = 0;
    double observed = 0;
    double observedObjects = 0;
    double botCores = 0;
    double loginSeconds = 0;
    // The server's view of the window: new routes (every reset) and position-check resets.
    long long serverResets = 0;
    long long rubbered = 0;
    std::vector<Burst> bursts;
};

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: bench_load [--counts N1,N2,...] [--monsters M] [--udp-bots K] "
                 "[--scene NAME]\n"
                 "                  [--seconds S] [--settle S] [--bots-per-process K] "
                 "[--login-interval S]\n"
                 "                  [--login-timeout S] [--connections C] [--log-level LEVEL] "
                 "[--keep]\n"
                 "                  [--login-burst K1,K2,...] [--max-observed K] [--no-pin]\n");
}

// Reads a comma-separated list of positive whole numbers. atoi gives 0 for an item that does not
// begin with a number, so "100,,200" is refused because of its empty middle item. An empty value
// yields no items at all and is refused too.
std::optional<std::vector<int>> ParseCounts(const std::string& value) {
    std::vector<int> counts;
    std::istringstream list(value);
    std::string item;
    while (std::getline(list, item, ',')) {
        const int count = std::atoi(item.c_str());
        if (count < 1) return std::nullopt;
        counts.push_back(count);
    }
    if (counts.empty()) return std::nullopt;
    return counts;
}

// Walks the flags in order; a later repeat of a flag replaces the earlier value. An unknown flag,
// a missing value or a value out of range gives nullopt, on which main prints the usage.
std::optional<Settings> ParseArguments(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--keep") {
            settings.keep = true;
            continue;
        }
        if (flag == "--no-pin") {
            settings.pin = false;
            continue;
        }
        // The two flags without a value have been dealt with above, so from here on the next
        // argument is consumed as the value.
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The whole text has to parse, so "20s" is not numeric, and neither is a negative number.
        // The flags that take text or lists are therefore matched before this is tested. A range
        // that fails, such as "--seconds 0", falls through the remaining branches to the final
        // refusal.
        const bool numeric = end && *end == '\0' && number >= 0;
        if (flag == "--log-level") {
            settings.logLevel = value;
        } else if (flag == "--scene") {
            settings.scene = value;
        } else if (flag == "--counts" || flag == "--login-burst") {
            auto counts = ParseCounts(value);
            if (!counts) return std::nullopt;
            (flag == "--counts" ? settings.counts : settings.loginBursts) = std::move(*counts);
        } else if (!numeric) {
            return std::nullopt;
        } else if (flag == "--monsters") {
            settings.monsters = static_cast<int>(number);
        } else if (flag == "--udp-bots") {
            settings.udpBots = static_cast<int>(number);
        } else if (flag == "--seconds" && number > 0) {
            settings.seconds = number;
        } else if (flag == "--settle") {
            settings.settle = number;
        } else if (flag == "--bots-per-process" && number >= 1) {
            settings.botsPerProcess = static_cast<int>(number);
        } else if (flag == "--login-interval") {
            settings.loginInterval = number;
        } else if (flag == "--login-timeout" && number > 0) {
            settings.loginTimeout = number;
        } else if (flag == "--connections" && number >= 1) {
            settings.connections = static_cast<int>(number);
        } else if (flag == "--max-observed" && numeric) {
            settings.maxObserved = static_cast<int>(number);
        } else {
            return std::nullopt;
        }
    }
    // RunRound tops up from the previous row's bots, so a smaller count after a larger one would
    // ask for a negative number of them. Equal counts are fine: the second row adds none.
    std::sort(settings.counts.begin(), settings.counts.end());
    return settings;
}

// `logins` new bots log in at once (one process) while the round's bots play.
Burst MeasureBurst(LoadServer& server, CpuPinning& pinning, const BotLaunch& players, int logins,
                   int firstBot) {
    // The launch starts as a copy of the players' settings, so the burst bots use the same program
    // and address, but with no delay between logins and all in a single process. Their fleet lives
    // only in this function and is not part of the totals that Run prints at the end.
    Burst burst;
    burst.logins = logins;
    BotLaunch launch = players;
    launch.loginOnly = true;
    launch.firstBot = firstBot;
    launch.count = logins;
    launch.botsPerProcess = logins;
    launch.loginInterval = 0;
    launch.playSeconds = 3;
    // The server's login count runs on from the earlier rows, so this serves both as the baseline
    // for counting the burst's answers and as the index of its first entry in loginTimes().
    const std::size_t before = server.loginsAccepted();
    // Recording starts before the bots do, so ticks from their start-up, before the first login
    // arrives, are in the burst's figures as well.
    server.Record(true);
    const auto start = std::chrono::steady_clock::now();
    // The fleet has to be constructed inside the OnLoadCores callback yet outlive it, hence an
    // optional that is filled in there.
    std::optional<BotFleet> started;
    pinning.OnLoadCores([&] { started.emplace(launch); });
    BotFleet& fleet = *started;
    // Gives up after 60 seconds, so an overloaded server yields a burst with fewer answers instead
    // of a bench that hangs.
    server.RunUntil([&] { return server.loginsAccepted() - before >= std::size_t(logins); }, 60);
    server.Record(false);
    burst.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    burst.answered = server.loginsAccepted() - before;
    const auto& times = server.loginTimes();
    // N answers span N - 1 gaps. With 200 logins before the burst and 50 answers in it, times[200]
    // is the first; if the last comes 2.45 s later, the rate is 49 / 2.45 = 20 per second. A
    // single answer would divide by zero, hence the test.
    if (burst.answered > 1)
        burst.perSecond = static_cast<double>(burst.answered - 1) / (times.back() - times[before]);
    const auto cpu = server.TakeCpuTimes();
    // The burst reports no probe figures; its samples are taken and dropped so that they are not
    // left for the next row, which pairs probes with its own ticks.
    server.TakeProbeTimes();
    burst.ticks = cpu.size();
    burst.cpu = Summarize(cpu);
    burst.wall = Summarize(server.TakeWallTimes());
    // The server has to keep running while the bots shut down, so the wait goes through RunUntil,
    // for 30 seconds at most.
    fleet.RequestStop();
    server.RunUntil([&] { return fleet.AllExited(); }, 30);
    return burst;
}

/// The bots of every row so far: the UDP ones in child processes, the rest in this process.
struct Bots {
    CpuPinning* pinning = nullptr;
    BotLaunch launch;
    std::vector<std::unique_ptr<BotFleet>> fleets;
    // Bots asked for so far, which is also the number of the next new UDP bot. It advances even
    // when a fleet fails to start, so a later row does not ask for the same ones again.
    int udp = 0;
    std::unique_ptr<MemoryBots> memory;

    // A running total since the bots started, of use only as a difference between two readings.
    // Needs memory to be set, which Run does before the first row.
    double CpuSeconds() const {
        double total = memory->CpuSeconds();
        for (const auto& fleet : fleets)
            total += fleet->CpuSeconds();
        return total;
    }
};

// Brings the bots up to count, measures one window and then runs the login bursts. The caller's
// burstBot moves on with each burst, so that no two bursts in the whole run share a bot number.
Round RunRound(LoadServer& server, const Settings& settings, Bots& bots, int count, int monsters,
               int& burstBot) {
    Round round;
    round.bots = count;
    round.monsters = server.SpawnMonsters(monsters);
    // UDP bots fill up first and the in-memory ones take the rest. With a limit of 150, a row of
    // 100 starts UDP bots 0 to 99; the next row, of 200, starts a second fleet with bots 100 to
    // 149 and adds 50 in memory.
    const int udp = std::min(count, settings.udpBots);
    if (udp > bots.udp) {
        BotLaunch launch = bots.launch;
        launch.firstBot = bots.udp;
        launch.count = udp - bots.udp;
        bots.pinning->OnLoadCores(
            [&] { bots.fleets.push_back(std::make_unique<BotFleet>(launch)); });
        if (!bots.fleets.back()->started())
            std::fprintf(stderr, "N=%d: could not start %s\n", count, launch.program.c_str());
        bots.udp = udp;
    }
    // Add takes the number of new bots, not the total, so those already playing are subtracted. It
    // is 0 when the UDP bots cover the whole row or when the monster row repeats the largest
    // count.
    bots.pinning->OnLoadCores([&] { bots.memory->Add(count - udp - bots.memory->count()); });
    round.udpBots = bots.udp;
    round.memoryBots = bots.memory->count();
    std::fprintf(stderr, "N=%d (%d UDP, %d in-memory), %d monsters: logging in\n", count,
                 round.udpBots, round.memoryBots, round.monsters);

    const auto before = std::chrono::steady_clock::now();
    // Compares with the whole row's count, as the bots of earlier rows are still online and are
    // counted too.
    round.loggedIn =
        server.RunUntil([&] { return server.onlinePlayers() >= static_cast<std::size_t>(count); },
                        settings.loginTimeout);
    round.loginSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    round.inWorld = server.onlinePlayers();
    if (!round.loggedIn) {
        // Measured all the same: an overloaded server is what the row has to show.
        std::fprintf(stderr, "N=%d: only %zu bots in the world after %.1f s; first bot log:\n%s",
                     count, round.inWorld, round.loginSeconds,
                     bots.fleets.empty() ? "" : bots.fleets.front()->OutputTail(10).c_str());
        // With nobody in the world there is nothing to measure. Returning here leaves ticks at 0,
        // which the table shows as a row of dashes.
        if (round.inWorld == 0) return round;
    } else {
        std::fprintf(stderr, "N=%d: all in the world after %.1f s, measuring\n", count,
                     round.loginSeconds);
    }
    // The condition never holds, so this runs for the full settling time. It comes before the
    // counters are read, which keeps the traffic and load of the logins out of the window.
    server.RunUntil([] { return false; }, settings.settle);

    const uint64_t sentBefore = server.sentBytes();
    const uint64_t receivedBefore = server.receivedBytes();
    const uint64_t memorySentBefore = server.memorySentBytes();
    const uint64_t memoryReceivedBefore = server.memoryReceivedBytes();
    const double botCpuBefore = bots.CpuSeconds();
    const long long resetsBefore = server.resets();
    const long long positionCheckBefore = server.positionCheckResets();
    const auto windowStart = std::chrono::steady_clock::now();
    LoadServer::Observed observed;
    int samples = 0;
    server.Record(true);
    server.RunUntil(
        [&] {
            // About once a second.
            if (server.recordedTicks() % 50 == 0) {
                // Summed here and divided by the number of samples below, so the row shows an
                // average over the window and not its last moment.
                const LoadServer::Observed now = server.meanObserved();
                observed.players += now.players;
                observed.objects += now.objects;
                ++samples;
            }
            return false;
        },
        settings.seconds);
    server.Record(false);
    round.serverResets = server.resets() - resetsBefore;
    round.rubbered = server.positionCheckResets() - positionCheckBefore;
    // The time that really passed is used for the rates below, not the requested seconds, since
    // the run need not end exactly on time.
    const double window =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - windowStart).count();
    // CPU seconds per second of wall time: 30 CPU seconds spent in a 20 s window make 1.5 cores.
    round.botCores = (bots.CpuSeconds() - botCpuBefore) / window;
    round.observed = samples ? observed.players / samples : 0;
    round.observedObjects = samples ? observed.objects / samples : 0;
    round.inWorld = server.onlinePlayers();
    if (round.inWorld < static_cast<std::size_t>(count))
        std::fprintf(stderr, "N=%d: only %zu bots left in the world at the end of the window\n",
                     count, round.inWorld);
    if (round.udpBots > 0) {
        const double perClient = window * round.udpBots;
        // What the server receives is the client's upload, and what it sends is the download. With
        // 100 bots, 20 s and 4,000,000 bytes received, each client sent 4,000,000 / 2,000 = 2,000
        // bytes per second.
        round.upPerUdpClient =
            static_cast<double>(server.receivedBytes() - receivedBefore) / perClient;
        round.downPerUdpClient = static_cast<double>(server.sentBytes() - sentBefore) / perClient;
    }
    if (round.memoryBots > 0) {
        const double perClient = window * round.memoryBots;
        round.upPerMemoryClient =
            static_cast<double>(server.memoryReceivedBytes() - memoryReceivedBefore) / perClient;
        round.downPerMemoryClient =
            static_cast<double>(server.memorySentBytes() - memorySentBefore) / perClient;
    }
    // The window's samples must be taken before the bursts below, which record and take their own
    // from the same server. The CPU and probe times are taken together because ScaledToFastCore
    // needs both for the same ticks.
    const auto cpu = server.TakeCpuTimes();
    const auto probes = server.TakeProbeTimes();
    round.ticks = cpu.size();
    round.cpu = Summarize(cpu);
    round.probe = SummarizeProbe(probes);
    round.fastCore = Summarize(ScaledToFastCore(cpu, probes));
    round.wall = Summarize(server.TakeWallTimes());
    for (int logins : settings.loginBursts) {
        std::fprintf(stderr, "N=%d: a burst of %d logins\n", count, logins);
        round.bursts.push_back(MeasureBurst(server, *bots.pinning, bots.launch, logins, burstBot));
        burstBot += logins;
    }
    return round;
}

// Prints a Markdown table, then the details per row. Everything comes in by value or from the
// rounds, because the server is already destroyed when this runs.
void PrintTable(const std::vector<Round>& rounds, const Settings& settings, int serverCpu,
                std::size_t maxObserved) {
    std::printf(
        "\nmovement load on %s: %.0f s window after %.0f s settling, server tick at the fixed "
        "step; up to %d bots over UDP (child processes, bytes with ENet's headers), the rest on "
        "the in-memory network in the bench's process (payload bytes); a client observes at "
        "most %zu objects besides its own player (0: no limit)\n\n",
        settings.scene.c_str(), settings.seconds, settings.settle, settings.udpBots, maxObserved);
    if (serverCpu >= 0)
        std::printf(
            "the server's tick thread has core %d to itself; the bots run on the others\n\n",
            serverCpu);
    else
        std::printf("the server's tick thread shares the cores with the bots\n\n");
    std::printf(
        "| N | UDP + in-memory bots | monsters | tick CPU mean ms | tick CPU p99 ms | wall p99 "
        "ms | up B/s per UDP client | down B/s per UDP client | up B/s per in-memory client | "
        "down B/s per in-memory client | players / objects observed per client | honest resets | "
        "bots' cores |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& round : rounds) {
        // Fills all 13 columns, the last with the reason, so that the table keeps its shape.
        if (round.ticks == 0) {
            std::printf(
                "| %d | %d + %d | %d | - | - | - | - | - | - | - | - | - | none in the "
                "world after %.0f s |\n",
                round.bots, round.udpBots, round.memoryBots, round.monsters, round.loginSeconds);
            continue;
        }
        // A row whose logins timed out carries the real number beside the requested one, for
        // example "500 (430 in the world)".
        const std::string n = round.loggedIn ? std::to_string(round.bots)
                                             : std::to_string(round.bots) + " (" +
                                                   std::to_string(round.inWorld) + " in the world)";
        std::printf(
            "| %s | %d + %d | %d | %.3f | %.3f | %.3f | %.0f | %.0f | %.0f | %.0f | %.1f / %.1f "
            "| %lld | %.2f |\n",
            n.c_str(), round.udpBots, round.memoryBots, round.monsters, round.cpu.mean,
            round.cpu.p99, round.wall.p99, round.upPerUdpClient, round.downPerUdpClient,
            round.upPerMemoryClient, round.downPerMemoryClient, round.observed,
            round.observedObjects, round.serverResets, round.botCores);
    }
    std::printf("\n");
    // A second pass, since lines printed between the rows would break up the table.
    for (const auto& round : rounds) {
        if (round.ticks == 0) continue;
        std::printf(
            "N=%d: %zu ticks, tick CPU max %.3f ms, wall mean %.3f ms, wall max %.3f ms; logged "
            "in for %.1f s; resets in the window %lld (position check %lld)\n",
            round.bots, round.ticks, round.cpu.max, round.wall.mean, round.wall.max,
            round.loginSeconds, round.serverResets, round.rubbered);
        std::printf(
            "N=%d: the core's own speed: a fixed probe after each tick took %.0f us at its "
            "fastest tenth, %.0f us at its slowest (p90); the ticks scaled to the fastest: "
            "mean %.3f p99 %.3f ms (an estimate)\n",
            round.bots, round.probe.p10 * 1e3, round.probe.p90 * 1e3, round.fastCore.mean,
            round.fastCore.p99);
        for (const Burst& burst : round.bursts)
            std::printf(
                "N=%d playing, %d logins at once: %zu answered in %.2f s from the bots' start, "
                "%.0f logins answered per second (first to last answer); tick CPU mean %.3f "
                "p99 %.3f max %.3f ms, wall p99 %.3f max %.3f ms over %zu ticks\n",
                round.bots, burst.logins, burst.answered, burst.seconds, burst.perSecond,
                burst.cpu.mean, burst.cpu.p99, burst.cpu.max, burst.wall.p99, burst.wall.max,
                burst.ticks);
    }
}

void PrintBotTotals(const char* kind, const BotTotals& totals) {
    std::printf("%s bots that reported: %d, moves=%lld resets=%lld cheats=%lld refused=%lld\n",
                kind, totals.bots, totals.moves, totals.resets, totals.cheats, totals.refused);
}

// Returns 2 for an unknown log level, 1 when the folder or the server cannot be set up, and 0 once
// the rows have run, even if the last one missed the tick goal.
int Run(const Settings& settings) {
    log::Level level;
    if (!log::ParseLevel(settings.logLevel, level)) {
        std::fprintf(stderr, "unknown log level: %s\n", settings.logLevel.c_str());
        return 2;
    }
    log::SetLevel(level);

    std::string folderTemplate =
        (std::filesystem::temp_directory_path() / "bench_load_XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so the string must be writable and is
    // read as the folder only afterwards.
    if (!mkdtemp(folderTemplate.data())) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    std::filesystem::create_directories(folder / "data");

    Options options;
    options.mode = "server";
    options.dataFolder = (folder / "data").string();
    options.scene = settings.scene;
    std::vector<Round> rounds;
    BotTotals udpTotals, memoryTotals;
    std::size_t maxObserved = 0;
    int serverCpu = -1;
    {
        // The enclosing block ends the server, the pinning and the bots before the results are
        // printed and the folder is deleted. Bots is declared last and so destroyed first, while
        // the server whose content and network the in-memory bots were given still exists.
        LoadServer server(options, static_cast<std::size_t>(settings.connections));
        if (settings.maxObserved >= 0) server.SetMaxObserved(settings.maxObserved);
        // Read back after the option is applied, so the report names the limit in force, whether
        // it came from the command line or the scene.
        maxObserved = server.maxObserved();
        if (!server.started()) {
            std::fprintf(stderr, "the server did not start\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        CpuPinning pinning(settings.pin);
        serverCpu = pinning.serverCpu();
        Bots bots;
        bots.pinning = &pinning;
        bots.launch.program = SURVIVAL_PROGRAM;
        bots.launch.address = "127.0.0.1:" + std::to_string(server.port());
        bots.launch.botsPerProcess = settings.botsPerProcess;
        // The processes log in side by side: together one login every `loginInterval`.
        const int processes =
            std::max(1, (settings.udpBots + settings.botsPerProcess - 1) / settings.botsPerProcess);
        // With 100 UDP bots at 50 per process there are (100 + 49) / 50 = 2 processes, so each
        // waits 0.2 s between logins to give one every 0.1 s overall. The in-memory bots share one
        // process and take the interval unscaled.
        bots.launch.loginInterval = settings.loginInterval * processes;
        bots.launch.flowTimeout = settings.loginTimeout;
        bots.launch.playSeconds = 1e6;  // the bench stops them
        bots.launch.logFolder = folder;
        bots.launch.scene = settings.scene;
        bots.memory = std::make_unique<MemoryBots>(server.content(), server.memoryNetwork(),
                                                   LoadServer::kMemoryAddress, settings.scene,
                                                   settings.loginInterval);
        std::vector<std::pair<int, int>> rows;
        for (int count : settings.counts)
            rows.emplace_back(count, 0);
        // The default settings give rows of 100, 200, 300 and 500 bots without monsters, then 500
        // with 100. The last adds no bots, so it differs from the row before it by the monsters.
        if (settings.monsters > 0 && !settings.counts.empty())
            rows.emplace_back(settings.counts.back(), settings.monsters);
        int burstBot = 0;
        for (const auto& [count, monsters] : rows) {
            rounds.push_back(RunRound(server, settings, bots, count, monsters, burstBot));
            // The failed row stays in the report, but later rows would only pile more load on a
            // server that could not take this one in.
            if (!rounds.back().loggedIn) break;
        }
        // Every fleet is told to stop before any is waited for, so they wind down side by side
        // within the one 30 s limit.
        for (auto& fleet : bots.fleets)
            fleet->RequestStop();
        bots.memory->Stop();
        server.RunUntil(
            [&] {
                return std::all_of(bots.fleets.begin(), bots.fleets.end(),
                                   [](const auto& fleet) { return fleet->AllExited(); });
            },
            30);
        for (const auto& fleet : bots.fleets) {
            const BotTotals totals = fleet->Totals();
            udpTotals.bots += totals.bots;
            udpTotals.moves += totals.moves;
            udpTotals.resets += totals.resets;
            udpTotals.cheats += totals.cheats;
            udpTotals.refused += totals.refused;
        }
        // Copied out here because the in-memory bots are gone once this block closes.
        memoryTotals = bots.memory->Totals();
    }
    PrintTable(rounds, settings, serverCpu, maxObserved);
    // Judges only the last row measured, by CPU time and not wall time, and p99 has to be strictly
    // below the budget. Nothing is printed if that row recorded no ticks.
    if (!rounds.empty() && rounds.back().ticks > 0)
        std::printf("last row's p99 tick %s the %.0f ms goal\n\n",
                    rounds.back().cpu.p99 < kTickBudgetMs ? "meets" : "misses", kTickBudgetMs);
    PrintBotTotals("UDP", udpTotals);
    PrintBotTotals("in-memory", memoryTotals);
    if (settings.keep)
        std::fprintf(stderr, "kept %s\n", folder.c_str());
    else
        std::filesystem::remove_all(folder);
    return 0;
}

}  // namespace
}  // namespace survival::bench

int main(int argc, char** argv) {
    // Comes before the arguments are parsed and the server is built, so it runs ahead of the
    // bench's large allocations.
    survival::app::UseHugePagesForHeap(argv);
    const auto settings = survival::bench::ParseArguments(argc, argv);
    if (!settings) {
        survival::bench::PrintUsage();
        return 2;
    }
    return survival::bench::Run(*settings);
}
