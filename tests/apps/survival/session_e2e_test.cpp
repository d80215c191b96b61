// The login and character flow with a real server process and bot processes over UDP.

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <thread>
#include <tuple>

#include "tests/support/process.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;

// One server and one data folder serve the whole suite, so accounts and characters outlive the
// test that made them. Each test therefore logs in under account names of its own (alice, creator,
// walker, packer), and a new test should do the same.
class SessionE2E : public testing::Test {
  protected:
    // The folder and the port come first because the server's command line needs both. Waiting for
    // the start line keeps the first bot from connecting before the server is up.
    static void SetUpTestSuite() {
        data_ = new test::TempDir();
        port_ = test::FreeUdpPort();
        server_ = new test::Process(SURVIVAL_BINARY, {"server", "--data", data_->path().string(),
                                                      "--port", std::to_string(port_)});
        ASSERT_TRUE(server_->WaitForLine("server started", 20s)) << server_->output();
    }
    // The server has its database in the folder, so it is stopped and waited for before the folder
    // object is deleted.
    static void TearDownTestSuite() {
        server_->Signal(SIGINT);
        EXPECT_EQ(server_->WaitForExit(10s), 0);
        delete server_;
        delete data_;
    }

    struct BotRun {
        int code;
        std::string output;
        bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
    };
    // Runs one bot from start to exit, so two calls never overlap; a test that needs two bots at
    // once has to start a Process itself.
    static BotRun Bot(std::vector<std::string> arguments) {
        std::vector<std::string> all = {"bot", "--connect", "127.0.0.1:" + std::to_string(port_),
                                        "--timeout", "20"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        test::Process bot(SURVIVAL_BINARY, all);
        const auto code = bot.WaitForExit(40s);
        // A bot still running after 40 seconds is reported as -1. That also counts as "not 0", so
        // the refusal tests look for the error text as well as the code.
        return {code.value_or(-1), bot.output()};
    }
    static std::filesystem::path DatabaseFile() { return data_->path() / "Database.sqlite"; }

    // Static because the suite's set-up and tear-down run without a test object, and pointers so
    // that those two decide when the objects begin and end.
    static test::TempDir* data_;
    static test::Process* server_;
    static int port_;
};
test::TempDir* SessionE2E::data_ = nullptr;
test::Process* SessionE2E::server_ = nullptr;
int SessionE2E::port_ = 0;

TEST_F(SessionE2E, FirstLoginCreatesTheAccountAndAWrongPasswordIsRefused) {
    const auto first = Bot({"--account", "alice", "--password", "right"});
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_TRUE(first.Has("state: Handshake"));
    EXPECT_TRUE(first.Has("state: Lobby"));
    EXPECT_TRUE(first.Has("characters:"));

    const auto wrong = Bot({"--account", "alice", "--password", "wrong"});
    EXPECT_NE(wrong.code, 0);
    EXPECT_TRUE(wrong.Has("error: invalid account")) << wrong.output;
    EXPECT_TRUE(wrong.Has("state: Offline")) << "the bot is disconnected";

    // The password is the right one here, which leaves the version as the only ground for refusal.
    const auto outdated =
        Bot({"--account", "alice", "--password", "right", "--client-version", "0.0.0-old"});
    EXPECT_NE(outdated.code, 0);
    EXPECT_TRUE(outdated.Has("error: outdated version")) << outdated.output;
}

TEST_F(SessionE2E, CharacterCreationRefusals) {
    ASSERT_EQ(Bot({"--account", "creator", "--password", "pw", "--create", "0:Hero"}).code, 0);
    ASSERT_EQ(Bot({"--account", "creator", "--password", "pw", "--create", "0:Gone"}).code, 0);
    // Hero is at index 0 and Gone at index 1, so this deletes Gone and leaves one character on the
    // account.
    ASSERT_EQ(Bot({"--account", "creator", "--password", "pw", "--delete", "1"}).code, 0);
    struct Case {
        std::string create;
        std::string error;
    };
    // HERO differs from the stored Hero only in case, so names have to be compared without regard
    // to it.
    const Case cases[] = {
        {"0:ABCDEFGHIJKLMNOPQ", "character name not allowed"},  // 17 characters
        {"0:Bad Name", "character name not allowed"},
        {"0:Trailing\n", "character name not allowed"},
        {"0:HERO", "name already exists"},
        {"0:Gone", "name already exists"},  // deleted, still reserved
        {"-1:Minus", "character invalid class"},
        {"2:Beyond", "character invalid class"},  // two classes: 0 and 1
    };
    // None of these may create a character, or the count that leads up to the limit below would be
    // reached too early.
    for (const auto& c : cases) {
        // Joined with "=" into one argument, so that a value starting with a dash, such as
        // -1:Minus, is not taken for an option.
        const auto run = Bot({"--account", "creator", "--password", "pw", "--create=" + c.create});
        EXPECT_NE(run.code, 0) << c.create;
        EXPECT_TRUE(run.Has("error: " + c.error)) << c.create << "\n" << run.output;
    }
    EXPECT_EQ(
        Bot({"--account", "creator", "--password", "pw", "--create", "0:ABCDEFGHIJKLMNOP"}).code, 0)
        << "16 characters are allowed";
    ASSERT_EQ(Bot({"--account", "creator", "--password", "pw", "--create", "1:Third"}).code, 0);
    ASSERT_EQ(Bot({"--account", "creator", "--password", "pw", "--create", "1:Fourth"}).code, 0);
    // Hero, the 16-letter name, Third and Fourth make four characters, which is the limit; the
    // deleted Gone does not count towards it.
    const auto fifth = Bot({"--account", "creator", "--password", "pw", "--create", "1:Fifth"});
    EXPECT_TRUE(fifth.Has("error: character limit reached")) << fifth.output;

    // Deleting index 0 removes Hero and brings the account from four down to three, so there is
    // room again. The same name is used as in the refused attempt, which shows that a refusal does
    // not reserve it.
    const auto replace =
        Bot({"--account", "creator", "--password", "pw", "--delete", "0", "--create", "0:Fifth"});
    EXPECT_EQ(replace.code, 0) << "delete then create works\n" << replace.output;
    EXPECT_TRUE(replace.Has("Fifth (Archer)")) << replace.output;
}

TEST_F(SessionE2E, SelectEntersTheWorldAndTheAccountIsInUseUntilTheLogoutIsSaved) {
    ASSERT_EQ(Bot({"--account", "walker", "--password", "pw", "--create", "1:Walker"}).code, 0);
    // Started directly and not through Bot, which would wait for the exit: this bot has to be in
    // the world while the second one logs in.
    test::Process inWorld(SURVIVAL_BINARY,
                          {"bot", "--connect", "127.0.0.1:" + std::to_string(port_), "--account",
                           "walker", "--password", "pw", "--select", "0", "--stay", "300"});
    ASSERT_TRUE(inWorld.WaitForLine("state: World", 20s)) << inWorld.output();

    // The first bot stays until it is told to go, however long the second login takes.
    const auto second = Bot({"--account", "walker", "--password", "pw"});
    EXPECT_NE(second.code, 0);
    EXPECT_TRUE(second.Has("error: already logged in")) << second.output;

    inWorld.Signal(SIGINT);
    EXPECT_EQ(inWorld.WaitForExit(20s), 0) << inWorld.output();
    bool saved = false;
    // The bot's exit does not mean that the server has stored the logout yet, so the database is
    // polled up to 50 times, 100 ms apart. A missing row counts as not saved.
    for (int i = 0; i < 50 && !saved; ++i) {
        std::this_thread::sleep_for(100ms);
        SQLite::Database db(DatabaseFile().string());
        SQLite::Statement row(db, "SELECT online, health FROM characters WHERE name='Walker'");
        saved =
            row.executeStep() && row.getColumn(0).getInt() == 0 && row.getColumn(1).getInt() > 0;
    }
    EXPECT_TRUE(saved) << "after the disconnect the character is stored offline with its stats";
    EXPECT_TRUE(server_->WaitForLine("saved:Walker", 5s));
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

using Rows = std::vector<std::tuple<std::string, int, std::string, int, int, int>>;

// Rows come in a fixed order, by table and then by slot, so two results can be compared with ==. A
// table name cannot be a bound parameter, so it is joined into the text from the fixed list; the
// character's name is bound.
Rows ContainerRows(const std::filesystem::path& file, const std::string& character) {
    Rows rows;
    SQLite::Database db(file.string());
    for (const char* table : {"character_inventory", "character_equipment", "character_hotbar"}) {
        SQLite::Statement query(
            db, std::string("SELECT slot, name, amount, ammo, durability FROM ") + table +
                    " WHERE character=? ORDER BY slot");
        query.bind(1, character);
        while (query.executeStep())
            rows.emplace_back(table, query.getColumn(0).getInt(), query.getColumn(1).getString(),
                              query.getColumn(2).getInt(), query.getColumn(3).getInt(),
                              query.getColumn(4).getInt());
    }
    return rows;
}

TEST_F(SessionE2E, ACreatedCharacterGetsItsClassContainersAndKeepsThemOverALogin) {
    ASSERT_EQ(Bot({"--account", "packer", "--password", "pw", "--create", "0:Packer"}).code, 0);
    const Rows created = ContainerRows(DatabaseFile(), "Packer");
    // The Archer's defaults: a bag of arrows, potions, water, food and building pieces with
    // pistol ammunition at its end; cap, jacket and boots; a bow, a pickaxe, water, a pistol, a
    // wall and a doorway on the hotbar.
    auto has = [&](const char* table, int slot, const char* item, int amount) {
        // Ammo and durability are not looked at here; the comparison of whole rows at the end of
        // the test covers them.
        for (const auto& row : created)
            if (std::get<0>(row) == table && std::get<1>(row) == slot && std::get<2>(row) == item &&
                std::get<3>(row) == amount)
                return true;
        return false;
    };
    EXPECT_TRUE(has("character_inventory", 0, "Arrow", 30));
    EXPECT_TRUE(has("character_inventory", 1, "HealthPotion", 2));
    EXPECT_TRUE(has("character_equipment", 0, "LeatherCap", 1));
    EXPECT_TRUE(has("character_equipment", 3, "LeatherBoots", 1));
    EXPECT_TRUE(has("character_hotbar", 0, "Bow", 1));
    EXPECT_TRUE(has("character_inventory", 5, "WoodenWall", 6));
    EXPECT_TRUE(has("character_inventory", 8, "PistolAmmo", 36));
    EXPECT_TRUE(has("character_hotbar", 4, "Pistol", 1));
    EXPECT_TRUE(has("character_hotbar", 9, "WoodenDoorway", 1));
    // Nine rows from the bag, three from the equipment and six from the hotbar make 18. The hotbar
    // uses slot 9 with only six rows, so its gaps must not be stored.
    EXPECT_EQ(created.size(), 9u + 3u + 6u) << "empty slots write no rows";

    const auto played =
        Bot({"--account", "packer", "--password", "pw", "--select", "0", "--stay", "1"});
    ASSERT_EQ(played.code, 0) << played.output;
    // Without this wait the rows read next could still be those written at creation, and finding
    // them equal would say nothing about the logout.
    ASSERT_TRUE(server_->WaitForLine("saved:Packer", 10s));
    EXPECT_EQ(ContainerRows(DatabaseFile(), "Packer"), created)
        << "unchanged over a login and a logout";
}

}  // namespace
}  // namespace survival
