// The match of the arena world over UDP: the server counts down and every bot sees the same
// numerals at the same network time, the server's monster acts only after the last; a round of
// three bots ends with one survivor announced to all, and the next round starts with the zone
// back at its full size.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>

#include "tests/game/match/countdown_texts.h"
#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

struct Seen {
    std::vector<std::string> texts;
    std::vector<double> at;
    std::vector<std::string> zombie;
};

/// Each bot's "countdown: TEXT at=T zombie=S" lines, by the bot's label.
std::map<std::string, Seen> CountdownsByBot(const std::vector<std::string>& lines) {
    static const std::regex line(R"(^\[([^\]]+)\] countdown: (.*) at=([0-9.]+) zombie=(\S+))");
    std::map<std::string, Seen> seen;
    std::smatch match;
    for (const std::string& text : lines)
        if (std::regex_search(text, match, line)) {
            Seen& bot = seen[match[1]];
            bot.texts.push_back(match[2]);
            bot.at.push_back(std::stod(match[3]));
            bot.zombie.push_back(match[4]);
        }
    return seen;
}

test::Process ArenaServer(const test::TempDir& data, const std::string& port,
                          std::vector<std::string> extra) {
    std::vector<std::string> arguments{"server",  "--data", data.path().string(), "--port", port,
                                       "--scene", "Arena"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return test::Process(SURVIVAL_BINARY, arguments);
}

TEST(MatchE2E, TwoBotsSeeTheSameServerCountdownAndTheMonsterActsOnlyAfterIt) {
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    test::Process server = ArenaServer(data, port, {"--min-players", "2"});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
    test::Process bots(
        SURVIVAL_BINARY,
        {"bot", "--scene", "Arena", "--connect", "127.0.0.1:" + port, "--count", "2", "--account",
         "watcher", "--password", "pw", "--create", "0:Watcher", "--select", "0", "--timeout", "20",
         "--do", "await-countdown 40; until-monster Zombie MOVING 20"});
    ASSERT_EQ(bots.WaitForExit(90s), 0) << bots.output();

    std::vector<std::string> expected = test::CountdownTexts();
    expected.push_back("over");
    const auto seen = CountdownsByBot(bots.lines());
    ASSERT_EQ(seen.size(), 2u) << bots.output();
    const Seen& first = seen.begin()->second;
    const Seen& second = std::next(seen.begin())->second;
    for (const auto& [label, bot] : seen) {
        EXPECT_EQ(bot.texts, expected) << label << ": " << bots.output();
        for (std::size_t i = 1; i < bot.at.size(); ++i)
            EXPECT_NEAR(bot.at[i] - bot.at[i - 1], 1.0, 0.15) << label << " numeral " << i;
        for (std::size_t i = 0; i + 1 < bot.zombie.size(); ++i)
            EXPECT_EQ(bot.zombie[i], "IDLE")
                << label << " saw the monster act during " << bot.texts[i];
    }
    // One countdown, the server's: both show each numeral within a frame or two.
    ASSERT_EQ(first.at.size(), second.at.size());
    for (std::size_t i = 0; i < first.at.size(); ++i)
        EXPECT_NEAR(first.at[i], second.at[i], 0.1) << first.texts[i];
    EXPECT_TRUE(bots.WaitForLine("monster Zombie: state=MOVING", 1s)) << bots.output();
    EXPECT_TRUE(server.WaitForLine("countdown over: Zombie is on", 1s)) << server.output();
    EXPECT_EQ(bots.output().find("action failed"), std::string::npos) << bots.output();
}

TEST(MatchE2E, ARoundOfThreeEndsWithOneWinnerForAllAndTheNextStartsWithTheZoneReset) {
    test::TempDir data;
    const std::string port = std::to_string(test::FreeUdpPort());
    // The zone shrinks from 45 m to 4.5 m in 12 s: the start positions, 14 m out, are outside
    // after about 6 s, and two ticks kill there.
    test::Process server = ArenaServer(data, port, {"--min-players", "3", "--round-length", "12"});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
    auto bot = [&](const std::string& name, const std::string& script) {
        return std::make_unique<test::Process>(
            SURVIVAL_BINARY,
            std::vector<std::string>{"bot", "--scene", "Arena", "--connect", "127.0.0.1:" + port,
                                     "--account", name, "--password", "pw", "--create", "0:" + name,
                                     "--select", "0", "--timeout", "20", "--do", script});
    };
    const std::string stay = "until-phase running 40; until-round 2 60; print stats";
    auto winner =
        bot("Winner", "until-phase countdown 40; walk 0 0; until-round 2 60; print stats");
    ASSERT_TRUE(winner->WaitForLine("state: World", 20s)) << winner->output();
    auto second = bot("Second", stay);
    ASSERT_TRUE(second->WaitForLine("state: World", 20s)) << second->output();
    auto third = bot("Third", stay);

    for (test::Process* each : {winner.get(), second.get(), third.get()}) {
        ASSERT_EQ(each->WaitForExit(120s), 0) << each->output() << server.output();
        EXPECT_TRUE(each->WaitForLine("chat: info (Info): round 1 won by Winner", 1s))
            << each->output();
        EXPECT_TRUE(each->WaitForLine("match: phase=countdown round=2 zone=45.0", 1s))
            << "the next round, zone reset: " << each->output();
        EXPECT_EQ(each->output().find("action failed"), std::string::npos) << each->output();
    }
    // The two who died are alive again for the next round.
    for (test::Process* each : {second.get(), third.get()}) {
        EXPECT_TRUE(each->WaitForLine("stats: health=", 1s)) << each->output();
        EXPECT_FALSE(each->WaitForLine("stats: health=0/", 0s)) << each->output();
    }
    EXPECT_TRUE(server.WaitForLine("round 1 started with 3 player(s)", 1s)) << server.output();
    EXPECT_TRUE(server.WaitForLine("round 2 starts", 1s)) << server.output();
}

}  // namespace
}  // namespace survival
