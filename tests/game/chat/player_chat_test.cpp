// The chat component between a server and two remote clients: typed lines, what the server
// passes on, the lines each client shows, and the information lines.

#include <gtest/gtest.h>

#include "game/chat/player_chat.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

// Builds the player template with a chat component whose "local" settings differ from the
// defaults, while whispers keep theirs. The raw string has its own delimiter because "(me)"
// followed by a quote would end a plain one.
std::shared_ptr<Content> ChatContent() {
    ComponentRegistry registry = test::PlayerTestRegistry();
    RegisterChatComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    // The own-line label is set, so that it shows which of the two labels a line got.
    const Json talker = Json::parse(R"json({"name": "Talker", "tag": "Player", "components": [
        {"type": "NetworkIdentity"}, {"type": "Player"},
        {"type": "PlayerChat", "local": {"identifierOut": "(me)", "textTemplate": "Line"}}]})json");
    content->templates().Add(
        ObjectTemplate::Parse(talker, "Talker.json", content->components(), content->layers()));
    return content;
}

/// Alice on remote client 0 and Bob on remote client 1, each client's chat lines recorded.
class ChatWorlds : public ::testing::Test {
  protected:
    void SetUp() override {
        // Listens before the players spawn. The index is captured by value, since each listener
        // outlives its turn of the loop and must keep its own client.
        for (int i = 0; i < 2; ++i)
            worlds.clients[i]->Registry<ChatLines>().onLine.AddListener(
                [this, i](const ChatMessage& line) { lines[i].push_back(line); });
        alice = &worlds.SpawnPlayer("Alice", 0, {0, 0, 0}, "Talker");
        bob = &worlds.SpawnPlayer("Bob", 1, {2, 0, 0}, "Talker");
        worlds.Step(2);
        for (auto& seen : lines)
            seen.clear();  // the greetings have their own test
    }

    /// Alice types `text` on her client; returns what her input field holds afterwards.
    std::string AliceTypes(const std::string& text) {
        // Submits through the copy of Alice's chat on her own client, as her input field would.
        // The three steps then carry the line to the server and on to both clients.
        std::string kept = worlds.CopyOn<PlayerChat>(0, *alice)->OnSubmit(text);
        worlds.Step(3);
        return kept;
    }
    /// Each line of client `index` as "sender+identifier: message".
    std::vector<std::string> Shown(int index) const {
        std::vector<std::string> shown;
        for (const ChatMessage& line : lines[index])
            shown.push_back(line.PlainText());
        return shown;
    }

    test::PlayerWorlds worlds{2, false, ChatContent()};
    Player* alice = nullptr;
    Player* bob = nullptr;
    // Indexed by client: 0 is Alice's, 1 is Bob's.
    std::vector<ChatMessage> lines[2];
};

using Lines = std::vector<std::string>;

// A whisper needs "/w", one space, a name, another space and a message. The log shows the parsed
// name and message around a slash, so "/w Bob" gives a bare "/" because no space ends the name,
// and "/w Bob " gives "Bob/". A well-formed whisper keeps its prefix even when no player has that
// name, and names are case-sensitive. Other commands are swallowed without being sent.
TEST_F(ChatWorlds, TypedLinesAreSentOrRefusedAsTheyAreWritten) {
    const struct {
        std::string typed, kept, log;
        Lines alice, bob;
    } cases[] = {
        {"", "", "", {}, {}},
        {"   ", "", "", {}, {}},
        {"hello there", "", "", {"Alice(me): hello there"}, {"Alice: hello there"}},
        {"/w Bob meet me at  the tower",
         "/w Bob ",
         "",
         {"Bob(TO): meet me at  the tower"},
         {"Alice(FROM): meet me at  the tower"}},
        {"/w Bob", "", "invalid whisper format: /", {}, {}},
        {"/w Bob ", "", "invalid whisper format: Bob/", {}, {}},
        {"/w  hello", "", "invalid whisper format: /hello", {}, {}},
        {"/wBob hello", "", "invalid whisper format: /", {}, {}},
        {"/w Alice note to self", "", "cant whisper to self", {}, {}},
        {"/w bob wrong case", "/w bob ", "", {}, {}},
        {"/w Nobody hello", "/w Nobody ", "", {}, {}},
        {"/shout hello", "", "", {}, {}},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps an earlier message from satisfying a later check.
        test::LogCapture log;
        lines[0].clear();
        lines[1].clear();
        EXPECT_EQ(AliceTypes(c.typed), c.kept) << c.typed;
        // An empty expectation means the log is not checked, not that it must be empty.
        if (!c.log.empty()) {
            EXPECT_TRUE(log.Contains(c.log)) << c.typed;
        }
        EXPECT_EQ(Shown(0), c.alice) << c.typed;
        EXPECT_EQ(Shown(1), c.bob) << c.typed;
    }
}

// The limit counts characters, not bytes: 70 four-byte characters make 280 bytes and still arrive,
// while 71 letters do not. For a whisper only the message counts, so "/w Bob " plus 70, or 77
// typed characters, is delivered.
TEST_F(ChatWorlds, TheServerPassesOnSeventyCharactersAndDropsSeventyOne) {
    const struct {
        std::string character;
        int count;
        bool delivered;
    } cases[] = {
        {"a", 70, true},
        {"a", 71, false},
        {"\xc3\xa9", 70, true},
        {"\xc3\xa9", 71, false},  // two bytes each
        {"\xf0\x9f\x94\xa5", 70, true},
        {"\xf0\x9f\x94\xa5", 71, false},  // four bytes each
    };
    PlayerChat& chat = *worlds.CopyOn<PlayerChat>(0, *alice);
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < c.count; ++i)
            text += c.character;
        for (bool whisper : {false, true}) {
            lines[1].clear();
            chat.OnSubmit(whisper ? "/w Bob " + text : text);
            worlds.Step(3);
            // Stops here on a wrong count, because the next check reads the first line.
            ASSERT_EQ(lines[1].size(), c.delivered ? 1u : 0u) << c.count << " of " << c.character;
            if (c.delivered) {
                EXPECT_EQ(lines[1][0].message, text);
            }
        }
    }
}

TEST_F(ChatWorlds, ControlCharactersAreStrippedBeforeAnyoneSeesThem) {
    // A client of its own may send what the input field never lets through.
    worlds.CopyOn<PlayerChat>(0, *alice)->CallCommand<&PlayerChat::CmdMsgLocal>(
        std::string("hi\n(Info): fake\x1b[0m"));
    // This text is nothing but control characters, so it is empty once stripped.
    worlds.CopyOn<PlayerChat>(0, *alice)->CallCommand<&PlayerChat::CmdMsgWhisper>(
        std::string("Bob"), std::string("\n\t\r"));
    worlds.Step(3);
    // With the line break gone, the imitation information line stays inside Alice's own line,
    // behind her name.
    EXPECT_EQ(Shown(1), Lines{"Alice: hi(Info): fake[0m"}) << "a blank whisper is dropped";
}

TEST_F(ChatWorlds, EachLineCarriesItsReplyPrefixLabelAndTemplate) {
    AliceTypes("hi all");
    AliceTypes("/w Bob psst");
    PlayerChat::SendGlobalMessage(*worlds.server, "server restarts soon");
    worlds.Step(3);
    // The reply prefix names the other party of a whisper: Bob on the sender's side, Alice on the
    // receiver's. A local line names its sender even on the sender's own screen, and an
    // information line has none. Only local lines carry a template, as the test content sets none
    // for whispers.
    const struct {
        int client;
        ChatChannel channel;
        std::string shown, replyPrefix, textTemplate;
    } expected[] = {
        {0, ChatChannel::Local, "Alice(me): hi all", "/w Alice ", "Line"},
        {0, ChatChannel::Whisper, "Bob(TO): psst", "/w Bob ", ""},
        {0, ChatChannel::Info, "(Info): server restarts soon", "", ""},
        {1, ChatChannel::Local, "Alice: hi all", "/w Alice ", "Line"},
        {1, ChatChannel::Whisper, "Alice(FROM): psst", "/w Alice ", ""},
        {1, ChatChannel::Info, "(Info): server restarts soon", "", ""},
    };
    // One read position per client, so the rows must list each client's lines in the order they
    // arrive.
    std::size_t next[2] = {0, 0};
    for (const auto& e : expected) {
        const auto& seen = lines[e.client];
        ASSERT_LT(next[e.client], seen.size()) << e.shown;
        const ChatMessage& line = seen[next[e.client]++];
        EXPECT_EQ(line.channel, e.channel) << e.shown;
        EXPECT_EQ(line.PlainText(), e.shown);
        EXPECT_EQ(line.replyPrefix, e.replyPrefix) << e.shown;
        EXPECT_EQ(line.textTemplate, e.textTemplate) << e.shown;
    }
    // The loop checks only the expected rows; these two comparisons rule out extra lines.
    EXPECT_EQ(next[0], lines[0].size());
    EXPECT_EQ(next[1], lines[1].size());

    test::LogCapture log;
    // A client world has no server, so the call only logs.
    PlayerChat::SendGlobalMessage(*worlds.clients[0], "from a client");
    EXPECT_TRUE(log.Contains("SendGlobalMessage called while no server is active"));
}

TEST(PlayerChat, TheLocalPlayerStartsWithTheHelpLineAndTwoSamples) {
    test::PlayerWorlds worlds{1, false, ChatContent()};
    std::vector<ChatMessage> lines;
    // Must be attached before the spawn, since the greeting lines appear as the local player
    // starts.
    worlds.clients[0]->Registry<ChatLines>().onLine.AddListener(
        [&](const ChatMessage& line) { lines.push_back(line); });
    worlds.SpawnPlayer("Alice", 0, {0, 0, 0}, "Talker");
    worlds.Step(2);
    ASSERT_EQ(lines.size(), 3u);
    // The label is followed by one space, so the message itself begins with two.
    EXPECT_EQ(lines[0].PlainText(), "(Info):   Use /w NAME to whisper");
    EXPECT_EQ(lines[0].replyPrefix, "");
    EXPECT_EQ(lines[1].PlainText(), "Someone(FROM): Are you there?");
    EXPECT_EQ(lines[1].replyPrefix, "/w Someone ");
    EXPECT_EQ(lines[2].PlainText(), "Someone: Hello!");
    EXPECT_EQ(lines[2].channel, ChatChannel::Local);
}

// ParseGeneral returns what follows the command and one space, or nothing if the text does not
// begin that way. ParsePM splits that at its first space. For "/w  hi" the rest is " hi", so the
// name is empty and the message is "hi". For "/w Bob" no space follows, so both parts are empty,
// though ParseGeneral still returns "Bob".
TEST(PlayerChat, ParsingTakesTheCommandAndOneSpaceThenTheNameUpToTheNextSpace) {
    const struct {
        std::string text, general, name, message;
    } cases[] = {
        {"/w Bob hi there", "Bob hi there", "Bob", "hi there"},
        {"/w Bob", "Bob", "", ""},
        {"/w  hi", " hi", "", "hi"},
        {"/wBob hi", "", "", ""},
        {"/w ", "", "", ""},
        {"hi /w Bob x", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayerChat::ParseGeneral("/w", c.text), c.general) << c.text;
        const auto [name, message] = PlayerChat::ParsePM("/w", c.text);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

}  // namespace
}  // namespace survival
