// The splash, the lobby's level selection and loading sequence, the world's title and the
// login camera, on a world with a manual clock and the interface's pointer events.

#include <gtest/gtest.h>

#include "engine/app/scene_manager.h"
#include "engine/core/content.h"
#include "engine/presentation/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/player/player.h"
#include "game/ui/camera_ride.h"
#include "game/ui/lobby_layout.h"
#include "game/ui/lobby_manager.h"
#include "game/ui/splash_loading.h"
#include "tests/support/test_world.h"

namespace survival::test {
namespace {

// Screen points for a 1280 x 720 layout with the buttons at rest. Clicks go through the pointer
// events, so a button moved in the layout needs its point moved here, and a test must let the
// slides finish before it clicks.
const Vec2 kSelectLevel{640, 542};
const Vec2 kNextLocation{865, 420};
const Vec2 kPlay{640, 680};

// Each scene holds a single object named after it, such as "ArenaMarker". Finding that object
// shows that the scene's own content was loaded, and not just that its name became the active one.
std::shared_ptr<Content> Scenes() {
    auto content = std::make_shared<Content>();
    for (const char* name : {"World", "Arena", "Splash", "MainLobby"}) {
        SceneDescription scene;
        scene.name = name;
        TemplateNode marker;
        marker.name = std::string(name) + "Marker";
        scene.objects.push_back(marker);
        content->AddScene(std::move(scene));
    }
    return content;
}

struct Lobby {
    Lobby() : world(Scenes()), ui(UiSystem::Install(world)) {
        ui.SetScreenSize({1280, 720});
        auto& scenes = world.AddSystem<app::SceneManager>(world);
        // Must be registered before the first LoadScene, because this listener is what gives a
        // loaded scene its interface. World and Arena get none here, so they hold only their
        // markers. It captures this, so a Lobby must stay where it was constructed.
        scenes.onSceneLoaded.AddListener([this](const SceneDescription& scene) {
            if (scene.name == "Splash") BuildSplash(world);
            if (scene.name == "MainLobby")
                BuildLobby(world, {{"The Valley", 0, {0, 1, 0, 1}, "green"},
                                   {"The Arena", 1, {1, 1, 0, 1}, "sand"}});
        });
    }
    const std::string& scene() { return world.GetSystem<app::SceneManager>()->activeScene(); }
    // All three events come before a single frame, so a click costs one step of the clock.
    void Click(Vec2 at) {
        ui.events().PointerMove(at);
        ui.events().PointerDown(PointerButton::Left);
        ui.events().PointerUp(PointerButton::Left);
        world.Step();
    }
    /// The object of that name, hidden ones too.
    GameObject* Find(const std::string& name) {
        GameObject* found = nullptr;
        world.ForEachObject([&](GameObject& object) {
            // The first match wins. Objects on their way out are skipped because the splash and
            // the lobby both have a "LoadingBar", and a scene change must not hand back the old
            // one.
            if (!found && object.name() == name && !object.isBeingDestroyed()) found = &object;
        });
        return found;
    }
    // The object must exist and carry a T, since a reference cannot report that it is missing. It
    // is good only until the next scene change destroys the object.
    template <class T>
    T& Named(const std::string& name) {
        GameObject* object = Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<T>();
    }

    // Declared before ui, since members are initialized in this order and ui refers to a system
    // installed in the world.
    TestWorld world;
    UiSystem& ui;
};

TEST(Lobby, TheSplashFillsItsBarInTwoSecondsThenTheLobbySlidesItsBannersIn) {
    Lobby lobby;
    ASSERT_TRUE(lobby.world.GetSystem<app::SceneManager>()->LoadScene("Splash"));
    // 1.9 of the 2 seconds is a fill of 0.95. The next advance brings the total to 2.1, past the
    // end, and the splash itself then loads the lobby.
    lobby.world.Advance(1.9);
    EXPECT_EQ(lobby.scene(), "Splash");
    EXPECT_NEAR(lobby.Named<Image>("LoadingBar").fillAmount, 0.95f, 0.02f);
    lobby.world.Advance(0.2);
    ASSERT_EQ(lobby.scene(), "MainLobby");
    lobby.world.Advance(1.6);
    EXPECT_FLOAT_EQ(lobby.Named<UiRect>("Leftbanners").anchoredPosition.x, -468);
    // The right banners go one after the other, half a second each.
    EXPECT_FLOAT_EQ(lobby.Named<UiRect>("RightBanner1").anchoredPosition.x, 483);
    EXPECT_FLOAT_EQ(lobby.Named<UiRect>("RightBanner2").anchoredPosition.x, 483);
}

TEST(Lobby, PlayRunsTheFourLoadingStepsInOrderStopsEveryAnimationAndThenLoadsTheChosenWorld) {
    Lobby lobby;
    ASSERT_TRUE(lobby.world.GetSystem<app::SceneManager>()->LoadScene("MainLobby"));
    lobby.world.Advance(2);
    GameObject& selection = *lobby.Find("LevelSelection");
    EXPECT_FALSE(selection.activeSelf());
    lobby.Click(kSelectLevel);
    EXPECT_TRUE(selection.activeSelf());
    // Long enough for the three slides of the selection screen to land, which also puts the Play
    // button under kPlay.
    lobby.world.Advance(0.6);
    EXPECT_FLOAT_EQ(lobby.Named<UiRect>("Back").anchoredPosition.x, 70);
    EXPECT_FLOAT_EQ(lobby.Named<UiRect>("Play").anchoredPosition.y, 52);
    EXPECT_FLOAT_EQ(lobby.Named<UiRect>("TopInfo").anchoredPosition.y, -25);
    // Moves the choice from the first location to the second, so that loading Arena proves the
    // selection was used and not a default.
    lobby.Click(kNextLocation);

    // Something still animating when the world loads is stopped.
    UiRect& banner = lobby.Named<UiRect>("Leftbanners");
    // At 60 seconds this outlasts the whole loading sequence, so the count of playing tweens can
    // be 0 at the load only if they were stopped.
    lobby.ui.tweens().Play(MoveTo(banner, {0, 0}, 60));
    lobby.Click(kPlay);
    Image& bar = lobby.Named<Image>("LoadingBar");
    UiRect& picture = lobby.Named<UiRect>("ZombiePicture");
    UiRect& tips = lobby.Named<UiRect>("Tips");
    // Each holds the time at which its step was first seen, or -1 while it has not happened.
    double half = -1, pictureIn = -1, tipsIn = -1, full = -1, loaded = -1;
    bool stoppedFirst = false;
    // The frame limit ends the loop if the world never loads; loaded then stays -1 and the checks
    // below fail.
    for (int frame = 0; frame < 250 && loaded < 0; ++frame) {
        lobby.world.Step();
        const double now = lobby.world.time().time();
        // The lobby's objects are gone once the world is loaded.
        if (lobby.scene() == "Arena") {
            loaded = now;
            stoppedFirst = lobby.ui.tweens().playingCount() == 0;
            break;
        }
        if (half < 0 && bar.fillAmount >= 0.5f) half = now;
        // The exact comparison needs the slide to end precisely on its target, not merely near it.
        if (pictureIn < 0 && picture.anchoredPosition.x == 147) pictureIn = now;
        if (tipsIn < 0 && tips.anchoredPosition == Vec2{0, 0}) tipsIn = now;
        // The bar's last frame and the load may be one frame: nearly full counts.
        if (full < 0 && bar.fillAmount >= 0.9f) full = now;
    }
    // This one check covers the whole chain: with half above 0, a later step still at -1 breaks
    // one of the comparisons that follow.
    ASSERT_GT(half, 0);
    EXPECT_LT(half, pictureIn);
    EXPECT_LT(pictureIn, tipsIn);
    EXPECT_LT(tipsIn, full);
    EXPECT_LE(full, loaded) << "the world loads only after all four steps";
    // The start is not recorded. The first step takes about one second to fill the bar to half, so
    // 1.0 is added for it and about 2 seconds remain from half to the load.
    EXPECT_NEAR(loaded - half + 1.0, 3.0, 0.15) << "about 3 s in all";
    EXPECT_TRUE(stoppedFirst);
    EXPECT_NE(lobby.Find("ArenaMarker"), nullptr) << "the chosen location";
    lobby.world.Step();
    EXPECT_EQ(lobby.Find("LevelSelection"), nullptr) << "the lobby is gone";
}

TEST(Lobby, TheWorldsTitleGrowsForOneAndAHalfSecondsStaysThreeAndGoes) {
    TestWorld world(Scenes());
    UiSystem::Install(world).SetScreenSize({1280, 720});
    BuildMatchHud(world);
    GameObject& title = *world.FindByName("WorldTitle");
    // Just past the 1.5 seconds of growth, which widens the title in x only.
    world.Advance(1.52);
    EXPECT_FLOAT_EQ(title.GetComponent<UiRect>()->scale.x, 1.5f);
    EXPECT_FLOAT_EQ(title.GetComponent<UiRect>()->scale.y, 1);
    // 4.42 seconds in all, short of the 1.5 + 3 = 4.5 at which the title goes; the next advance
    // reaches 4.62.
    world.Advance(2.9);
    EXPECT_TRUE(title.activeSelf());
    world.Advance(0.2);
    EXPECT_FALSE(title.activeSelf());
}

TEST(CameraRide, DriftsBackwardsUntilTheFrameAfterTheLocalPlayerExists) {
    TestWorld world;
    GameObject& camera = world.CreateObject("Camera");
    camera.AddComponent<Camera>();
    camera.AddComponent<CameraRide>();
    world.Advance(2);
    // Two seconds at 0.1 units each give -0.2 in z, as the unrotated camera looks along +z.
    const Vec3 drifted = camera.transform().position();
    EXPECT_NEAR(drifted.z, -0.2f, 1e-3f) << "0.1 units a second against its view";

    GameObject& body = world.CreateObject("Player");
    // The ride learns of the player from this registry entry; creating the body alone would not
    // end the drift.
    world.Registry<LocalPlayer>().player = &body.AddComponent<Player>();
    world.Step();
    // Already the first frame with a player must not move the camera. The five frames after it
    // show that the drift does not resume.
    EXPECT_EQ(camera.transform().position(), drifted);
    world.Step(5);
    EXPECT_EQ(camera.transform().position(), drifted);
    EXPECT_EQ(camera.GetComponent<CameraRide>(), nullptr) << "removed";
}

}  // namespace
}  // namespace survival::test
