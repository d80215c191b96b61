/*
 * Tests login, character lists, saving and logout by running a server and its clients in one
 * process, and checks client state, the server's online players and the SQLite file. A test sends
 * a message and then has to step the harness until the answer shows, since the worlds do no work
 * between steps. Stored rows are read over a second database connection, which sees what was
 * committed and not what the server still holds in memory. The password hash and the list reader
 * are tested directly, without worlds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <SQLiteCpp/Database.h>

#include "engine/app/version.h"
#include "engine/net/add_player_message.h"
#include "game/session/password_hash.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"
#include "tests/game/session/session_harness.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

// The vectors cover an empty password, text outside ASCII, which is hashed as its UTF-8 bytes, and
// a bare salt, which shows that the function adds nothing to the salt it is given.
TEST(PasswordHash, MatchesIndependentVectorsAndIsFortyUpperHexDigits) {
    // Computed with Python's hashlib.pbkdf2_hmac("sha1", text, salt, 10000, 20).
    const std::tuple<const char*, const char*, const char*> vectors[] = {
        {"secret", "kq7_mixed_pepperalice", "ECAD192E3A7DF8D28315E2BD5DAD1BDE56208D58"},
        {"", "kq7_mixed_pepperbob", "0A28B85F016BF71B1B3421A6F7A731BEC2E0D33A"},
        {"p\xC3\xA4ssw\xC3\xB6rd", "kq7_mixed_pepper\xC3\x9Cser",
         "C68D4A6317A2A3C166D4D8EEA1B7BDE22052F361"},
        {"password", "salt", "A2C13720DB8D64D48952F68F7031C1D31EFDAB1C"},
    };
    for (const auto& [text, salt, expected] : vectors) {
        const std::string hash = PBKDF2Hash(text, salt);
        EXPECT_EQ(hash, expected) << text;
        // 20 bytes give two digits each. Lower case would fail the next check.
        ASSERT_EQ(hash.size(), 40u);
        EXPECT_EQ(hash.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

TEST(Session, ASecondLoginMessageOnAnAcceptedConnectionIsRefusedAndDisconnects) {
    test::SessionHarness h;
    auto& client = h.Login("alice", "pw");
    ASSERT_EQ(client.session->state, NetworkState::Lobby);
    // This login is well formed and has the right version, so the one thing wrong with it is that
    // the connection is already logged in.
    LoginMsg again{"mallory", PBKDF2Hash("x", "kq7_mixed_peppermallory"),
                   std::string(app::Version())};
    client.session->client()->Send(again);
    EXPECT_EQ(h.AwaitError(client), "already logged in");
    EXPECT_TRUE(h.RunUntil([&] { return client.session->state == NetworkState::Offline; }));
    // The server drops the connection from its lobby in its own tick, so this is awaited
    // separately from the client's state.
    EXPECT_TRUE(h.RunUntil([&] { return h.server.session->lobby.empty(); }));
}

TEST(SessionMessages, TheCharacterListReaderKeepsToWhatThePacketHolds) {
    // Builds a packet that claims `count` entries and then holds `zeroBytes` zero bytes, so claim
    // and content can disagree.
    auto read = [](int32_t count, std::size_t zeroBytes, CharactersAvailableMsg& message) {
        NetworkWriter w;
        w.WriteInt32(count);
        w.WriteBytes(std::vector<uint8_t>(zeroBytes, 0));
        NetworkReader r(w.data());
        message.Deserialize(r);
    };
    CharactersAvailableMsg none;
    // A count of -1 stands for an absent list, which differs from an empty one.
    read(-1, 0, none);
    EXPECT_FALSE(none.characters.has_value());
    CharactersAvailableMsg two;
    // An entry takes at least 4 bytes here, so 8 bytes are just enough for two.
    read(2, 8, two);  // two entries of absent strings
    ASSERT_TRUE(two.characters.has_value());
    EXPECT_EQ(two.characters->size(), 2u);
    CharactersAvailableMsg tooMany;
    // More entries than bytes left: 100 against 99.
    EXPECT_THROW(read(100, 99, tooMany), InvalidMessage);
    // A count the bytes allow but the entries cannot fill: refused, and nothing reserved
    // beyond the 1000 entries that 4000 bytes could hold.
    CharactersAvailableMsg greedy;
    EXPECT_THROW(read(4000, 4000, greedy), InvalidMessage);
    // The list is still set after the throw, which lets the next line see how much was reserved.
    // Reserving by the claimed count would show 4000.
    ASSERT_TRUE(greedy.characters.has_value());
    EXPECT_LE(greedy.characters->capacity(), 1000u);
}

// Reads the file over its own connection, so it lists committed accounts. The order by name lets a
// test compare the whole list.
std::vector<std::string> AccountNames(const test::SessionHarness& h) {
    SQLite::Database db((h.folder.path() / "Database.sqlite").string());
    SQLite::Statement query(db, "SELECT name FROM accounts ORDER BY name");
    std::vector<std::string> names;
    while (query.executeStep())
        names.push_back(query.getColumn(0).getString());
    return names;
}

TEST(Login, ThePlatformsAddPlayerRequestIsAnsweredWithAWarningAndMakesNoPlayer) {
    test::SessionHarness h;
    auto& client = h.Login("alice", "pw");
    client.session->client()->Send(CharacterCreateMsg{"Hero", 1});
    ASSERT_EQ(h.AwaitList(client), 1u);
    test::LogCapture log;
    client.session->client()->Ready();
    client.session->client()->Send(AddPlayerMsg{});
    // No answer comes back to wait for, so a fixed number of frames is given.
    h.Step(5);
    EXPECT_EQ(log.Count("Use the CharacterSelectMsg instead"), 1);
    // The message must have a handler that warns; being dropped as unknown would not do.
    EXPECT_FALSE(log.Contains("unknown message id"));
    EXPECT_TRUE(h.server.world->Registry<OnlinePlayers>().players.empty());
    EXPECT_EQ(h.server.session->lobby.size(), 1u) << "still choosing";
    EXPECT_EQ(client.session->state, NetworkState::Lobby);
}

TEST(Login, OnePacketOfManyLoginsIsRefusedOnceAndClosedWhileANormalLoginGetsStraightIn) {
    test::SessionHarness h;
    // Creates the account, so that the wrong password below meets an existing one. The lobby must
    // be empty again because the lobby size is checked at the end.
    h.Login("alice", "pw").session->StopClient();
    ASSERT_TRUE(h.RunUntil([&] { return h.server.session->lobby.empty(); }));

    NetworkClient& flood = h.AddRawClient();
    std::vector<std::string> errors;
    flood.RegisterHandler<ErrorMsg>([&](const ErrorMsg& m) { errors.push_back(m.text); }, false);
    bool closed = false;
    flood.onDisconnected.AddListener([&] { closed = true; });
    ASSERT_TRUE(h.RunUntil([&] { return flood.isConnected(); }));
    // A wrong password first, then logins that would each create an account if they ran.
    const std::string version(app::Version());
    // All 1000 logins are sent before the next step, so the server finds them waiting together.
    flood.Send(LoginMsg{"alice", PBKDF2Hash("wrong", "kq7_mixed_pepperalice"), version});
    for (int i = 1; i < 1000; ++i)
        flood.Send(LoginMsg{"flood_" + std::to_string(i), "ABC", version});
    // Bob connects behind the flood and has five frames to get in, which fails if the server works
    // through the flood first.
    auto& bob = h.AddClient("bob", "pw");
    h.Connect(bob);

    // 100 ms of frames.
    EXPECT_TRUE(h.RunUntil([&] { return bob.session->state == NetworkState::Lobby; }, 5));
    EXPECT_TRUE(h.RunUntil([&] { return closed; }, 50));
    // The second login of the connection is refused before the first is checked.
    EXPECT_EQ(errors, std::vector<std::string>{"already logged in"});
    // No flood_ name is stored, so none of those logins ran.
    EXPECT_EQ(AccountNames(h), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(h.server.session->lobby.size(), 1u) << "bob alone";
}

TEST(Login, ARefusedLoginClosesTheConnection) {
    test::SessionHarness h;
    // The account has to exist: a login with an unknown name creates the account instead of being
    // refused.
    h.Login("alice", "pw").session->StopClient();
    ASSERT_TRUE(h.RunUntil([&] { return h.server.session->lobby.empty(); }));
    NetworkClient& wrong = h.AddRawClient();
    std::vector<std::string> errors;
    wrong.RegisterHandler<ErrorMsg>([&](const ErrorMsg& m) { errors.push_back(m.text); }, false);
    ASSERT_TRUE(h.RunUntil([&] { return wrong.isConnected(); }));
    wrong.Send(LoginMsg{"alice", PBKDF2Hash("wrong", "kq7_mixed_pepperalice"),
                        std::string(app::Version())});
    // The raw client does not disconnect by itself: the server does.
    EXPECT_TRUE(h.RunUntil([&] { return !wrong.isConnected(); }, 50));
    EXPECT_EQ(errors, std::vector<std::string>{"invalid account"});
}

TEST(Login, LoginsBeyondTheFrameBudgetWaitTheirTurnAndAreAllAnswered) {
    test::SessionHarness h;
    // A small budget makes the queue visible: nine logins at two a frame need five frames, 2 + 2 +
    // 2 + 2 + 1.
    h.server.authenticator->loginsPerFrame = 2;
    std::vector<test::SessionWorld*> players;
    for (int i = 0; i < 9; ++i) {
        // The harness holds each client by unique_ptr, so these pointers stay valid while its
        // vector grows.
        players.push_back(&h.AddClient("p" + std::to_string(i), "pw"));
        h.Connect(*players.back());
    }
    h.Step(3);
    // Well short of nine, so some logins are still waiting at this point.
    EXPECT_LE(h.server.session->lobby.size(), 4u) << "two a frame";
    EXPECT_TRUE(h.RunUntil(
        [&] {
            // All nine must reach the lobby: waiting in the queue must not turn into a refusal or
            // a lost login.
            return std::all_of(players.begin(), players.end(), [](const test::SessionWorld* p) {
                return p->session->state == NetworkState::Lobby;
            });
        },
        20));
}

TEST(Login, AConnectionThatNeverLogsInIsClosedAfterTheLoginTimeout) {
    test::SessionHarness h;
    auto& alice = h.Login("alice", "pw");
    // Connects but sends no login. Alice, logged in before it, is the control that must outlast
    // the timeout.
    NetworkClient& silent = h.AddRawClient();
    bool closed = false;
    silent.onDisconnected.AddListener([&] { closed = true; });
    ASSERT_TRUE(h.RunUntil([&] { return silent.isConnected(); }));
    test::LogCapture log;
    h.Step(475);  // 9.5 s
    EXPECT_FALSE(closed);
    // Up to 50 more frames take the time to 10.5 s, so the close must fall around the 10 s mark
    // and not merely at some point.
    EXPECT_TRUE(h.RunUntil([&] { return closed; }, 50));
    EXPECT_EQ(log.Count("not logged in within 10 s"), 1);
    EXPECT_EQ(alice.session->state, NetworkState::Lobby) << "a logged-in connection stays";
    EXPECT_TRUE(alice.session->client()->isConnected());
}

TEST(Session, APlayerWhoJustFoughtStaysForTheRestOfTheDelayThenIsSavedOffline) {
    test::SessionHarness h;
    auto& first = h.Login("alice", "pw");
    first.session->client()->Send(CharacterCreateMsg{"Hero", 1});
    ASSERT_EQ(h.AwaitList(first), 1u);
    first.session->client()->Ready();
    first.session->client()->Send(CharacterSelectMsg{0});
    ASSERT_TRUE(h.RunUntil([&] { return first.session->state == NetworkState::World; }));

    auto& online = h.server.world->Registry<OnlinePlayers>().players;
    ASSERT_EQ(online.count("Hero"), 1u);
    // Valid until the logout removes the player, so the test uses it no further than the setup
    // below.
    Player* hero = online.at("Hero").Get();
    hero->transform().SetPosition({10, 2, 30});
    hero->health()->SetCurrent(55);
    // The delay is counted from the last fight, not from the disconnect: a fight 2 s ago leaves 3
    // s to stay.
    hero->combat()->lastCombatTime =
        h.server.session->server()->networkTime() - 2;  // fought 2 s ago

    first.session->StopClient();
    // 50 frames of 0.02 s, so about 2 s of the delay remain.
    h.Step(50);  // one second later
    EXPECT_EQ(online.count("Hero"), 1u) << "still in the world during the logout delay";
    // The account counts as in use while its character is still in the world, even though the
    // first client is gone.
    auto& second = h.Login("alice", "pw");
    EXPECT_EQ(second.session->popupText.find("already logged in") == std::string::npos, false);
    EXPECT_EQ(second.session->state, NetworkState::Offline);

    // 50 + 110 frames are 3.2 s since the disconnect, and the second login added some more.
    h.Step(110);  // past the 3 s that were left
    EXPECT_EQ(online.count("Hero"), 0u);
    // The row must hold the position and health set above, which shows that the save ran before
    // the player was removed.
    SQLite::Database db((h.folder.path() / "Database.sqlite").string());
    SQLite::Statement row(db, "SELECT online, x, z, health FROM characters WHERE name='Hero'");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getInt(), 0);
    EXPECT_NEAR(row.getColumn(1).getDouble(), 10, 1e-4);
    EXPECT_NEAR(row.getColumn(2).getDouble(), 30, 1e-4);
    EXPECT_EQ(row.getColumn(3).getInt(), 55);

    auto& third = h.Login("alice", "pw");
    EXPECT_EQ(third.session->state, NetworkState::Lobby) << "the account is free again";
}

/// Logs "alice" in with a character "Hero" in the world; returns the server's player.
Player& EnterWorld(test::SessionHarness& h, test::SessionWorld*& client) {
    // Hands the client back through the reference parameter. The returned player is valid as long
    // as it stays in the world.
    client = &h.Login("alice", "pw");
    client->session->client()->Send(CharacterCreateMsg{"Hero", 1});
    h.AwaitList(*client);
    client->session->client()->Ready();
    client->session->client()->Send(CharacterSelectMsg{0});
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. If the player did
    // not enter, at() below throws.
    EXPECT_TRUE(h.RunUntil([&] { return client->session->state == NetworkState::World; }));
    return *h.server.world->Registry<OnlinePlayers>().players.at("Hero").Get();
}

// Makes the server's saves fail from inside SQLite: the triggers abort each insert or update of a
// character row, whichever of the two a save uses. Calling it with false drops them again.
void RefuseCharacterWrites(Database& db, bool refuse) {
    for (const char* when : {"INSERT", "UPDATE"}) {
        const std::string name = std::string("refuse_") + when;
        // Dropping first lets the function be called repeatedly, as creating a trigger that exists
        // is an error.
        db.connection()->exec("DROP TRIGGER IF EXISTS " + name);
        if (refuse)
            db.connection()->exec("CREATE TRIGGER " + name + " BEFORE " + when +
                                  " ON characters BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
}

int StoredHealth(const test::SessionHarness& h, int& online) {
    SQLite::Database db((h.folder.path() / "Database.sqlite").string());
    SQLite::Statement row(db, "SELECT online, health FROM characters WHERE name='Hero'");
    // Without a row the result is -1 and `online` keeps the caller's value, so callers start it at
    // a value that no check expects.
    if (!row.executeStep()) return -1;
    online = row.getColumn(0).getInt();
    return row.getColumn(1).getInt();
}

TEST(Session, AFailedLogoutSaveKeepsThePlayerInTheWorldUntilTheNextSaveSucceeds) {
    test::SessionHarness h;
    test::SessionWorld* client = nullptr;
    Player& hero = EnterWorld(h, client);
    // A value that differs from full health, so that a save of the wrong state would show.
    hero.health()->SetCurrent(55);
    auto& online = h.server.world->Registry<OnlinePlayers>().players;

    RefuseCharacterWrites(*h.server.db, true);
    test::LogCapture log;
    client->session->StopClient();
    h.Step(10);
    EXPECT_TRUE(log.Contains("could not save Hero at logout"));
    ASSERT_EQ(online.count("Hero"), 1u) << "kept, with what it had";
    EXPECT_EQ(online.at("Hero")->health()->current(), 55);
    // Letting the account in now would load the older row while the unsaved player is still in the
    // world.
    EXPECT_EQ(h.Login("alice", "pw").session->state, NetworkState::Offline)
        << "the account is still in use";

    RefuseCharacterWrites(*h.server.db, false);
    // One whole save interval in frames, plus five to spare, so that a periodic save is sure to
    // fall within it.
    h.Step(static_cast<int>(h.server.session->saveInterval / 0.02f) + 5);
    EXPECT_EQ(online.count("Hero"), 0u) << "saved at the next save, then gone";
    int stillOnline = -1;
    EXPECT_EQ(StoredHealth(h, stillOnline), 55);
    EXPECT_EQ(stillOnline, 0);
    // The account is released together with the player.
    EXPECT_EQ(h.Login("alice", "pw").session->state, NetworkState::Lobby);
}

TEST(Session, AnOrderlyStopThatCannotSaveSaysSo) {
    test::SessionHarness h;
    test::SessionWorld* client = nullptr;
    EnterWorld(h, client);
    // Hero is online and cannot be written, so the stop has a save to fail and must report it by
    // returning false.
    RefuseCharacterWrites(*h.server.db, true);
    EXPECT_FALSE(h.server.session->StopServer());
}

TEST(Session, APlayerWhoNeverFoughtLeavesAtOnceEvenInTheServersFirstSeconds) {
    test::SessionHarness h;
    test::SessionWorld* client = nullptr;
    EnterWorld(h, client);
    // Guards what the test is about: if "never fought" were taken as a fight at time 0, a server
    // at time 1 would still hold the player for 4 s. Later on, that mistake would not show.
    ASSERT_LT(h.server.session->server()->networkTime(), 4.0);
    client->session->StopClient();
    // Three frames, far less than any logout delay.
    h.Step(3);
    EXPECT_EQ(h.server.world->Registry<OnlinePlayers>().players.count("Hero"), 0u);
}

TEST(Session, NewCharactersStartAtAStartPositionFullAndOffline) {
    test::SessionHarness h;
    auto& client = h.Login("alice", "pw");
    // Class index 0 is "Archer", the first name in the harness content.
    client.session->client()->Send(CharacterCreateMsg{"Hero", 0});
    ASSERT_EQ(h.AwaitList(client), 1u);
    EXPECT_EQ((*client.session->charactersAvailableMsg.characters)[0].className, "Archer");
    SQLite::Database db((h.folder.path() / "Database.sqlite").string());
    SQLite::Statement row(
        db,
        "SELECT online, x, y, z, health, endurance, classname FROM characters WHERE name='Hero'");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getInt(), 0);
    // The x and z of the harness's start position at (5, 1, -2).
    EXPECT_NEAR(row.getColumn(1).getDouble(), 5, 1e-5);
    EXPECT_NEAR(row.getColumn(3).getDouble(), -2, 1e-5);
    EXPECT_EQ(row.getColumn(4).getInt(), 100);
    EXPECT_EQ(row.getColumn(5).getInt(), 10) << "endurance full";
}

TEST(Session, ACharacterWhoseClassIsGoneKeepsItsPlaceInTheList) {
    test::SessionHarness h;
    auto& client = h.Login("alice", "pw");
    // Each creation is awaited before the next, so the list order is the order of the names.
    for (const char* name : {"First", "Second", "Third"}) {
        client.session->client()->Send(CharacterCreateMsg{name, 1});
        h.AwaitList(client);
    }
    ASSERT_EQ(client.session->charactersAvailableMsg.size(), 3u);
    {
        // Gives the second character a class that the content lacks. The scope closes this
        // connection before the server writes again.
        SQLite::Database db((h.folder.path() / "Database.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE characters SET classname='Druid' WHERE name='Second'");
    }
    // Were "Second" left out of the server's list, index 2 would no longer mean "Third".
    client.session->client()->Send(CharacterDeleteMsg{2});  // "Third", by the index the list shows
    ASSERT_EQ(h.AwaitList(client), 2u);
    const auto& list = *client.session->charactersAvailableMsg.characters;
    EXPECT_EQ(list[0].name, "First");
    EXPECT_EQ(list[1].name, "Second");
    EXPECT_EQ(list[1].className, "Druid");
    client.session->client()->Ready();
    // The entry can be seen and counted but not played: selecting it brings an error and leaves
    // the client in the lobby.
    client.session->client()->Send(CharacterSelectMsg{1});
    EXPECT_EQ(h.AwaitError(client), "character class not available");
    EXPECT_EQ(client.session->state, NetworkState::Lobby);
}

TEST(Session, PeriodicSaveLogsOnlyWhatItSavedAndAnOrderlyStopSavesPlayersOffline) {
    test::SessionHarness h;
    test::LogCapture log;
    // Runs past one save with nobody online.
    h.Step(static_cast<int>(h.server.session->saveInterval / 0.02f) + 5);
    EXPECT_FALSE(log.Contains("saved ")) << "nothing online: nothing logged";

    auto& client = h.Login("alice", "pw");
    client.session->client()->Send(CharacterCreateMsg{"Hero", 1});
    h.AwaitList(client);
    client.session->client()->Ready();
    client.session->client()->Send(CharacterSelectMsg{0});
    ASSERT_TRUE(h.RunUntil([&] { return client.session->state == NetworkState::World; }));
    // Long enough for one save and too short for two, so the exact count below holds.
    h.Step(static_cast<int>(h.server.session->saveInterval / 0.02f) + 5);
    EXPECT_EQ(log.Count("saved 1 player(s)"), 1);

    // The player is still online here, so the stop itself has to write the offline mark that is
    // read next.
    h.server.session->StopServer();
    SQLite::Database db((h.folder.path() / "Database.sqlite").string());
    SQLite::Statement row(db, "SELECT online FROM characters WHERE name='Hero'");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getInt(), 0);
}

}  // namespace
}  // namespace survival
