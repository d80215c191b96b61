/*
 * Exercises the character database against SQLite files: the tables a new or older file ends up
 * with, account logins, the stored form of password hashes, and saving, loading and deleting
 * characters. Tests that need a database connect the fixture's one first and then act through its
 * public methods. Where the stored form matters, a second SQLite connection to the same file reads
 * or edits the rows directly, so a result is checked apart from the code that wrote it. Characters
 * come from the fixture, are saved, and are read back with its class templates.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <map>
#include <set>
#include <tuple>

#include "game/persistence/character_persistence.h"
#include "game/persistence/password_storage.h"
#include "tests/game/persistence/database_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

using Columns =
    std::vector<std::tuple<std::string, std::string, int, int>>;  // name, type, notnull, pk

// The cast to unsigned char is needed because std::tolower has undefined behaviour for a negative
// value other than EOF, and a plain char above 127 can be negative.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Columns TableInfo(SQLite::Database& db, const std::string& table) {
    Columns columns;
    SQLite::Statement info(db, "PRAGMA table_info(" + table + ")");
    while (info.executeStep())
        // SQLite reports the standard type names it recognises in upper case ("INTEGER").
        columns.emplace_back(info.getColumn("name").getString(),
                             Lower(info.getColumn("type").getString()),
                             info.getColumn("notnull").getInt(), info.getColumn("pk").getInt());
    return columns;
}

std::vector<std::string> IndexNames(SQLite::Database& db, const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement list(db, "PRAGMA index_list(" + table + ")");
    while (list.executeStep()) {
        const std::string name = list.getColumn("name").getString();
        // SQLite itself creates sqlite_autoindex entries for keys and unique constraints. rfind
        // with position 0 can match only at the start, so this is a prefix test. Without it,
        // accounts would list the index behind its text primary key and not compare equal to an
        // empty list.
        if (name.rfind("sqlite_autoindex", 0) != 0) names.push_back(name);
    }
    return names;
}

TEST(DatabaseSchema, NewFileHasExactlyTheTablesColumnsTypesAndIndexes) {
    test::DatabaseFixture f;
    ASSERT_TRUE(f.database->Connect());
    // SQLiteCpp opens a file read-only by default, so this second connection can look at the
    // schema but not alter it.
    SQLite::Database db(f.file().string());
    const Columns slots = {{"character", "varchar", 0, 0}, {"slot", "integer", 0, 0},
                           {"name", "varchar", 0, 0},      {"amount", "integer", 0, 0},
                           {"ammo", "integer", 0, 0},      {"durability", "integer", 0, 0}};
    // Copies the shared slot layout and renames only its first column, so "storage" gives a table
    // that differs from character_inventory in the owner column alone.
    auto withOwner = [&](const char* owner) {
        Columns c = slots;
        std::get<0>(c[0]) = owner;
        return c;
    };
    // Each table maps to its columns and its named indexes. Both are compared as vectors, so their
    // order counts. In SQLite, pk is the 1-based place in the primary key and 0 means outside it:
    // {"name", "varchar", 1, 1} is a not-null key column.
    const std::map<std::string, std::pair<Columns, std::vector<std::string>>> expected = {
        {"accounts",
         {{{"name", "varchar", 1, 1},
           {"password", "varchar", 0, 0},
           {"created", "bigint", 0, 0},
           {"lastlogin", "bigint", 0, 0},
           {"banned", "integer", 0, 0}},
          {}}},
        {"characters",
         {{{"name", "varchar", 1, 1},
           {"account", "varchar", 0, 0},
           {"classname", "varchar", 0, 0},
           {"x", "float", 0, 0},
           {"y", "float", 0, 0},
           {"z", "float", 0, 0},
           {"yrotation", "float", 0, 0},
           {"health", "integer", 0, 0},
           {"hydration", "integer", 0, 0},
           {"nutrition", "integer", 0, 0},
           {"temperature", "integer", 0, 0},
           {"endurance", "integer", 0, 0},
           {"online", "integer", 0, 0},
           {"lastsaved", "bigint", 0, 0},
           {"deleted", "integer", 0, 0}},
          {"characters_account"}}},
        {"character_inventory", {slots, {"character_inventory_character_slot"}}},
        {"character_equipment", {slots, {"character_equipment_character_slot"}}},
        {"character_hotbar", {slots, {"character_hotbar_character_slot"}}},
        {"character_hotbar_selection",
         {{{"character", "varchar", 1, 1}, {"selection", "integer", 0, 0}}, {}}},
        {"storages", {withOwner("storage"), {"storages_storage_slot"}}},
        {"furnaces", {withOwner("furnace"), {"furnaces_furnace_slot"}}},
        {"structures",
         {{{"name", "varchar", 0, 0},
           {"x", "float", 0, 0},
           {"y", "float", 0, 0},
           {"z", "float", 0, 0},
           {"xrotation", "float", 0, 0},
           {"yrotation", "float", 0, 0},
           {"zrotation", "float", 0, 0}},
          {}}},
    };
    // Comparing whole sets catches a surplus table as well as a missing one; the loop further down
    // visits only expected names and would miss a surplus one. SQLite's own tables, such as the
    // one AUTOINCREMENT creates, would count here too.
    std::set<std::string> tables;
    SQLite::Statement list(db, "SELECT name FROM sqlite_master WHERE type='table'");
    while (list.executeStep())
        tables.insert(list.getColumn(0).getString());
    std::set<std::string> expectedTables;
    for (const auto& [name, _] : expected)
        expectedTables.insert(name);
    EXPECT_EQ(tables, expectedTables);
    for (const auto& [table, layout] : expected) {
        EXPECT_EQ(TableInfo(db, table), layout.first) << table;
        EXPECT_EQ(IndexNames(db, table), layout.second) << table;
    }
    // Character names are unique whatever their letter case.
    SQLite::Statement sql(db, "SELECT sql FROM sqlite_master WHERE name='characters'");
    ASSERT_TRUE(sql.executeStep());
    EXPECT_NE(sql.getColumn(0).getString().find("COLLATE NOCASE"), std::string::npos);
}

TEST(DatabaseSchema, OpeningAnOlderFileAddsMissingColumnsAndKeepsRows) {
    test::DatabaseFixture f;
    {
        // The create flag is needed because nothing has made the file yet. The inner block closes
        // this connection before Connect opens the same file.
        SQLite::Database old(f.file().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec(
            "CREATE TABLE accounts (name varchar NOT NULL PRIMARY KEY, password varchar, created "
            "bigint)");
        // The password has to be stored in its protected form, since verification refuses a bare
        // hash. The row fills just the three columns this older table has, so lastlogin and banned
        // have no value here.
        old.exec("INSERT INTO accounts VALUES ('old', '" + password_storage::Protect("HASH", 10) +
                 "', 1)");
    }
    ASSERT_TRUE(f.database->Connect());
    SQLite::Database db(f.file().string());
    // Three old columns plus the added lastlogin and banned make 5.
    EXPECT_EQ(TableInfo(db, "accounts").size(), 5u);
    EXPECT_TRUE(f.database->TryLogin("old", "HASH"))
        << "a NULL in a new column reads as 0 (not banned)";
}

TEST(Accounts, FirstLoginCreatesTheAccountAndLaterLoginsCheckTheHash) {
    test::DatabaseFixture f;
    ASSERT_TRUE(f.database->Connect());
    // The creation time cannot be known exactly, so the two clock readings around the first login
    // give the bounds it must lie between.
    const auto before = Ticks::Now();
    EXPECT_TRUE(f.database->TryLogin("alice", "AAAA"));
    const auto after = Ticks::Now();
    EXPECT_TRUE(f.database->TryLogin("alice", "AAAA"));
    EXPECT_FALSE(f.database->TryLogin("alice", "BBBB"));
    // This name differs from "alice" only by case, so it opens a second account. That is why
    // "BBBB" is accepted here though it was refused one line earlier.
    EXPECT_TRUE(f.database->TryLogin("Alice", "BBBB")) << "account names are case-sensitive";
    // Empty and whitespace-only values are refused on either side. Without that rule, each of
    // these pairs would count as a first login and create an account.
    for (const auto& [account, hash] : std::vector<std::pair<std::string, std::string>>{
             {"", "AAAA"}, {"   ", "AAAA"}, {"bob", ""}, {"bob", " \t"}})
        EXPECT_FALSE(f.database->TryLogin(account, hash)) << "'" << account << "' '" << hash << "'";

    // Opened for writing because the ban further down is set through this connection.
    SQLite::Database db(f.file().string(), SQLite::OPEN_READWRITE);
    SQLite::Statement rows(db, "SELECT * FROM accounts WHERE name='alice'");
    ASSERT_TRUE(rows.executeStep());
    EXPECT_EQ(rows.getColumn("banned").getInt(), 0);
    const int64_t created = rows.getColumn("created").getInt64();
    EXPECT_GE(created, before.value);
    EXPECT_LE(created, after.value);
    EXPECT_NE(rows.getColumn("password").getString(), "AAAA")
        << "the client's hash is never stored as it came";
    EXPECT_FALSE(rows.executeStep()) << "exactly one row";
    // Counts over every account, so the row created for "Alice" with "BBBB" is covered as well.
    SQLite::Statement count(db, "SELECT COUNT(*) FROM accounts WHERE password IN ('AAAA', 'BBBB')");
    ASSERT_TRUE(count.executeStep());
    EXPECT_EQ(count.getColumn(0).getInt(), 0);

    // The hash tried next is the right one, so the ban is what makes the login fail.
    db.exec("UPDATE accounts SET banned=1 WHERE name='alice'");
    EXPECT_FALSE(f.database->TryLogin("alice", "AAAA"));
}

// The same input protected twice must give different text, yet both results must verify. Verify
// receives only the hash and the stored text, so whatever it needs to repeat the calculation has
// to be inside that text.
TEST(Accounts, StoredHashesAreSaltedPerAccount) {
    const std::string a = password_storage::Protect("SAME", 10);
    const std::string b = password_storage::Protect("SAME", 10);
    EXPECT_NE(a, b);
    EXPECT_TRUE(password_storage::Verify("SAME", a));
    EXPECT_TRUE(password_storage::Verify("SAME", b));
    EXPECT_FALSE(password_storage::Verify("SAMF", a));
    // Malformed stored values must give false, not an exception: nothing at all, a bare hash, a
    // second field that is no number, a third field that is not hexadecimal, and a different
    // scheme name.
    for (const char* bad :
         {"", "SAME", "pbkdf2-sha256$x$00$00", "pbkdf2-sha256$10$zz$00", "md5$10$00$00"})
        EXPECT_FALSE(password_storage::Verify("SAME", bad)) << bad;
}

TEST(Characters, SaveLoadListDeleteAndNamesIgnoringCase) {
    test::DatabaseFixture f;
    ASSERT_TRUE(f.database->Connect());
    GameObject& hero = f.MakeCharacter("Hero", "alice", {1.5f, 2, -3}, 270);
    // A value other than the full 100 shows that the loaded health comes from the saved row and
    // not from the template.
    hero.GetComponent<Health>()->SetCurrent(42);
    ASSERT_TRUE(f.database->CharacterSave(hero, false));
    ASSERT_TRUE(f.database->CharacterSave(hero, false));
    f.database->CharacterSave(f.MakeCharacter("Sidekick", "alice"), false);
    f.database->CharacterSave(f.MakeCharacter("Other", "bob"), false);

    EXPECT_TRUE(f.database->CharacterExists("hero"));
    EXPECT_TRUE(f.database->CharacterExists("HERO"));
    // A prefix of a saved name is no match: the whole name is compared, only without regard to
    // case.
    EXPECT_FALSE(f.database->CharacterExists("Her"));
    EXPECT_EQ(f.database->CharactersForAccount("alice"),
              (std::vector<std::string>{"Hero", "Sidekick"}));

    // Both saves of this character passed false, so the online value of 1 read below was set by
    // this load.
    GameObject* loaded = f.database->CharacterLoad("Hero", f.classes(), false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name(), "Hero");
    EXPECT_EQ(loaded->GetComponent<Player>()->account, "alice");
    EXPECT_EQ(loaded->GetComponent<Player>()->className, "Warrior");
    EXPECT_EQ(loaded->GetComponent<Health>()->current(), 42);
    EXPECT_NEAR(loaded->transform().position().z, -3, 1e-5);
    EXPECT_NEAR(loaded->transform().eulerAngles().y, 270, 1e-3);

    SQLite::Database db(f.file().string());
    // An aggregate query without GROUP BY gives one row even when nothing matches, so the count
    // must be checked as well. With a count of 1, each MAX is simply that row's own value.
    SQLite::Statement rows(
        db, "SELECT COUNT(*), MAX(online), MAX(yrotation) FROM characters WHERE name='Hero'");
    ASSERT_TRUE(rows.executeStep());
    EXPECT_EQ(rows.getColumn(0).getInt(), 1) << "saving twice keeps one row";
    EXPECT_EQ(rows.getColumn(1).getInt(), 1) << "loading for play marks the character online";
    EXPECT_NEAR(rows.getColumn(2).getDouble(), 270, 1e-3);

    // Deletion takes the character out of the account's list and makes loading return null, while
    // the existence check still finds the name. Code that offers names for new characters has to
    // rely on that check, not on the list.
    f.database->CharacterDelete("Hero");
    EXPECT_EQ(f.database->CharactersForAccount("alice"), (std::vector<std::string>{"Sidekick"}));
    EXPECT_EQ(f.database->CharacterLoad("Hero", f.classes(), true), nullptr);
    EXPECT_TRUE(f.database->CharacterExists("hero")) << "a deleted name stays taken";
    // A name that was never saved gives the same null as a deleted one, so null alone does not
    // tell a caller which case it is.
    EXPECT_EQ(f.database->CharacterLoad("Nobody", f.classes(), true), nullptr);
}

TEST(Characters, AClassWithoutTemplateCannotBeLoadedAndTheErrorNamesIt) {
    test::DatabaseFixture f(test::PlayerClassContent({"Warrior", "Archer"}));
    ASSERT_TRUE(f.database->Connect());
    f.database->CharacterSave(f.MakeCharacter("Robin", "alice", {}, 0, "Archer"), false);
    test::LogCapture log;
    // This is the test's own list, so shortening it leaves the fixture's classes alone. Dropping
    // the last entry removes the Archer only while that class is named second in the content
    // above.
    auto classes = f.classes();
    classes.pop_back();  // the Archer template is gone
    EXPECT_EQ(f.database->CharacterLoad("Robin", classes, true), nullptr);
    EXPECT_TRUE(log.Contains("Archer"));
}

// A persistent part whose save can be made to throw on demand. The exception starts inside its
// owner's save, after the characters earlier in the same batch have been handled.
struct FailingPart : Component, ICharacterPersistence {
    bool fail = false;
    void LoadCharacter(Database&, const CharacterRow&) override {}
    void SaveCharacterTables(Database&, const std::string& character) override {
        if (fail) throw std::runtime_error("disk full while saving " + character);
    }
};

TEST(Characters, AFailureInsideSaveManyRollsBackEveryCharacter) {
    test::DatabaseFixture f;
    ASSERT_TRUE(f.database->Connect());
    GameObject& a = f.MakeCharacter("A", "alice");
    GameObject& b = f.MakeCharacter("B", "alice");
    auto& failing = b.AddComponent<FailingPart>();
    // This first save must succeed: it stores health 100 for A, the value the rollback has to
    // bring back.
    ASSERT_TRUE(f.database->CharacterSaveMany({&a, &b}, true));
    // A comes before B in the list, so its new health of 7 is handled before B's part throws.
    // Swapping the two would make the test prove less.
    a.GetComponent<Health>()->SetCurrent(7);
    failing.fail = true;
    test::LogCapture log;
    EXPECT_FALSE(f.database->CharacterSaveMany({&a, &b}, true));
    EXPECT_TRUE(log.Contains("rolled back"));
    // Builds a fresh object from the stored row, because the object in memory still holds 7.
    GameObject* reloaded = f.database->CharacterLoad("A", f.classes(), true);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetComponent<Health>()->current(), 100)
        << "A's change went with B's failure";
    failing.fail = false;
    EXPECT_TRUE(f.database->CharacterSave(b, false)) << "no transaction was left open";
}

}  // namespace
}  // namespace survival
