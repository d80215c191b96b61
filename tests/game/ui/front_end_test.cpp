// The front-end screens on a client world logged in to a server world over the in-memory
// network, operated through the interface's pointer and key events.

#include <gtest/gtest.h>

#include "engine/core/ref.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/ui_system.h"
#include "game/survival/combat.h"
#include "game/ui/front_end_layout.h"
#include "game/ui/front_end_services.h"
#include "game/ui/ui_character_creation.h"
#include "game/ui/ui_character_selection.h"
#include "game/ui/ui_character_selection_slot.h"
#include "game/ui/ui_confirmation.h"
#include "game/ui/ui_login.h"
#include "game/ui/ui_main_panel.h"
#include "game/ui/ui_popup.h"
#include "tests/game/session/session_harness.h"

namespace survival {
namespace {

using namespace front_end;
// The interface and the click positions must use the same size, because Centre turns a layout
// rectangle into a screen point for exactly this size.
const Vec2 kScreen{1280, 720};

// Runs one client's front end against the harness server and operates it as a user would, by
// pointer, keys and text. After construction the login panel is built and its two fields are
// filled in, but no connection has been made. Helpers end with a step so that the screens have
// reacted before a test looks at them.
struct FrontEndFixture {
    // The services, the remembered server and the server list are all set before BuildFrontEnd,
    // because the login panel picks its starting choice from them. The start callback ignores the
    // address it is given and connects through the harness instead. Preferences live in the
    // harness's temporary folder, so tests do not share them. The step comes before the typing so
    // that the new panels have had a frame.
    explicit FrontEndFixture(const std::string& account = "alice",
                             const std::string& password = "pw", const std::string& lastServer = "")
        : client(harness.AddClient("", "")), ui(UiSystem::Install(*client.world)) {
        ui.SetScreenSize(kScreen);
        auto& services = client.world->Registry<FrontEndServices>();
        services.startClient = [this](const std::string&) { return harness.Connect(client); };
        services.preferences =
            std::make_shared<app::Preferences>(harness.folder.path() / "preferences.json");
        if (!lastServer.empty()) services.preferences->SetString("LastServer", lastServer);
        client.session->serverList = {{"Local", "127.0.0.1:7777"}, {"Far", "far.example:7777"}};
        EXPECT_TRUE(BuildFrontEnd(*client.world));
        harness.Step();
        login = client.world->FindObjectOfType<UILogin>();
        Type(kLoginPanel, kAccountInput, account);
        Type(kLoginPanel, kPasswordInput, password);
    }

    // The control is hit at its centre plus an offset. The offset reaches items that share one
    // layout rectangle, such as the rows of the character list or the entries of an open
    // drop-down.
    void Click(Vec2 panel, const ScreenRect& control, Vec2 offset = {0, 0}) {
        ui.events().PointerMove(Centre(kScreen, panel, control) + offset);
        ui.events().PointerDown(PointerButton::Left);
        ui.events().PointerUp(PointerButton::Left);
        harness.Step();
    }
    // The click gives the field focus, and pressing A with a modifier selects its content, so the
    // new text replaces the old rather than being appended. The popup test relies on this when it
    // retypes the password.
    void Type(Vec2 panel, const ScreenRect& field, const std::string& text) {
        Click(panel, field);
        ui.events().Key(KeyCode::A, {false, true});
        ui.events().Text(text);
        harness.Step();
    }
    // Gives the offset of a row for Click. Button rectangles are relative to their row, so row 0
    // adds just the corner of the content area and each further row adds one spacing.
    Vec2 Slot(int index) const {
        return {kCharacterContent.min.x, kCharacterContent.min.y + kCharacterSlotSpacing * index};
    }
    // Relies on FindByName passing over hidden panels, so "not shown" and "does not exist" look
    // the same here.
    bool Shows(const char* panel) const { return client.world->FindByName(panel) != nullptr; }
    // Can be polled before a popup exists, since it then returns an empty text instead of failing.
    // It reads the first Text below the popup, which has to be the message.
    std::string PopupText() const {
        GameObject* popup = client.world->FindByName("Popup");
        return popup ? popup->GetComponentInChildren<Text>()->text : "";
    }
    bool Interactable(const Ref<Button>& button) const { return button->IsInteractable(); }
    // A failed ASSERT inside a helper leaves only the helper, so the calling test carries on and
    // reports follow-up failures. The extra step lets the screens follow the new session state.
    void LogIn() {
        Click(kLoginPanel, kLoginButton);
        ASSERT_TRUE(harness.RunUntil([&] { return client.session->state == NetworkState::Lobby; }));
        harness.Step();
    }
    // Goes through the creation panel like a user and waits until the server's list has grown by
    // exactly one. The popup text is attached to a failure because a refusal by the server would
    // be shown there.
    void Create(const std::string& name, int classItem) {
        Click(kCharacterPanel, kCreateButton);
        Type(kCreationPanel, kNameInput, name);
        Click(kCreationPanel, kClassDropdown);
        // The open list starts at the lower edge of the drop-down, half its height below the
        // centre. Adding classItem + 0.5 item heights lands in the middle of the entry: 1.5
        // heights down for item 1.
        Click(kCreationPanel, kClassDropdown,
              {0, kClassDropdown.height() / 2 + kDropdownItemHeight * (classItem + 0.5f)});
        // Read before the click, because the answer changes this same list.
        const std::size_t before = client.session->charactersAvailableMsg.size();
        Click(kCreationPanel, kCreationCreateButton);
        ASSERT_EQ(harness.AwaitList(client), before + 1) << PopupText();
        harness.Step();
    }
    // Returns name and class for each row. Rows marked for destruction are left out, since a
    // refreshed list can coexist for a moment with the rows it replaces.
    std::vector<std::pair<std::string, std::string>> Entries() const {
        std::vector<std::pair<std::string, std::string>> entries;
        for (auto* slot : client.world->FindObjectsOfType<UICharacterSelectionSlot>())
            if (!slot->gameObject().isBeingDestroyed())
                entries.emplace_back(slot->nameText->text, slot->classText->text);
        return entries;
    }

    // The order of these members matters: client comes from harness and ui from the client's
    // world, and members are initialised in declaration order.
    test::SessionHarness harness;
    test::SessionWorld& client;
    UiSystem& ui;
    UILogin* login = nullptr;
};

// Logging in needs both an acceptable account and a choice that exists in the list, while hosting
// needs just the account and registering needs neither. Choice 3 with a single server stands for a
// selection left over from a longer list: it must yield no address and a disabled login. Each row
// gets a new fixture, so a connection from one row cannot leak into the next.
TEST(LoginPanel, ButtonsFollowTheAccountRuleAndTheServerChoice) {
    struct Case {
        const char* account;
        std::vector<ServerInfo> servers;
        int chosen;
        bool login, host;
        const char* address;
    };
    const std::vector<Case> cases = {
        {"alice",
         {{"Local", "127.0.0.1:7777"}, {"Far", "far.example:7777"}},
         1,
         true,
         true,
         "far.example:7777"},
        {"not allowed!", {{"Local", "127.0.0.1:7777"}}, 0, false, false, "127.0.0.1:7777"},
        {"alice", {}, 0, false, true, ""},                             // nothing to log in to
        {"alice", {{"Local", "127.0.0.1:7777"}}, 3, false, true, ""},  // a stale choice
    };
    for (const Case& c : cases) {
        FrontEndFixture f(c.account);
        // Replaces the fixture's list after the panel was built, so the step below must make the
        // panel notice both the new list and the new choice.
        f.client.session->serverList = c.servers;
        f.login->serverDropdown->SetValue(c.chosen);
        f.harness.Step();
        SCOPED_TRACE(c.account + std::string(" with ") + std::to_string(c.servers.size()) +
                     " server(s), choice " + std::to_string(c.chosen));
        EXPECT_EQ(f.Interactable(f.login->loginButton), c.login);
        EXPECT_EQ(f.Interactable(f.login->hostButton), c.host);
        EXPECT_TRUE(f.Interactable(f.login->registerButton));
        EXPECT_EQ(f.client.world->Registry<FrontEndServices>().networkAddress, c.address);
        // A disabled login does nothing when clicked.
        f.Click(kLoginPanel, kLoginButton);
        // In the enabled row the same click must reach the start callback, which gives the session
        // its client.
        EXPECT_EQ(f.client.session->client() != nullptr, c.login);
    }
}

// The authenticator is filled while typing, before any login is attempted. The mask keeps the
// length: six characters give six asterisks.
TEST(LoginPanel, CopiesTheFieldsIntoTheLoginAndMasksThePassword) {
    FrontEndFixture f("alice", "s3cret");
    EXPECT_EQ(f.client.authenticator->loginAccount, "alice");
    EXPECT_EQ(f.client.authenticator->loginPassword, "s3cret");
    EXPECT_EQ(f.login->passwordInput->displayText(), "******");
    // Return in the password field logs in like the button.
    f.Click(kLoginPanel, kPasswordInput);
    f.ui.events().Key(KeyCode::Return);
    ASSERT_TRUE(f.harness.RunUntil([&] { return f.client.session->state == NetworkState::Lobby; }));
    f.harness.Step();
    EXPECT_FALSE(f.Shows("LoginPanel"));
    EXPECT_TRUE(f.Shows("CharacterPanel"));
}

// The first login creates the account with the password "right", so that the second attempt can
// fail on a wrong one. Stopping the client raises a notice of its own, which has to be closed
// first.
TEST(Popup, JoinsNoticesAndShowsTheServersErrorThenTheDisconnect) {
    FrontEndFixture f("bob", "right");
    f.LogIn();
    f.client.session->StopClient();
    f.harness.RunUntil([&] { return f.client.session->state == NetworkState::Offline; });
    f.Click(kPopupPanel, kPopupCloseButton);
    // A popup that is still open would have the next notices joined to its text, and the exact
    // comparison below would fail.
    ASSERT_FALSE(f.Shows("Popup"));

    f.Type(kLoginPanel, kPasswordInput, "wrong");
    f.Click(kLoginPanel, kLoginButton);
    // Waits for the second notice, since the error arrives first and the text is complete only
    // after the disconnect.
    f.harness.RunUntil([&] { return f.PopupText().find("Disconnected.") != std::string::npos; });
    EXPECT_EQ(f.PopupText(), "invalid account;\nDisconnected.");
    f.Click(kPopupPanel, kPopupCloseButton);
    EXPECT_FALSE(f.Shows("Popup"));

    // The register hint replaces a closed popup's text.
    f.Click(kLoginPanel, kRegisterButton);
    EXPECT_EQ(f.PopupText(),
              "First time? Just log in and we will\ncreate an account automatically.");
}

TEST(CharacterScreens, CreateListDeleteAfterConfirmingAndSelect) {
    FrontEndFixture f;
    // Client and server sessions each hold their own limit, so both are set. Two characters then
    // fill the account, which lets the test see the create button go off and come back.
    f.harness.server.session->characterLimit = 2;
    f.client.session->characterLimit = 2;
    f.LogIn();
    f.Create("Arrow", 0);
    f.Create("Blade", 1);
    const auto& classes = f.client.session->playerClasses;
    // Fatal on purpose, because both entries are indexed below.
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(f.Entries(), (std::vector<std::pair<std::string, std::string>>{
                               {"Arrow", classes[0]->name()}, {"Blade", classes[1]->name()}}));
    auto* list = f.client.world->FindObjectOfType<UICharacterSelection>();
    EXPECT_FALSE(f.Interactable(list->createButton)) << "the account is at its limit";

    // Cancel in the creation panel clears the name.
    auto* creation = f.client.world->FindObjectOfType<UICharacterCreation>();
    // Opened directly, because the button that normally opens this panel is disabled at the limit.
    creation->Show();
    f.harness.Step();
    f.Type(kCreationPanel, kNameInput, "Half");
    f.Click(kCreationPanel, kCreationCancelButton);
    EXPECT_FALSE(creation->IsVisible());
    EXPECT_EQ(creation->nameInput->text(), "");
    EXPECT_TRUE(f.Shows("CharacterPanel"));

    // "No" leaves the character; "Yes" deletes the one asked about.
    f.Click(kCharacterPanel, kSlotDeleteButton, f.Slot(0));
    auto* confirmation = f.client.world->FindObjectOfType<UIConfirmation>();
    EXPECT_EQ(confirmation->messageText->text, "Do you really want to delete <b>Arrow</b>?");
    f.Click(kPopupPanel, kConfirmNoButton);
    // Leaves time for a deletion to travel to the server and back, so an unchanged list really
    // means that nothing was sent.
    f.harness.Step(5);
    EXPECT_EQ(f.Entries().size(), 2u);
    // Asking about the other row after a "No" shows that the confirmation acts on the current
    // question and not on the earlier one.
    f.Click(kCharacterPanel, kSlotDeleteButton, f.Slot(1));
    EXPECT_EQ(confirmation->messageText->text, "Do you really want to delete <b>Blade</b>?");
    f.Click(kPopupPanel, kConfirmYesButton);
    ASSERT_EQ(f.harness.AwaitList(f.client), 1u);
    f.harness.Step();
    EXPECT_EQ(f.Entries(),
              (std::vector<std::pair<std::string, std::string>>{{"Arrow", classes[0]->name()}}));
    EXPECT_TRUE(f.Interactable(list->createButton));

    f.Click(kCharacterPanel, kSlotSelectButton, f.Slot(0));
    ASSERT_TRUE(f.harness.RunUntil([&] { return f.client.session->state == NetworkState::World; }));
    f.harness.Step();
    EXPECT_FALSE(f.Shows("CharacterPanel"));
    EXPECT_FALSE(f.Shows("MainPanel")) << "the main panel waits for its hot key";
}

// With a delay of 5 s and combat 2.1 s ago, about 2.9 s remain, which the tooltip shows as 3. The
// later 150 steps of 0.02 s make 3 s, enough to pass the rest and free the button.
TEST(MainPanel, QuitWaitsForTheLogoutDelayAfterCombat) {
    FrontEndFixture f;
    f.LogIn();
    f.Create("Fighter", 0);
    f.Click(kCharacterPanel, kSlotSelectButton, f.Slot(0));
    ASSERT_TRUE(f.harness.RunUntil([&] { return f.client.session->state == NetworkState::World; }));
    // Well after the start, then a fight 2.1 seconds ago (delay 5).
    f.harness.RunUntil([] { return false; }, 400);
    Player* serverPlayer = Player::Find(*f.harness.server.world, "Fighter");
    ASSERT_NE(serverPlayer, nullptr);
    // Written on the server's player in server network time. The client's panel learns of it
    // through replication, hence the steps that follow.
    serverPlayer->GetComponent<Combat>()->lastCombatTime =
        f.harness.server.session->server()->networkTime() - 2.1;
    f.harness.Step(2);

    // Tab opens the main panel.
    auto keys = std::make_shared<ScriptedInput>();
    Input::Of(*f.client.world).SetBackend(keys);
    keys->Tap(KeyCode::Tab);
    // The tap has to be taken into an input frame before the step, so that the panel finds Tab
    // pressed when it updates.
    Input::Of(*f.client.world).BeginFrame(0.02f);
    f.harness.Step();
    ASSERT_TRUE(f.Shows("MainPanel"));
    auto* main = f.client.world->FindObjectOfType<UIMainPanel>();
    EXPECT_EQ(main->quitTooltip->text, "(3) Quit");
    EXPECT_FALSE(f.Interactable(main->quitButton));
    f.harness.Step(3 * 50);
    EXPECT_EQ(main->quitTooltip->text, "Quit");
    EXPECT_TRUE(f.Interactable(main->quitButton));
}

// The panel stores the server's name when it is destroyed, not its position in the list. The
// folder is declared outside the inner scope because the file must outlive the fixture that writes
// it.
TEST(LoginPanel, RemembersTheLastServerByName) {
    test::TempDir folder;
    {
        FrontEndFixture f;
        f.login->serverDropdown->SetValue(1);
        // Swapped in because the fixture's own preferences lie in a folder that belongs to its
        // harness.
        f.client.world->Registry<FrontEndServices>().preferences =
            std::make_shared<app::Preferences>(folder.path() / "preferences.json");
        // The step is needed as well, since Destroy only marks the object and the panel's clean-up
        // runs later.
        f.client.world->Destroy(f.login->gameObject());
        f.harness.Step();
    }
    const app::Preferences stored(folder.path() / "preferences.json");
    EXPECT_EQ(stored.GetString("LastServer"), "Far");

    // The temporary fixture lives until the end of the full expression, so its login panel is
    // still there when the value is read. "Far" is entry 1 of the fixture's list, which differs
    // from the default choice of 0.
    EXPECT_EQ(FrontEndFixture("alice", "pw", "Far").login->serverDropdown->value(), 1);
    // A server no longer listed leaves the drop-down's own choice.
    EXPECT_EQ(FrontEndFixture("alice", "pw", "Gone").login->serverDropdown->value(), 0);
}

}  // namespace
}  // namespace survival
