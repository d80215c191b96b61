// Items across real processes: one bot picks up a water drop that vanishes for another bot and
// comes back, drinks it from the hotbar, and drops a bag slot that the other bot picks up; the
// database holds exactly those changes after both logged out.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <map>
#include <regex>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

/// slot -> "name xamount" of one character's container table.
using Rows = std::map<int, std::string>;

Rows ContainerRows(const std::filesystem::path& file, const std::string& table,
                   const std::string& character) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(
        db, "SELECT slot, name, amount FROM " + table + " WHERE character = ? AND amount > 0");
    query.bind(1, character);
    Rows rows;
    while (query.executeStep())
        rows[query.getColumn(0).getInt()] =
            query.getColumn(1).getString() + " x" + std::to_string(query.getColumn(2).getInt());
    return rows;
}

int Hydration(const std::filesystem::path& file, const std::string& character) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT hydration FROM characters WHERE name = ?");
    query.bind(1, character);
    return query.executeStep() ? query.getColumn(0).getInt() : -1;
}

/// The hydration a "stats:" line printed, or -1.
int PrintedHydration(const std::string& line) {
    std::smatch match;
    static const std::regex pattern("hydration=(\\d+)/");
    return std::regex_search(line, match, pattern) ? std::stoi(match[1]) : -1;
}

int CountOf(const Rows& rows, const std::string& item) {
    int total = 0;
    for (const auto& [slot, text] : rows)
        if (text.rfind(item + " x", 0) == 0) total += std::stoi(text.substr(item.size() + 2));
    return total;
}

TEST(ItemsE2E, PickUpDrinkDropAndPickUpAgainAreSavedExactly) {
    test::TempDir data;
    const auto file = data.path() / "Database.sqlite";
    const std::string port = std::to_string(test::FreeUdpPort());
    test::Process server(SURVIVAL_BINARY,
                         {"server", "--data", data.path().string(), "--port", port});
    ASSERT_TRUE(server.WaitForLine("server started", 20s)) << server.output();
    auto bot = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = {"bot", "--connect", "127.0.0.1:" + port, "--timeout", "20"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return std::make_unique<test::Process>(SURVIVAL_BINARY, all);
    };
    for (const auto& [account, character] :
         {std::pair{"drinker", "1:Conan"}, {"finder", "0:Robin"}}) {
        auto run = bot({"--account", account, "--password", "pw", "--create", character});
        ASSERT_EQ(run->WaitForExit(30s), 0) << run->output();
    }
    {
        // Thirsty enough that a whole bottle shows.
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE characters SET hydration = 20");
    }
    const Rows conanBag = ContainerRows(file, "character_inventory", "Conan");
    const Rows conanHotbar = ContainerRows(file, "character_hotbar", "Conan");
    const Rows robinBag = ContainerRows(file, "character_inventory", "Robin");
    ASSERT_EQ(conanBag.at(0), "HealthPotion x3");
    ASSERT_EQ(conanBag.at(1), "WaterBottle x2");
    ASSERT_EQ(conanHotbar.count(3), 0u);

    // The finder watches the two water springs, then fetches what the drinker drops.
    auto robin =
        bot({"--account", "finder", "--password", "pw", "--select", "0", "--do",
             "walk -7 -8; await-drops WaterBottle 2; print drops; await-drops WaterBottle 1; "
             "print drops; await-drops WaterBottle 2; print drops; "
             "pickup HealthPotion; print inventory"});
    ASSERT_TRUE(robin->WaitForLine("drops: ", 20s)) << robin->output();
    auto conan = bot({"--account", "drinker", "--password", "pw", "--select", "0", "--do",
                      "pickup WaterBottle; print inventory; bag-to-hotbar 1 3; select 3; "
                      "print stats; use; until-stat hydration 50 10; print hotbar; drop-bag 0; "
                      "print inventory"});
    EXPECT_EQ(conan->WaitForExit(60s), 0) << conan->output();
    EXPECT_EQ(robin->WaitForExit(60s), 0) << robin->output();
    ASSERT_TRUE(server.WaitForLine("saved:Robin", 10s)) << server.output();
    EXPECT_TRUE(server.WaitForLine("saved:Conan", 1s)) << server.output();

    // What the drinker's own client saw.
    std::vector<int> printed;
    for (const auto& line : conan->lines())
        if (line.find("stats: ") != std::string::npos) printed.push_back(PrintedHydration(line));
    ASSERT_EQ(printed.size(), 2u) << conan->output();
    // One recovery tick (-1) may fall between the two lines.
    EXPECT_GE(printed[1] - printed[0], 39) << conan->output();
    EXPECT_LE(printed[1] - printed[0], 40) << conan->output();
    EXPECT_TRUE(conan->WaitForLine("1=WaterBottle x3", 1s)) << "picked up";
    EXPECT_TRUE(conan->WaitForLine("hotbar: selection=3 slots: 0=Sword x1", 1s));
    EXPECT_TRUE(conan->WaitForLine("3=WaterBottle x2", 1s)) << conan->output();
    // What the finder saw: the spring gone at once and back after its interval.
    std::vector<std::string> drops;
    for (const auto& line : robin->lines())
        if (line.find("drops: ") != std::string::npos) drops.push_back(line);
    ASSERT_EQ(drops.size(), 3u) << robin->output();
    auto waters = [](const std::string& line) {
        std::vector<std::string> found;
        static const std::regex water("WaterBottle x1 at [-0-9,]+");
        for (std::sregex_iterator it(line.begin(), line.end(), water), end; it != end; ++it)
            found.push_back(it->str());
        return found;
    };
    EXPECT_EQ(waters(drops[0]).size(), 2u);
    EXPECT_EQ(waters(drops[1]).size(), 1u) << "gone for the other bot at once";
    EXPECT_EQ(waters(drops[2]), waters(drops[0])) << "the same water lies there again";

    // The server: exactly these changes, nothing else.
    Rows expectedBag = conanBag;
    expectedBag.erase(0);  // dropped
    expectedBag.erase(1);  // onto the hotbar (its empty slot came back)
    Rows expectedHotbar = conanHotbar;
    expectedHotbar[3] = "WaterBottle x2";  // 2 + 1 picked up - 1 drunk
    EXPECT_EQ(ContainerRows(file, "character_inventory", "Conan"), expectedBag);
    EXPECT_EQ(ContainerRows(file, "character_hotbar", "Conan"), expectedHotbar);
    const Rows robinAfter = ContainerRows(file, "character_inventory", "Robin");
    EXPECT_EQ(CountOf(robinAfter, "HealthPotion"), CountOf(robinBag, "HealthPotion") + 3);
    for (const auto& [slot, text] : robinBag)
        if (text.rfind("HealthPotion", 0) != 0) {
            EXPECT_EQ(robinAfter.at(slot), text);
        }
    const int saved = Hydration(file, "Conan");
    EXPECT_LE(saved, printed[1]);
    EXPECT_GE(saved, printed[1] - 5) << "only recovery ticks since the last print";

    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(10s), 0);
}

}  // namespace
}  // namespace survival
