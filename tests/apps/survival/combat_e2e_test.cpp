// Combat across real processes: an archer shoots a warrior with its pistol (hitscan), then its
// bow (projectile), then strikes it with its pickaxe (melee); the warrior's own client and the
// database after the save show exactly the computed damage. Then it is shot dead, drops what
// it carried and wore, and respawns with its class defaults.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <regex>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

// The content's numbers. The warrior: 120 health + 10 from the jacket; defense 4 + 3 + 1 from
// jacket, pants and boots. The archer's combat damage is the selected weapon's damage.
constexpr int kWarriorHealth = 130;
constexpr int kDefense = 8;
constexpr int kPistolHit = 20 - kDefense;        // hitscan: the weapon's damage alone
constexpr int kBowHit = 35 + 35 - kDefense;      // projectile: damage at firing + owner's
constexpr int kPickaxeHit = 15 + 15 - kDefense;  // melee: weapon + attacker's combat damage

std::vector<int> PrintedHealth(const test::Process& process) {
    std::vector<int> values;
    static const std::regex pattern("stats: .*health=(\\d+)/");
    for (const auto& line : process.lines()) {
        std::smatch match;
        if (std::regex_search(line, match, pattern)) values.push_back(std::stoi(match[1]));
    }
    return values;
}

int SavedHealth(const std::filesystem::path& file, const std::string& character) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT health FROM characters WHERE name = ?");
    query.bind(1, character);
    return query.executeStep() ? query.getColumn(0).getInt() : -1;
}

TEST(CombatE2E, EachWeaponKindHurtsByItsDamageThenTheVictimDropsAllAndRespawns) {
    test::TempDir data;
    const auto file = data.path() / "Database.sqlite";
    const std::string port = std::to_string(test::FreeUdpPort());
    test::Process server(SURVIVAL_BINARY,
                         {"server", "--data", data.path().string(), "--port", port});
    ASSERT_TRUE(server.WaitForLine("server started", 20s));
    auto bot = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = {"bot", "--connect", "127.0.0.1:" + port, "--timeout",
                                        "120"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return std::make_unique<test::Process>(SURVIVAL_BINARY, all);
    };
    for (const auto& [account, character] :
         {std::pair{"archer", "0:Hunter"}, {"warrior", "1:Target"}}) {
        auto run = bot({"--account", account, "--password", "pw", "--create", character});
        ASSERT_EQ(run->WaitForExit(30s), 0) << run->output();
    }

    // Round one: one hit of each kind, the victim printing its health after each.
    auto target = bot({"--account", "warrior", "--password", "pw", "--select", "0", "--do",
                       "print stats; await-hurt; print stats; await-hurt; print stats; "
                       "await-hurt; print stats"});
    ASSERT_TRUE(target->WaitForLine("stats: ", 30s)) << target->output();
    auto hunter = bot({"--account", "archer", "--password", "pw", "--select", "0", "--do",
                       "select 4; print hotbar; reload; print hotbar; print inventory; "
                       "attack Target 1; print hotbar; wait 1; "
                       "select 0; reload; attack Target 1; print hotbar; wait 1; "
                       "select 1; attack Target 1; print hotbar"});
    EXPECT_EQ(target->WaitForExit(90s), 0) << target->output();
    EXPECT_EQ(hunter->WaitForExit(30s), 0) << hunter->output();
    const std::vector<int> seen = PrintedHealth(*target);
    ASSERT_EQ(seen.size(), 4u) << target->output() << hunter->output();
    EXPECT_EQ(seen[0], kWarriorHealth);
    EXPECT_EQ(seen[0] - seen[1], kPistolHit) << target->output();
    EXPECT_EQ(seen[1] - seen[2], kBowHit) << target->output();
    EXPECT_EQ(seen[2] - seen[3], kPickaxeHit) << target->output();
    // The archer's pistol: reloaded from the bag, one shot spent.
    EXPECT_TRUE(
        hunter->WaitForLine("hotbar: selection=4 slots: 0=Bow x1 (durability 400), "
                            "1=Pickaxe x1 (durability 300), 2=WaterBottle x1, "
                            "4=Pistol x1 (ammo 12)",
                            1s))
        << hunter->output();
    EXPECT_TRUE(hunter->WaitForLine("PistolAmmo x24", 1s)) << hunter->output();
    EXPECT_TRUE(hunter->WaitForLine("4=Pistol x1 (ammo 11) (durability 599)", 1s))
        << hunter->output();
    EXPECT_TRUE(hunter->WaitForLine("0=Bow x1 (durability 399)", 1s)) << "the arrow is spent";
    EXPECT_TRUE(hunter->WaitForLine("1=Pickaxe x1 (durability 299)", 1s)) << "a hit wears it";
    ASSERT_TRUE(server.WaitForLine("saved:Target", 30s));
    EXPECT_EQ(SavedHealth(file, "Target"), seen[3]);

    // Round two: shot until dead; everything it had falls, and it comes back as a new warrior.
    target = bot({"--account", "warrior", "--password", "pw", "--select", "0", "--do",
                  "print stats; await-respawn; print stats; print inventory; print equipment"});
    ASSERT_TRUE(target->WaitForLine("stats: ", 30s)) << target->output();
    hunter = bot({"--account", "archer", "--password", "pw", "--select", "0", "--do",
                  "select 4; attack Target; print hotbar; wait 1; print drops"});
    EXPECT_EQ(hunter->WaitForExit(60s), 0) << hunter->output();
    EXPECT_EQ(target->WaitForExit(60s), 0) << target->output();
    EXPECT_TRUE(hunter->WaitForLine("attack: Target is dead", 1s)) << hunter->output();
    const int shots = (seen[3] + kPistolHit - 1) / kPistolHit;
    EXPECT_TRUE(hunter->WaitForLine("4=Pistol x1 (ammo " + std::to_string(11 - shots) + ")", 1s))
        << hunter->output();
    for (const char* fell : {"LeatherJacket", "LeatherPants", "LeatherBoots", "Sword", "Rifle",
                             "HealthPotion", "RifleAmmo"})
        EXPECT_TRUE(hunter->WaitForLine(std::string(fell) + " x", 1s)) << fell;
    const std::vector<int> after = PrintedHealth(*target);
    ASSERT_EQ(after.size(), 2u) << target->output();
    EXPECT_EQ(after[1], kWarriorHealth);
    EXPECT_TRUE(target->WaitForLine("inventory: 0=HealthPotion x3, 1=WaterBottle x2", 1s))
        << target->output();
    EXPECT_TRUE(target->WaitForLine("equipment: 1=LeatherJacket x1", 1s)) << target->output();

    server.Signal(SIGINT);
    EXPECT_EQ(server.WaitForExit(10s), 0);
}

}  // namespace
}  // namespace survival
