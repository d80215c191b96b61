// The login and character screens of the real program, played with real key and pointer
// events on an X screen of their own, against a real server process (or as host).

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>

#include "tests/apps/survival/front_end_driver.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace std::chrono_literals;
using namespace front_end;
using test::Look;
using test::On;

/// Where entry `index` of the character list has its `control`.
Vec2 InSlot(int index, const ScreenRect& control) {
    return On(kCharacterPanel, control,
              {kCharacterContent.min.x, kCharacterContent.min.y + kCharacterSlotSpacing * index});
}

/// A server process, and a window of `survival client` or `survival host` on its own screen.
class FrontEnd : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(screen_.display().empty()) << "Xvfb did not start\n" << screen_.output();
        port_ = test::FreeUdpPort();
    }
    void TearDown() override {
        if (server_) {
            server_->Signal(SIGINT);
            EXPECT_EQ(server_->WaitForExit(20s), 0) << server_->output();
        }
    }

    /// The content with the session manager's combat logout delay set to `seconds`.
    std::string ContentWithLogoutDelay(float seconds) {
        const auto copy = folder_.path() / "content";
        std::filesystem::copy(SURVIVAL_CONTENT_DIR, copy, std::filesystem::copy_options::recursive);
        std::ofstream(copy / "templates/world/NetworkManager.json")
            << R"({"name": "NetworkManager", "components": [)"
            << R"({"type": "SessionManager", "combatLogoutDelay": )" << seconds << "},"
            << R"({"type": "LoginAuthenticator"}]})";
        return copy.string();
    }
    void StartServer(const std::string& content = SURVIVAL_CONTENT_DIR) {
        server_ = std::make_unique<test::Process>(
            SURVIVAL_BINARY,
            std::vector<std::string>{"server", "--data", (folder_.path() / "server").string(),
                                     "--port", std::to_string(port_), "--content", content});
        ASSERT_TRUE(server_->WaitForLine("server started", 20s)) << server_->output();
    }
    /// `survival client` or `survival host` without login flags; the client's server list
    /// names the test server.
    /// `lobby` starts at the splash instead of in the default world.
    void StartWindow(const std::string& mode, const std::string& content = SURVIVAL_CONTENT_DIR,
                     bool lobby = false) {
        const auto data = folder_.path() / "window";
        std::filesystem::create_directories(data);
        std::ofstream(data / "client.json")
            << R"({"servers": [{"name": "Test server", "ip": "127.0.0.1:)" << port_ << R"("}]})";
        std::vector<std::string> arguments{
            mode, "--data", data.string(), "--port", std::to_string(port_), "--content", content};
        if (!lobby) arguments.insert(arguments.end(), {"--scene", "World"});
        window_ = std::make_unique<test::Process>(
            SURVIVAL_BINARY, arguments,
            std::vector<std::string>{"DISPLAY=" + screen_.display(), "ALSOFT_DRIVERS=null",
                                     "LIBGL_ALWAYS_SOFTWARE=1", "SDL_VIDEODRIVER=x11"});
        ASSERT_TRUE(window_->WaitForLine("renderer:", 60s)) << window_->output();
        driver_ = std::make_unique<test::WindowDriver>(*window_, screen_.display());
        // Input before the window's first picture would reach no window.
        driver_->See();
    }
    /// A bot that makes the account (and a character) before the window logs in.
    void Prepare(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"bot", "--connect", "127.0.0.1:" + std::to_string(port_)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        test::Process bot(SURVIVAL_BINARY, all);
        ASSERT_EQ(bot.WaitForExit(60s), 0) << bot.output();
    }

    /// Clicks a field, waits until the window has seen it, types, and waits again.
    void TypeInto(Vec2 panel, const ScreenRect& field, const std::string& text) {
        driver_->Click(On(panel, field));
        driver_->See();
        driver_->Type(text);
    }
    Look LogIn(const std::string& account, const std::string& password) {
        TypeInto(kLoginPanel, kAccountInput, account);
        driver_->See();
        driver_->Key("Tab");
        driver_->See();
        driver_->Type(password);
        return driver_->See();
    }
    /// Waits until the window's log has `count` lines containing `text`.
    bool WaitForCount(const std::string& text, std::size_t count) {
        std::size_t from = 0;
        for (std::size_t seen = 0; seen < count; ++seen) {
            if (!window_->WaitForLine(text, 30s, from)) return false;
            while (window_->lines()[from].find(text) == std::string::npos)
                ++from;
            ++from;
        }
        return true;
    }
    /// Opens the main panel in the world and reads the quit button's tooltip.
    Look HoverQuit() {
        driver_->MoveTo(On(kMainPanel, kMainQuitButton, {-60, 0}));
        driver_->See();
        driver_->MoveTo(On(kMainPanel, kMainQuitButton));
        // The tooltip comes after the pointer rests half a second.
        return driver_->SeeUntil(
            [](const Look& l) {
                return std::count_if(l.words.begin(), l.words.end(), [](const std::string& w) {
                           return w.find("Quit") != std::string::npos;
                       }) >= 2;
            },
            10s);
    }
    /// Waits until the quit button's tooltip no longer counts down, then quits with it.
    void QuitOnceAllowed() {
        HoverQuit();
        const Look look = driver_->SeeUntil(
            [](const Look& l) {
                return l.Has("Quit") && !std::regex_search(l.Joined(), Countdown());
            },
            60s);
        EXPECT_FALSE(std::regex_search(look.Joined(), Countdown())) << look.Joined();
        driver_->Click(On(kMainPanel, kMainQuitButton));
        EXPECT_EQ(window_->WaitForExit(30s), 0) << window_->output();
    }
    static const std::regex& Countdown() {
        static const std::regex countdown("\\(([0-9]+)\\) Quit");
        return countdown;
    }
    Look EnterWorldWithFirstCharacter() {
        driver_->Click(InSlot(0, kSlotSelectButton));
        // In the world the screens are gone; Tab opens the main panel.
        driver_->SeeUntil([](const Look& l) { return !l.Has("Characters"); }, 30s);
        driver_->Key("Tab");
        return driver_->SeeUntil([](const Look& l) { return l.Has("Menu"); }, 10s);
    }

    test::TempDir folder_;
    test::XScreen screen_;
    int port_ = 0;
    std::unique_ptr<test::Process> server_;
    std::unique_ptr<test::Process> window_;
    std::unique_ptr<test::WindowDriver> driver_;
};

TEST_F(FrontEnd, ClientLogsInCreatesEachClassDeletesAfterConfirmingAndEntersTheWorld) {
    StartServer();
    StartWindow("client");
    Look look = driver_->See();
    EXPECT_TRUE(look.Has("Test server")) << look.Joined() << window_->output();
    EXPECT_TRUE(look.Has("Account")) << look.Joined();

    look = LogIn("alice", "s3cret");
    driver_->Keep(look, "login_panel");
    EXPECT_TRUE(look.Has("alice")) << look.Joined();
    EXPECT_TRUE(look.Has("******")) << "the password is masked: " << look.Joined();
    EXPECT_FALSE(look.Has("s3cret")) << look.Joined();

    driver_->Key("Return");  // submits like the login button
    ASSERT_TRUE(window_->WaitForLine("characters available:0", 30s)) << window_->output();
    look = driver_->See();
    EXPECT_TRUE(look.Has("Characters")) << look.Joined();

    // One character of each class, picked in the class drop-down.
    std::vector<std::string> classes;
    for (int cls = 0; cls < 2; ++cls) {
        driver_->Click(On(kCharacterPanel, kCreateButton));
        look = driver_->SeeUntil([](const Look& l) { return l.Has("New character"); }, 10s);
        if (cls == 0) driver_->Keep(look, "creation_panel");
        const std::string name = "Hero" + std::to_string(cls);
        TypeInto(kCreationPanel, kNameInput, name);
        // The name must be in the field before the click moves the focus away: a key and a
        // click that reach a slow window in one frame would give the key to the drop-down.
        ASSERT_TRUE(driver_->SeeUntil([&](const Look& l) { return l.Has(name); }, 10s).Has(name));
        driver_->Click(On(kCreationPanel, kClassDropdown));
        driver_->See();
        driver_->Click(On(kCreationPanel, kClassDropdown,
                          {0, kClassDropdown.height() / 2 + kDropdownItemHeight * (cls + 0.5f)}));
        // On a slow machine the closed list may take a few frames to show.
        look = driver_->SeeUntil(
            [&](const Look& l) { return l.Has(name) && l.Has("Archer") != l.Has("Warrior"); }, 10s);
        ASSERT_TRUE(look.Has(name)) << look.Joined();
        // With the list closed, the drop-down's caption is the one class name on screen.
        for (const char* name : {"Archer", "Warrior"})
            if (look.Has(name)) classes.push_back(name);
        ASSERT_EQ(classes.size(), static_cast<std::size_t>(cls + 1)) << look.Joined();
        driver_->Click(On(kCreationPanel, kCreationCreateButton));
        ASSERT_TRUE(WaitForCount("characters available:", 2 + cls)) << window_->output();
    }
    EXPECT_NE(classes[0], classes[1]) << "two different classes were offered";
    look = driver_->SeeUntil([](const Look& l) { return l.Has("Hero1"); }, 10s);
    driver_->Keep(look, "character_list");
    // Each entry shows the name with its class beneath.
    for (int i = 0; i < 2; ++i) {
        const auto name =
            std::find(look.words.begin(), look.words.end(), "Hero" + std::to_string(i));
        ASSERT_NE(name, look.words.end()) << look.Joined();
        ASSERT_NE(name + 1, look.words.end());
        EXPECT_EQ(*(name + 1), classes[static_cast<std::size_t>(i)]) << look.Joined();
    }

    // Delete the first after confirming; "No" first leaves it.
    driver_->Click(InSlot(0, kSlotDeleteButton));
    look = driver_->See();
    driver_->Keep(look, "confirmation");
    EXPECT_TRUE(look.Has("Do you really want to delete Hero0?")) << look.Joined();
    driver_->Click(On(kPopupPanel, kConfirmNoButton));
    look = driver_->See();
    EXPECT_FALSE(look.Has("Do you really")) << look.Joined();
    EXPECT_TRUE(look.Has("Hero0"));
    driver_->Click(InSlot(0, kSlotDeleteButton));
    driver_->See();
    driver_->Click(On(kPopupPanel, kConfirmYesButton));
    ASSERT_TRUE(WaitForCount("characters available:", 4)) << window_->output();
    look = driver_->SeeUntil([](const Look& l) { return !l.Has("Hero0"); }, 10s);
    EXPECT_TRUE(look.Has("Hero1")) << look.Joined();
    EXPECT_FALSE(look.Has("Hero0")) << look.Joined();

    look = EnterWorldWithFirstCharacter();
    EXPECT_TRUE(look.Has("Quit")) << look.Joined();
    QuitOnceAllowed();
    EXPECT_TRUE(server_->WaitForLine("saved:Hero1", 20s)) << server_->output();
}

TEST_F(FrontEnd, WrongPasswordShowsTheServersErrorInThePopup) {
    StartServer();
    Prepare({"--account", "bob", "--password", "right"});
    StartWindow("client");
    const Look typed = LogIn("bob", "wrong");
    EXPECT_TRUE(typed.Has("bob")) << typed.Joined();
    EXPECT_TRUE(typed.Has("*****")) << typed.Joined();
    driver_->Click(On(kLoginPanel, kLoginButton));
    Look look = driver_->SeeUntil([](const Look& l) { return l.Has("Disconnected."); }, 30s);
    driver_->Keep(look, "popup");
    EXPECT_TRUE(look.Has("invalid account;"))
        << "the server's error, then the notice: " << look.Joined();
    EXPECT_TRUE(look.Has("Login")) << "back on the login panel: " << look.Joined();
    driver_->Click(On(kPopupPanel, kPopupCloseButton));
    look = driver_->See();
    EXPECT_FALSE(look.Has("invalid account")) << look.Joined();

    // The register button shows the hint in the same popup.
    driver_->Click(On(kLoginPanel, kRegisterButton));
    look = driver_->See();
    EXPECT_TRUE(look.Has("First time? Just log in")) << look.Joined();
}

TEST_F(FrontEnd, AServerThatDoesNotAnswerCanBeCancelled) {
    StartWindow("client");  // no server on the listed port
    Look look = LogIn("erin", "pw");
    EXPECT_FALSE(look.Has("Cancel")) << look.Joined();
    driver_->Click(On(kLoginPanel, kLoginButton));
    look = driver_->SeeUntil([](const Look& l) { return l.Has("Connecting..."); }, 10s);
    EXPECT_TRUE(look.Has("Cancel")) << look.Joined();
    driver_->Click(On(kLoginPanel, kCancelButton));
    look = driver_->SeeUntil([](const Look& l) { return !l.Has("Connecting..."); }, 10s);
    EXPECT_FALSE(look.Has("Cancel")) << look.Joined();
    EXPECT_TRUE(look.Has("Login")) << look.Joined();
}

TEST_F(FrontEnd, QuittingFromTheWorldWaitsForTheLogoutDelay) {
    // The players' last fight counts from the server's start: with a long delay a player who
    // comes in soon after cannot leave at once.
    const std::string content = ContentWithLogoutDelay(40);
    StartServer(content);
    Prepare({"--account", "carol", "--password", "pw", "--create", "0:Carol"});
    StartWindow("client", content);
    LogIn("carol", "pw");
    driver_->Key("Return");
    ASSERT_TRUE(window_->WaitForLine("characters available:1", 30s)) << window_->output();
    driver_->SeeUntil([](const Look& l) { return l.Has("Carol"); }, 10s);
    EnterWorldWithFirstCharacter();

    Look look = HoverQuit();
    driver_->Keep(look, "main_panel_countdown");
    std::smatch countdown;
    const std::string words = look.Joined();
    ASSERT_TRUE(std::regex_search(words, countdown, Countdown())) << words;
    EXPECT_GT(std::stoi(countdown[1]), 0);
    driver_->Click(On(kMainPanel, kMainQuitButton));  // refused while the delay runs
    look = driver_->See();
    EXPECT_TRUE(look.Has("Menu")) << "still in the world: " << look.Joined() << window_->output();

    QuitOnceAllowed();
    EXPECT_TRUE(server_->WaitForLine("saved:Carol", 20s)) << server_->output();
}

TEST_F(FrontEnd, APlayerInTheWorldIsToldAtOnceThatTheServerStopped) {
    StartServer();
    Prepare({"--account", "dave", "--password", "pw", "--create", "1:Dave"});
    StartWindow("client");
    LogIn("dave", "pw");
    driver_->Key("Return");
    ASSERT_TRUE(window_->WaitForLine("characters available:1", 30s)) << window_->output();
    driver_->SeeUntil([](const Look& l) { return l.Has("Dave"); }, 10s);
    EnterWorldWithFirstCharacter();
    driver_->Key("Tab");  // the main panel closed again: only the world on screen

    server_->Signal(SIGTERM);
    ASSERT_EQ(server_->WaitForExit(30s), 0) << server_->output();
    // Well before the transport would give up on a silent server (five seconds at least).
    EXPECT_TRUE(window_->WaitForLine("the server closed the connection", 4s)) << window_->output();
    const Look look = driver_->SeeUntil([](const Look& l) { return l.Has("Disconnected."); }, 30s);
    driver_->Keep(look, "server_stopped");
    EXPECT_TRUE(look.Has("Disconnected.")) << look.Joined();
    EXPECT_TRUE(look.Has("Login")) << "back on the login panel: " << look.Joined();
}

TEST_F(FrontEnd, HostLogsInWithTheHostButtonAndPlays) {
    StartWindow("host");
    Look look = LogIn("dave", "pw");
    EXPECT_TRUE(look.Has("Host & Play")) << look.Joined();
    driver_->Click(On(kLoginPanel, kHostButton));
    ASSERT_TRUE(window_->WaitForLine("characters available:0", 30s)) << window_->output();

    driver_->See();
    driver_->Click(On(kCharacterPanel, kCreateButton));
    driver_->SeeUntil([](const Look& l) { return l.Has("New character"); }, 10s);
    TypeInto(kCreationPanel, kNameInput, "Dave");
    driver_->See();
    driver_->Key("Return");  // creates, as the button would
    ASSERT_TRUE(window_->WaitForLine("characters available:1", 30s)) << window_->output();
    driver_->SeeUntil([](const Look& l) { return l.Has("Dave"); }, 10s);

    look = EnterWorldWithFirstCharacter();
    EXPECT_TRUE(look.Has("Quit")) << look.Joined();
    QuitOnceAllowed();
    // The host's own server saved the character on its orderly stop.
    EXPECT_TRUE(window_->WaitForLine("saved 1 player(s)", 1s)) << window_->output();
}

// The lobby's controls on a 1280 x 720 window: "Select level" at the bottom, the level
// selection's arrow to the next location on the right of its panel, Play under it.
const Vec2 kSelectLevel{640, 542};
const Vec2 kNextLocation{865, 420};
const Vec2 kPlay{640, 680};

/// Whether the lobby's left banner has arrived: its dark red-brown where it ends.
bool BannerIn(const Look& look) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(look.picture.string().c_str(), &width, &height, &channels, 3);
    if (!pixels) return false;
    bool in = false;
    if (width >= 1280 && height >= 720) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(500) * width + 172) * 3;
        in = p[0] > 25 && p[0] < 50 && p[1] > 20 && p[1] < 45 && p[2] > 20 && p[2] < 45;
    }
    stbi_image_free(pixels);
    return in;
}

TEST_F(FrontEnd, TheSplashLeadsToTheLobbyWhoseLevelSelectionLoadsTheChosenWorldsLoginScreen) {
    StartWindow("client", SURVIVAL_CONTENT_DIR, true);
    Look look = driver_->See();
    driver_->Keep(look, "splash");
    EXPECT_TRUE(look.Has("Loading...")) << look.Joined() << window_->output();

    look = driver_->SeeUntil([](const Look& l) { return l.Has("Select level"); }, 20s);
    ASSERT_TRUE(look.Has("Select level")) << look.Joined() << window_->output();
    EXPECT_TRUE(look.Has("Last one standing")) << "the banners slid in: " << look.Joined();
    EXPECT_FALSE(look.Has("The Valley")) << "level selection closed: " << look.Joined();
    // The left banner takes 1.5 s to slide in to the left of the middle.
    look = driver_->SeeUntil([](const Look& l) { return BannerIn(l); }, 10s);
    EXPECT_TRUE(BannerIn(look)) << look.picture;
    driver_->Keep(look, "lobby");
    driver_->Click(kSelectLevel);
    look = driver_->SeeUntil([](const Look& l) { return l.Has("The Valley"); }, 10s);
    EXPECT_TRUE(look.Has("Choose a location")) << look.Joined();
    driver_->Click(kNextLocation);
    look = driver_->SeeUntil([](const Look& l) { return l.Has("The Arena"); }, 10s);
    ASSERT_TRUE(look.Has("The Arena")) << look.Joined();
    look = driver_->SeeUntil([](const Look& l) { return !l.Has("Select level"); }, 10s);
    EXPECT_FALSE(look.Has("Select level")) << "its opener makes way: " << look.Joined();
    driver_->Keep(look, "level_selection");

    driver_->Click(kPlay);
    look = driver_->SeeUntil([](const Look& l) { return l.Has("Tip:"); }, 10s);
    driver_->Keep(look, "loading");
    EXPECT_TRUE(look.Has("Tip:")) << look.Joined();
    ASSERT_TRUE(window_->WaitForLine("loading The Arena", 20s)) << window_->output();
    look = driver_->SeeUntil([](const Look& l) { return l.Has("Host & Play"); }, 20s);
    driver_->Keep(look, "arena_login");
    EXPECT_TRUE(look.Has("Login")) << "the login screen of the arena: " << look.Joined();
    EXPECT_FALSE(look.Has("Choose a location")) << "the lobby is gone: " << look.Joined();
}

}  // namespace
}  // namespace survival
