/*
 * Checks the Input queries against a scripted backend. A test queues key, mouse, touch or text
 * events on the script, and BeginFrame turns them into the state of one frame, which the queries
 * then read. Events queued after a frame are therefore seen only at the next one, and whatever
 * belongs to a single frame, such as a key going down, is gone one frame later. The last test
 * covers reading and writing key codes as content.
 */
#include <gtest/gtest.h>

#include "engine/core/object_template.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"

namespace survival {
namespace {

struct InputFixture {
    // Runs after both members are built, so script already exists although it is declared after
    // input.
    InputFixture() { input.SetBackend(script); }
    void Frame(float dt = 0.1f) { input.BeginFrame(dt); }
    Input input;
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
};

TEST(InputBindings, DefaultKeysDriveTheNamedAxesButtonsAndKeys) {
    struct Case {
        KeyCode key;
        const char* axis;  // or nullptr
        float raw;
        const char* button;  // or nullptr
    };
    const Case cases[] = {
        {KeyCode::D, "Horizontal", 1, nullptr},
        {KeyCode::A, "Horizontal", -1, nullptr},
        {KeyCode::RightArrow, "Horizontal", 1, nullptr},
        {KeyCode::W, "Vertical", 1, nullptr},
        {KeyCode::S, "Vertical", -1, nullptr},
        {KeyCode::DownArrow, "Vertical", -1, nullptr},
        {KeyCode::E, "Horizontal2", 1, nullptr},
        {KeyCode::Q, "Horizontal2", -1, nullptr},
        {KeyCode::Space, nullptr, 0, "Jump"},
        {KeyCode::Mouse0, nullptr, 0, "Primary"},
        {KeyCode::Mouse1, nullptr, 0, "Secondary"},
        {KeyCode::Escape, nullptr, 0, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KeyName(c.key)));
        // A new fixture for each case, so a key held in one case cannot affect the next.
        InputFixture f;
        f.script->Press(c.key);
        f.Frame();
        if (c.axis) {
            EXPECT_EQ(f.input.GetAxisRaw(c.axis), c.raw);
        }
        if (c.button) {
            EXPECT_TRUE(f.input.GetButtonDown(c.button));
            EXPECT_TRUE(f.input.GetButton(c.button));
        }
    }

    // Bindings are there from construction: no backend is set and no frame has begun. Two names
    // may share a key, as Reload and RotateStructure do with R.
    const Input input;
    const std::pair<const char*, KeyCode> keys[] = {
        {"Interact", KeyCode::F},        {"MainPanel", KeyCode::Tab},    {"Reload", KeyCode::R},
        {"RotateStructure", KeyCode::R}, {"Run", KeyCode::LeftShift},    {"Crouch", KeyCode::C},
        {"Crawl", KeyCode::V},           {"FreeLook", KeyCode::LeftAlt}, {"Chat", KeyCode::Return},
        {"Hotbar1", KeyCode::Alpha1},    {"Hotbar10", KeyCode::Alpha0}};
    for (const auto& [name, key] : keys)
        EXPECT_EQ(input.Key(name), key) << name;
}

TEST(Input, KeyAxesRampUpAndFallBackWhileRawAxesJump) {
    InputFixture f;
    f.script->Press(KeyCode::W);
    f.Frame(0.1f);
    EXPECT_FLOAT_EQ(f.input.GetAxisRaw("Vertical"), 1);
    // The smoothed axis moves by 3 per second, so 0.1 s gives 0.3. The next 0.5 s would lead to
    // 1.8 and is capped at 1.
    EXPECT_NEAR(f.input.GetAxis("Vertical"), 0.3f, 1e-5f);
    f.Frame(0.5f);
    EXPECT_FLOAT_EQ(f.input.GetAxis("Vertical"), 1);
    // Reversing snaps through zero.
    f.script->Release(KeyCode::W);
    f.script->Press(KeyCode::S);
    f.Frame(0.1f);
    // Without the snap, the axis would come down from 1 to only 0.7 in this frame; it restarts
    // from 0 and reaches -0.3.
    EXPECT_NEAR(f.input.GetAxis("Vertical"), -0.3f, 1e-5f);
    f.script->Release(KeyCode::S);
    f.Frame(0.05f);
    // After release the value falls back at the same rate, -0.3 + 3 * 0.05 = -0.15, while the raw
    // axis is 0 at once.
    EXPECT_NEAR(f.input.GetAxis("Vertical"), -0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(f.input.GetAxisRaw("Vertical"), 0);
    // A full second would carry the value 3 units, far past the centre; it must stop at 0.
    f.Frame(1);
    EXPECT_FLOAT_EQ(f.input.GetAxis("Vertical"), 0);
}

TEST(Input, ATapBetweenTwoFramesIsSeenOnce) {
    InputFixture f;
    f.script->Tap(KeyCode::F);
    f.Frame();
    EXPECT_TRUE(f.input.GetKeyDown(KeyCode::F));
    // Press and release fall into the same frame, so both edges are reported while the key does
    // not count as held.
    EXPECT_TRUE(f.input.GetKeyUp(KeyCode::F));
    EXPECT_FALSE(f.input.GetKey(KeyCode::F));
    EXPECT_TRUE(f.input.anyKeyDown());
    f.Frame();
    EXPECT_FALSE(f.input.GetKeyDown(KeyCode::F));
    EXPECT_FALSE(f.input.anyKeyDown());

    f.script->Press(KeyCode::LeftShift);
    f.Frame();
    // The second frame separates a held key from a new press: GetKey stays true, GetKeyDown does
    // not.
    f.Frame();
    EXPECT_TRUE(f.input.GetKey(KeyCode::LeftShift));
    EXPECT_FALSE(f.input.GetKeyDown(KeyCode::LeftShift));
}

TEST(Input, MouseWheelAndTouchesOfTheFrame) {
    InputFixture f;
    f.script->MoveMouseTo({100, 100});
    // Takes up the jump to (100, 100), so that the next frame's mouse axes hold only the move by
    // (10, -4).
    f.Frame();
    f.script->MoveMouseBy({10, -4});
    f.script->Scroll(-1);
    f.script->Press(KeyCode::Mouse1);
    f.Frame();
    EXPECT_EQ(f.input.mousePosition(), (Vec2{110, 96}));
    // Mouse axes are pixels times 0.1. The y axis is flipped because screen y grows downwards: -4
    // pixels give +0.4.
    EXPECT_FLOAT_EQ(f.input.GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(f.input.GetAxis("Mouse Y"), 0.4f) << "moving up looks up";
    EXPECT_LT(f.input.GetAxisRaw("Mouse ScrollWheel"), 0);
    EXPECT_TRUE(f.input.GetMouseButtonDown(1));
    f.Frame();
    EXPECT_FLOAT_EQ(f.input.GetAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(f.input.GetAxisRaw("Mouse ScrollWheel"), 0);

    f.script->TouchBegin(7, {10, 10});
    f.script->TouchBegin(8, {50, 10});
    f.Frame();
    ASSERT_EQ(f.input.touchCount(), 2);
    EXPECT_EQ(f.input.GetTouch(0).phase, TouchPhase::Began);
    f.script->TouchMove(8, {60, 10});
    f.script->TouchEnd(7);
    f.Frame();
    // An ended touch stays listed for the frame in which it ends, at its last position.
    ASSERT_EQ(f.input.touchCount(), 2);
    EXPECT_EQ(f.input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(f.input.GetTouch(0).position, (Vec2{10, 10}));
    EXPECT_EQ(f.input.GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(f.input.GetTouch(1).deltaPosition, (Vec2{10, 0}));
    f.Frame();
    // Finger 7 is now dropped and finger 8 moves up to index 0, so an index does not identify a
    // finger across frames.
    ASSERT_EQ(f.input.touchCount(), 1);
    EXPECT_EQ(f.input.GetTouch(0).phase, TouchPhase::Stationary);
}

TEST(Input, ScriptHoldsAxesAndSeesTheCursorAndTextFocus) {
    InputFixture f;
    f.script->HoldAxis("Vertical", 0.5f);
    f.Frame();
    // A held axis is passed on as it is, without the ramp that keys get: 0.1 s of ramp would give
    // only 0.3.
    EXPECT_FLOAT_EQ(f.input.GetAxis("Vertical"), 0.5f);
    EXPECT_FLOAT_EQ(f.input.GetAxisRaw("Vertical"), 0.5f);
    f.script->ClearAxis("Vertical");
    f.Frame();
    EXPECT_FLOAT_EQ(f.input.GetAxisRaw("Vertical"), 0);

    f.input.SetCursorLockState(CursorLockMode::Locked);
    f.input.SetCursorVisible(false);
    EXPECT_EQ(f.script->cursorLock(), CursorLockMode::Locked);
    EXPECT_FALSE(f.script->cursorVisible());
    f.input.SetTextFieldFocused(true);
    EXPECT_TRUE(f.script->textInputActive());

    // Typed text arrives for the frame only.
    f.script->Type("hi");
    f.Frame();
    EXPECT_EQ(f.input.inputString(), "hi");
    f.Frame();
    EXPECT_EQ(f.input.inputString(), "");
}

TEST(Input, WithoutABackendOrBindingNothingIsPressed) {
    Input input;
    input.BeginFrame(0.1f);
    EXPECT_FALSE(input.GetButton("Jump"));
    // Unknown names read as 0 or false and do not throw.
    EXPECT_FLOAT_EQ(input.GetAxis("No Such Axis"), 0);
    EXPECT_FALSE(input.GetButtonDown("No Such Button"));
    EXPECT_FALSE(input.mousePresent());
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(KeyCode, ReadsKeysByNameFromContent) {
    KeyCode key = KeyCode::None;
    FieldCodec<KeyCode>::Read(Json("LeftShift"), key);
    EXPECT_EQ(key, KeyCode::LeftShift);
    EXPECT_EQ(FieldCodec<KeyCode>::Write(KeyCode::Alpha0), Json("Alpha0"));
    // Names must match a key exactly; a part of one, such as Shift for LeftShift, is refused.
    EXPECT_THROW(FieldCodec<KeyCode>::Read(Json("Shift"), key), FieldTypeError);
    EXPECT_THROW(FieldCodec<KeyCode>::Read(Json(9999), key), FieldTypeError);
    EXPECT_EQ(ParseKeyCode("Mouse0"), KeyCode::Mouse0);
}

}  // namespace
}  // namespace survival
