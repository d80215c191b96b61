// The input helpers of Utils on a scripted input device and a small interface.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/common/utils.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// Ties an Input to a scripted backend. A test scripts the backend first and then calls Frame,
// which begins a 0.02 s frame in which the helpers see the new state. Both members are initialised
// before the constructor body runs, so SetBackend receives a finished backend.
struct Device {
    Input input;
    std::shared_ptr<ScriptedInput> backend = std::make_shared<ScriptedInput>();
    Device() { input.SetBackend(backend); }
    void Frame() { input.BeginFrame(0.02f); }
};

TEST(UtilsInput, AnyKeyOfAList) {
    Device d;
    const KeyCode keys[] = {KeyCode::Q, KeyCode::E};
    // E is the second key of the list, so a helper that looked at the first key alone would fail
    // here.
    d.backend->Press(KeyCode::E);
    d.Frame();
    EXPECT_TRUE(Utils::AnyKeyDown(d.input, keys));
    EXPECT_TRUE(Utils::AnyKeyPressed(d.input, keys));
    EXPECT_FALSE(Utils::AnyKeyUp(d.input, keys));
    const KeyCode others[] = {KeyCode::R};
    EXPECT_FALSE(Utils::AnyKeyPressed(d.input, others));
    d.backend->Release(KeyCode::E);
    // In the frame of the release the key counts as up, and no longer as pressed or down.
    d.Frame();
    EXPECT_TRUE(Utils::AnyKeyUp(d.input, keys));
    EXPECT_FALSE(Utils::AnyKeyPressed(d.input, keys));
    EXPECT_FALSE(Utils::AnyKeyDown(d.input, keys));
}

TEST(UtilsInput, PinchCountsOnlyTwoTouches) {
    struct Case {
        const char* name;
        std::vector<std::pair<Vec2, Vec2>> fingers;  // from, to
        float pinch;
    };
    // The pinch is the change in distance between the two fingers over one frame. Spreading takes
    // it from 100 to 120, giving 20; closing takes it from 100 to 80, giving -20. The last case
    // repeats the two spreading fingers and adds a third, which brings the result to 0.
    const std::vector<Case> cases = {
        {"one finger", {{{100, 100}, {150, 100}}}, 0},
        {"two spreading", {{{100, 100}, {90, 100}}, {{200, 100}, {210, 100}}}, 20},
        {"two closing", {{{100, 100}, {120, 100}}, {{200, 100}, {200, 100}}}, -20},
        {"three", {{{100, 100}, {90, 100}}, {{200, 100}, {210, 100}}, {{300, 0}, {300, 50}}}, 0},
    };
    for (const auto& c : cases) {
        Device d;
        // The touches begin in a frame of their own, so that the moves in the next frame have
        // earlier positions to be measured against.
        for (std::size_t i = 0; i < c.fingers.size(); ++i)
            d.backend->TouchBegin(static_cast<int>(i), c.fingers[i].first);
        d.Frame();
        for (std::size_t i = 0; i < c.fingers.size(); ++i)
            d.backend->TouchMove(static_cast<int>(i), c.fingers[i].second);
        d.Frame();
        EXPECT_NEAR(Utils::GetPinch(d.input), c.pinch, 1e-4f) << c.name;
    }
}

TEST(UtilsInput, ZoomFromTheWheelOrThePinch) {
    Device d;
    d.backend->Scroll(3);
    d.Frame();
    EXPECT_EQ(Utils::GetAxisRawScrollUniversal(d.input), 1);
    EXPECT_EQ(Utils::GetZoomUniversal(d.input), 1);
    // The wheel counts by direction alone: 3 gave 1 above, and -0.5 gives -1. The frame after it,
    // without any scrolling, returns to 0.
    d.backend->Scroll(-0.5f);
    d.Frame();
    EXPECT_EQ(Utils::GetZoomUniversal(d.input), -1);
    d.Frame();
    EXPECT_EQ(Utils::GetZoomUniversal(d.input), 0);

    // A phone: no mouse, touch only.
    d.backend->SetMousePresent(false);
    d.backend->SetTouchSupported(true);
    d.backend->TouchBegin(0, {100, 100});
    d.backend->TouchBegin(1, {200, 100});
    d.Frame();
    // One finger moves from x = 100 to 80 while the other stays at 200, so the distance grows from
    // 100 to 120. Unlike the wheel, the pinch keeps its size and is not cut down to 1.
    d.backend->TouchMove(0, {80, 100});
    d.Frame();
    EXPECT_NEAR(Utils::GetZoomUniversal(d.input), 20, 1e-4f);
    // No frame runs in between: the fingers are still down, and the lack of touch support alone
    // turns the zoom to 0.
    d.backend->SetTouchSupported(false);
    EXPECT_EQ(Utils::GetZoomUniversal(d.input), 0);
}

TEST(UtilsInput, PointInScreenAndCursorOverInterface) {
    const Vec2 screen{1280, 720};
    // Both corners belong to the screen, so the limits are inclusive; half a unit past the edge is
    // already outside.
    EXPECT_TRUE(Utils::IsPointInScreen({0, 0}, screen));
    EXPECT_TRUE(Utils::IsPointInScreen({1280, 720}, screen));
    EXPECT_FALSE(Utils::IsPointInScreen({-1, 5}, screen));
    EXPECT_FALSE(Utils::IsPointInScreen({5, 720.5f}, screen));

    test::TestWorld world;
    EXPECT_FALSE(Utils::IsCursorOverUserInterface(world));  // no interface at all
    UiSystem& ui = UiSystem::Install(world);
    ui.SetScreenSize({800, 600});
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<UiRect>();
    GameObject& panel = world.CreateObject("Panel", &canvas.transform());
    // With its origin at (100, 100) and a size of 200 by 100, the panel holds the points (150,
    // 150) and (250, 180) used below, but not (50, 50).
    panel.AddComponent<UiRect>().Place({100, 100}, {200, 100});
    panel.AddComponent<Image>();
    ui.events().PointerMove({50, 50});
    EXPECT_FALSE(Utils::IsCursorOverUserInterface(world));
    ui.events().PointerMove({150, 150});
    EXPECT_TRUE(Utils::IsCursorOverUserInterface(world));
    // A touch over the panel counts too.
    ui.events().PointerMove({50, 50});
    // The pointer was just moved off the panel, so the touch alone can make the last check true.
    auto backend = std::make_shared<ScriptedInput>();
    Input::Of(world).SetBackend(backend);
    backend->TouchBegin(3, {250, 180});
    Input::Of(world).BeginFrame(0.02f);
    EXPECT_TRUE(Utils::IsCursorOverUserInterface(world));
}

}  // namespace
}  // namespace survival
