// The on-screen touch controls answer the same queries as keyboard and mouse.

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/input/touch_controls.h"

namespace survival {
namespace {

using T = InputEvent::Type;

// Chains the three parts as a game would: the scripted device feeds the touch controls, and these
// are the backend that Input reads. Tests put fingers on the device and query Input. The members
// must stay in this order, because touch is built from both device and the bindings of input.
class TouchControlsTest : public ::testing::Test {
  protected:
    TouchControlsTest()
        : device(std::make_shared<ScriptedInput>()),
          touch(std::make_shared<TouchControls>(device, input.bindings())) {
        touch->SetScreenSize({1280, 720});
        input.SetBackend(touch);
    }
    // The name must be a button of the layout, since the result of the lookup is used without a
    // check. Asking for the centre keeps the tests independent of where buttons are placed.
    Vec2 ButtonAt(const char* name) const { return touch->FindButton(name)->centre; }
    void Frame() { input.BeginFrame(0.02f); }

    Input input;
    std::shared_ptr<ScriptedInput> device;
    std::shared_ptr<TouchControls> touch;
};

TEST_F(TouchControlsTest, TheJoystickHoldsTheMovementAxesUntilLetGo) {
    const Vec2 centre = touch->joystickCentre();
    const float radius = touch->joystickRadius();
    device->TouchBegin(3, centre);
    // The offset (0.5, -3) in radii is about 3.04 long; scaled back to the rim it gives about 0.16
    // to the right and 0.99 up. Clamping each axis by itself would give 0.5 and 1, whose squares
    // add up to 1.25.
    device->TouchMove(3, centre + Vec2{radius * 0.5f, -radius * 3});  // up and beyond the rim
    Frame();
    EXPECT_EQ(input.touchCount(), 0) << "the stick's finger is not a free touch";
    const float h = input.GetAxis("Horizontal"), v = input.GetAxis("Vertical");
    // Reached in the first 0.02 s frame, so the stick sets the axis directly; the ramp used for
    // keys would be at 0.06.
    EXPECT_GT(v, 0.9f) << "pushed up walks forward";
    EXPECT_GT(h, 0.1f);
    EXPECT_NEAR(h * h + v * v, 1.0f, 1e-4) << "clamped to the rim";
    Frame();
    EXPECT_GT(input.GetAxis("Vertical"), 0.9f) << "held while the finger stays";
    device->TouchEnd(3);
    Frame();
    EXPECT_EQ(input.GetAxis("Vertical"), 0);
    EXPECT_EQ(input.GetAxis("Horizontal"), 0);
}

TEST_F(TouchControlsTest, ButtonsPressTheirBoundKeys) {
    struct Case {
        const char* button;
        KeyCode key;
    };
    const Case cases[] = {{"Jump", KeyCode::Space}, {"Crouch", KeyCode::C},
                          {"Interact", KeyCode::F}, {"Use", KeyCode::Mouse0},
                          {"Reload", KeyCode::R},   {"1", KeyCode::Alpha1},
                          {"5", KeyCode::Alpha5}};
    for (const Case& c : cases) {
        device->TouchBegin(1, ButtonAt(c.button));
        Frame();
        EXPECT_TRUE(input.GetKeyDown(c.key)) << c.button;
        Frame();
        EXPECT_TRUE(input.GetKey(c.key)) << c.button << " is held";
        // Finger 1 is used for each case, so it has to be lifted, and a frame run, before the next
        // button is touched.
        device->TouchEnd(1);
        Frame();
        EXPECT_TRUE(input.GetKeyUp(c.key)) << c.button;
        EXPECT_FALSE(input.GetKey(c.key)) << c.button;
    }
    // The same press must also answer to the button name, which Input resolves to the key through
    // its bindings.
    device->TouchBegin(1, ButtonAt("Jump"));
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Jump"));
}

TEST_F(TouchControlsTest, TheLookAreaMovesTheMouseAxesAndOtherTouchesPassThrough) {
    const Vec2 look{900, 200};
    ASSERT_TRUE(touch->InLookArea(look));
    device->TouchBegin(2, look);
    // Begin and move arrive in one frame, and the whole drag still counts.
    device->TouchMove(2, look + Vec2{40, -20});
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 40 * 0.1f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 20 * 0.1f) << "dragging up looks up";
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0) << "a finger at rest does not turn";
    device->TouchEnd(2);

    device->TouchBegin(4, {300, 60});  // the left half, away from the controls
    Frame();
    // Finger 2 was lifted in this same frame, so a count of 1 also shows that the end of a look
    // touch is not passed on.
    ASSERT_EQ(input.touchCount(), 1) << "the interface gets it";
    EXPECT_EQ(input.GetTouch(0).fingerId, 4);
}

TEST_F(TouchControlsTest, HidingReleasesWhatIsHeldAndLetsTouchesThrough) {
    device->TouchBegin(1, ButtonAt("Use"));
    device->TouchBegin(2, touch->joystickCentre() + Vec2{0, -touch->joystickRadius()});
    Frame();
    ASSERT_TRUE(input.GetMouseButton(0));
    ASSERT_GT(input.GetAxis("Vertical"), 0.9f);
    // Both fingers are still down here; the controls must let go of the key and the axes
    // themselves, or the player would go on walking and using.
    touch->SetVisible(false);
    Frame();
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_EQ(input.GetAxis("Vertical"), 0);
    device->TouchEnd(1);
    device->TouchEnd(2);
    device->TouchBegin(5, ButtonAt("Jump"));
    Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::Space));
    // Only finger 5 counts: the ends of fingers 1 and 2, which the controls had taken, are not
    // handed on, although the controls are hidden.
    EXPECT_EQ(input.touchCount(), 1);
}

TEST_F(TouchControlsTest, TheMouseIsAFingerAndStaysFree) {
    touch->mouseAsFinger = true;
    // The lock is recorded in Input but not passed to the device, so the two sides report
    // different states from here on.
    input.SetCursorLockState(CursorLockMode::Locked);
    input.SetCursorVisible(false);
    EXPECT_EQ(device->cursorLock(), CursorLockMode::None) << "the pointer must reach the controls";
    EXPECT_TRUE(device->cursorVisible());
    EXPECT_EQ(input.cursorLockState(), CursorLockMode::Locked) << "the game still sees its state";

    device->MoveMouseTo(ButtonAt("Jump"));
    device->Press(KeyCode::Mouse0);
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    EXPECT_FALSE(input.GetMouseButton(0)) << "the click went to the button, not to use";
    device->Release(KeyCode::Mouse0);
    Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::Space));

    device->MoveMouseTo({300, 300});
    device->MoveMouseBy({50, 0});
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0) << "pointing is not looking";
    device->Press(KeyCode::Mouse0);
    Frame();
    EXPECT_FALSE(input.GetMouseButton(0)) << "a tap on the world view does not use";
    device->Release(KeyCode::Mouse0);
    // The cursor state decides what a click away from the controls means: while locked it is
    // swallowed, once unlocked it goes through as Mouse0.
    input.SetCursorLockState(CursorLockMode::None);
    device->Press(KeyCode::Mouse0);
    Frame();
    EXPECT_TRUE(input.GetMouseButton(0)) << "with a window open the click is the interface's";
}

}  // namespace
}  // namespace survival
