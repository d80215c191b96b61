// Movement over real UDP: twenty-one bots play for a minute on one server. The honest ones are
// never reset and end where the server has them; every cheat is answered by a reset. Every
// wait is for something the processes print, so a slow or loaded machine only takes longer.

#include <gtest/gtest.h>

#include <iostream>

#include <SQLiteCpp/Database.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

struct Summary {
    long moves = 0;
    int resets = 0, cheats = 0, refused = 0;
    float x = 0, y = 0, z = 0;
};

/// The bots' own accounts of what they did: "bot NAME: moves=M resets=R cheats=C refused=F
/// at=X,Y,Z", by name.
std::map<std::string, Summary> Summaries(const test::Process& process) {
    static const std::regex line(
        R"(bot (\w+): moves=(\d+) resets=(\d+) cheats=(\d+) refused=(\d+) at=([-\d.e+]+),([-\d.e+]+),([-\d.e+]+))");
    std::map<std::string, Summary> found;
    for (const std::string& text : process.lines()) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        found[m[1]] = {std::stol(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                       std::stof(m[6]), std::stof(m[7]), std::stof(m[8])};
    }
    return found;
}

/// Reads every process's output (a full pipe would stall it) until `done` holds or `timeout`
/// passes; false on the time-out.
bool Drain(const std::vector<test::Process*>& processes, const std::function<bool()>& done,
           std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        for (test::Process* process : processes)
            process->WaitForExit(10ms);
    }
    return true;
}

std::size_t CountLines(const test::Process& process, const std::string& text) {
    std::size_t count = 0;
    for (const std::string& line : process.lines())
        count += line.find(text) != std::string::npos;
    return count;
}

std::string LinesAbout(const test::Process& process, const std::string& text) {
    std::string found;
    for (const std::string& line : process.lines())
        if (line.find(text) != std::string::npos) found += line + "\n";
    return found;
}

TEST(MovementE2E, TwentyOneBotsPlayAMinuteHonestOnesAreNeverResetAndEveryCheatIs) {
    constexpr int kHonest = 17;
    constexpr double kPlay = 60;
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    // Every bot comes from 127.0.0.1. Monsters stay still: a chase is the monster test's.
    test::Process server(SURVIVAL_BINARY, {"server", "--data", data.path().string(), "--port", port,
                                           "--max-per-address", "64", "--no-monsters"});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
    auto bots = [&](const std::string& account, std::vector<std::string> more) {
        std::vector<std::string> all = {"bot",
                                        "--connect",
                                        "127.0.0.1:" + port,
                                        "--account",
                                        account,
                                        "--password",
                                        "pw",
                                        "--create",
                                        "0:" + account,
                                        "--select",
                                        "0",
                                        "--play",
                                        std::to_string(kPlay),
                                        "--log-level",
                                        "warning"};
        all.insert(all.end(), more.begin(), more.end());
        return std::make_unique<test::Process>(SURVIVAL_BINARY, all);
    };

    // A thread per bot: one bot held up by another's frame would send its moves late.
    auto honest =
        bots("walker", {"--count", std::to_string(kHonest), "--threads", std::to_string(kHonest)});
    std::vector<test::Process*> all = {&server, honest.get()};
    // The cheaters come last, when every honest bot is patrolling its lane.
    ASSERT_TRUE(Drain(
        all, [&] { return CountLines(*honest, "] patrolling") == kHonest; }, 240s))
        << honest->output();
    std::map<std::string, std::unique_ptr<test::Process>> cheaters;
    cheaters["speeder"] = bots("speeder", {"--cheat", "speed"});
    cheaters["teleporter"] = bots("teleporter", {"--cheat", "teleport"});
    cheaters["deadmover"] = bots("deadmover", {"--cheat", "dead-move"});
    cheaters["flyer"] = bots("flyer", {"--cheat", "fly"});
    for (auto& [name, process] : cheaters)
        all.push_back(process.get());

    const bool exited = Drain(
        all,
        [&] {
            for (std::size_t i = 1; i < all.size(); ++i)
                if (!all[i]->WaitForExit(0ms)) return false;
            return true;
        },
        240s);
    ASSERT_TRUE(exited) << honest->output();
    EXPECT_EQ(honest->WaitForExit(0ms), 0) << honest->output();
    for (auto& [name, process] : cheaters)
        EXPECT_EQ(process->WaitForExit(0ms), 0) << process->output();
    // Every honest player's logout is saved before the server stops.
    Drain(
        all, [&] { return CountLines(server, "saved:walker_") == kHonest; }, 60s);
    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(20s), 0) << server.output();

    const auto walkers = Summaries(*honest);
    ASSERT_EQ(walkers.size(), static_cast<std::size_t>(kHonest)) << honest->output();
    SQLite::Database db((data.path() / "Database.sqlite").string());
    for (const auto& [name, bot] : walkers) {
        SCOPED_TRACE(name);
        // One move per step of its own clock, which a loaded machine may hold back a little.
        EXPECT_GE(bot.moves, static_cast<long>(kPlay * 50 * 0.8)) << "one move per step";
        EXPECT_EQ(bot.resets, 0) << LinesAbout(server, name + " ");
        EXPECT_GT(std::hypot(bot.x, bot.z), 10) << "walked out from the spawns";
        // Where the server had the player when it left, against the bot's own prediction.
        SQLite::Statement row(db, "SELECT x, y, z FROM characters WHERE name = ?");
        row.bind(1, name);
        ASSERT_TRUE(row.executeStep());
        const float gap =
            std::hypot(row.getColumn(0).getDouble() - bot.x, row.getColumn(1).getDouble() - bot.y,
                       row.getColumn(2).getDouble() - bot.z);
        EXPECT_LT(gap, 1.0f) << "within the rubber-band distance";
    }
    for (const auto& [name, process] : cheaters) {
        SCOPED_TRACE(name);
        const auto summary = Summaries(*process);
        ASSERT_EQ(summary.count(name), 1u) << process->output();
        const Summary& bot = summary.at(name);
        EXPECT_GE(bot.cheats, 3) << process->output();
        std::cout << name << ": " << bot.cheats << " cheats, " << bot.refused << " refused"
                  << std::endl;
        if (bot.cheats == 0) std::cout << process->output() << std::endl;
        EXPECT_EQ(bot.refused, bot.cheats) << "each cheat is answered by a reset\n"
                                           << LinesAbout(server, name + " ") << process->output();
    }
    // An honest player refused or reset shows what else the server did in that second.
    for (const std::string& line : server.lines()) {
        const bool refused = line.find("rejected") != std::string::npos ||
                             line.find("force reset") != std::string::npos;
        if (!refused || line.find("walker") == std::string::npos) continue;
        std::string context;
        for (const std::string& other : server.lines())
            if (other.compare(0, 20, line, 0, 20) == 0) context += other + "\n";
        ADD_FAILURE() << "an honest bot was refused:\n" << context;
    }
}

}  // namespace
}  // namespace survival
