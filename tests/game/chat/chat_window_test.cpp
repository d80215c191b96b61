// The chat window on a remote client with scripted input: opening and sending with Return,
// the kept whisper prefix, the history limit, clicking and hovering lines.

#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/register_ui_components.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/chat/player_chat.h"
#include "game/player/cursor_locking.h"
#include "game/ui/chat_entry.h"
#include "game/ui/chat_window.h"
#include "tests/game/player/player_fixture.h"

namespace survival {
namespace {

// Registers the component types before the registry moves into the content, because parsing a
// template looks its types up there. "Talker" names "Pink" as the template for whisper lines,
// which lets a test recognise them by colour.
std::shared_ptr<Content> WindowContent() {
    ComponentRegistry registry = test::PlayerTestRegistry();
    RegisterChatComponents(registry);
    RegisterUiComponents(registry);
    registry.Register<CursorLocking>("CursorLocking");
    auto content = std::make_shared<Content>(std::move(registry));
    // The first entry spells out its pair type, since a braced list of bare braces would give the
    // loop nothing to deduce from.
    for (const auto& [name, json] :
         {std::pair<std::string, std::string>{
              "Talker", R"({"tag": "Player", "components": [{"type": "NetworkIdentity"},
                {"type": "Player"}, {"type": "CursorLocking"}, {"type": "PlayerChat",
                "whisper": {"textTemplate": "Pink"}}]})"},
          {"Pink", R"({"components": [{"type": "UiRect", "anchorMin": [0, 0],
                "anchorMax": [1, 0], "pivot": [0, 0], "sizeDelta": [0, 20]},
                {"type": "Text", "color": [1, 0.5, 0.8, 1], "raycastTarget": true}]})"}}) {
        Json parsed = Json::parse(json);
        // The JSON literals carry no name, so it is filled in here before parsing.
        parsed["name"] = name;
        content->templates().Add(ObjectTemplate::Parse(parsed, name + ".json",
                                                       content->components(), content->layers()));
    }
    return content;
}

/// Alice's window on client 0, Bob on client 1.
class ChatWindowOnClient : public ::testing::Test {
  protected:
    // The input backend and the interface come first, then the window, and the players last. That
    // order lets the check in the middle see the window before a local player exists.
    void SetUp() override {
        World& client = *worlds.clients[0];
        input = std::make_shared<ScriptedInput>();
        Input::Of(client).SetBackend(input);
        ui = &UiSystem::Install(client);
        ui->SetReadsInput(true);
        chat = &UIChat::Create(client);
        worlds.Step(2);
        EXPECT_FALSE(chat->panel->activeSelf()) << "hidden without a local player";
        alice = &worlds.SpawnPlayer("Alice", 0, {0, 0, 0}, "Talker");
        worlds.SpawnPlayer("Bob", 1, {2, 0, 0}, "Talker");
        worlds.Step(2);
    }

    InputField& field() { return *chat->messageInput.Get(); }
    void Tap(KeyCode key) {
        input->Tap(key);
        // Three steps cover the way to the server and back, so a line sent by this key can be
        // checked as soon as the call returns.
        worlds.Step(3);
    }
    /// Opens the input, types `text` and sends it with Return.
    void Say(const std::string& text) {
        // Return also closes an open input, so the chat must be closed when this is called. The
        // assertion below leaves only this helper, not the test that called it.
        Tap(KeyCode::Return);
        ASSERT_TRUE(field().isFocused());
        input->Type(text);
        worlds.Step(1);
        Tap(KeyCode::Return);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const UIChatEntry* entry : chat->entries())
            shown.push_back(entry->message.PlainText());
        return shown;
    }
    /// Moves the pointer over `entry`'s line.
    void Hover(const UIChatEntry& entry) {
        // Brings the rects up to date first; new lines would otherwise be hovered where they were
        // last placed.
        ui->Layout();
        const ScreenRect& r = entry.GetComponent<UiRect>()->rect();
        input->MoveMouseTo({r.min.x + 20, r.center().y});
        worlds.Step(1);
    }

    // Two remote clients: the first owns the window, the second gives whispers a receiver.
    test::PlayerWorlds worlds{2, false, WindowContent()};
    std::shared_ptr<ScriptedInput> input;
    UiSystem* ui = nullptr;
    UIChat* chat = nullptr;
    Player* alice = nullptr;
};

TEST_F(ChatWindowOnClient, ReturnOpensAndSendsAndAnEmptyLineSendsNothing) {
    EXPECT_TRUE(chat->panel->activeSelf());
    EXPECT_EQ(Shown().size(), 3u) << "the greeting lines";
    EXPECT_EQ(input->cursorLock(), CursorLockMode::Locked) << "the game view has the mouse";
    Tap(KeyCode::Tab);
    EXPECT_FALSE(field().isFocused()) << "Tab is the game's key while the chat is closed";
    Tap(KeyCode::Return);
    EXPECT_TRUE(field().isFocused());
    EXPECT_TRUE(Input::Of(*worlds.clients[0]).textFieldFocused()) << "the keys do not move";
    EXPECT_EQ(input->cursorLock(), CursorLockMode::None) << "the mouse does not look";
    // The input is open and empty, so this Return closes it and the line count stays at 3.
    Tap(KeyCode::Return);
    EXPECT_FALSE(field().isFocused()) << "closed by the same key";
    EXPECT_EQ(input->cursorLock(), CursorLockMode::Locked);
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(Shown().size(), 3u);

    Say("hello");
    EXPECT_FALSE(field().isFocused());
    EXPECT_EQ(Shown().back(), "Alice: hello");
    Say("/w Bob first");
    EXPECT_EQ(field().text(), "/w Bob ") << "the whisper prefix stays";
    // Typing continues after the kept prefix, so the line sent is "/w Bob second".
    Say("second");
    EXPECT_EQ(Shown().back(), "Bob(TO): second") << "Return sends to the same player again";
    EXPECT_EQ(chat->entries().back()->gameObject().GetComponent<Text>()->color,
              (Vec4{1, 0.5f, 0.8f, 1}))
        << "whisper lines come from their template";
    // Matches the longest message the server passes on.
    EXPECT_EQ(field().characterLimit, 70);
}

TEST_F(ChatWindowOnClient, KeepsTheLastHundredLines) {
    for (int i = 0; i < 101; ++i)
        chat->AddMessage({ChatChannel::Local, "Bot", "", "line " + std::to_string(i), "", ""});
    // Removed line objects leave the hierarchy only when a frame ends, so the child count needs
    // this step.
    worlds.Step(1);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 100u);
    EXPECT_EQ(shown.front(), "Bot: line 1");
    EXPECT_EQ(shown.back(), "Bot: line 100");
    EXPECT_EQ(chat->content->transform().childCount(), 100u) << "after the frame ended";
}

TEST_F(ChatWindowOnClient, ClickingALineAnswersItsSenderAndInfoLinesCannotBeAnswered) {
    Tap(KeyCode::Return);  // an open input frees the cursor for the pointer
    const auto entries = chat->entries();
    // In order: the help line, a whisper from Someone, and a local line from Someone.
    ASSERT_EQ(entries.size(), 3u);
    Text& whisperText = *entries[1]->text.Get();

    Hover(*entries[0]);
    EXPECT_FALSE(entries[0]->text->italic) << "the info line cannot be answered";
    input->Press(KeyCode::Mouse0);
    // The step between press and release lets the interface see them in separate frames.
    worlds.Step(1);
    input->Release(KeyCode::Mouse0);
    worlds.Step(10);
    // An information line has an empty reply prefix, so nothing is put into the field.
    EXPECT_EQ(field().text(), "");
    EXPECT_FALSE(field().isFocused()) << "the click ended the typing";
    EXPECT_EQ(input->cursorLock(), CursorLockMode::Locked) << "and the mouse looks again";

    // The click closed the input and locked the cursor again, so it has to be reopened before the
    // next hover.
    Tap(KeyCode::Return);

    Hover(*entries[1]);
    EXPECT_TRUE(whisperText.italic) << "italic under the pointer";
    input->Press(KeyCode::Mouse0);
    worlds.Step(1);
    input->Release(KeyCode::Mouse0);
    worlds.Step(10);
    EXPECT_EQ(field().text(), "/w Someone ");
    EXPECT_TRUE(field().isFocused());
    // "/w Someone " has 11 characters, so typing goes on right behind it.
    EXPECT_EQ(field().caretPosition(), 11) << "the caret after the prefix";
    input->MoveMouseTo({900, 500});
    worlds.Step(1);
    EXPECT_FALSE(whisperText.italic) << "back to its style when the pointer leaves";
}

}  // namespace
}  // namespace survival
