/*
 * Feeds hand-built SDL events to the SDL backend and reads them back through Input, by binding
 * name where there is one. Handle only collects; the queries see the result after BeginFrame. No
 * window is needed, as the backend is created with a null one.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/input.h"
#include "engine/input/sdl_input.h"

namespace survival {
namespace {

SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    // Only the scancode, the physical key position, is filled in, so the translation must not
    // depend on the layout's key symbol.
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST(SdlInput, TranslatesKeysMouseAndTextForTheNamedBindings) {
    auto sdl = std::make_shared<SdlInput>(nullptr);
    Input input;
    input.SetBackend(sdl);

    sdl->Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    sdl->Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_W, true));  // auto-repeat is not a new press
    sdl->Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
    sdl->Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_0));
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    sdl->Handle(button);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 200;
    // The relative motion drives the mouse axes, 20 * 0.1 = 2, while x and y give only the
    // pointer's position.
    motion.motion.xrel = 20;
    motion.motion.yrel = 10;
    sdl->Handle(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    sdl->Handle(wheel);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // A character outside ASCII, which SDL delivers as several UTF-8 bytes, must arrive whole.
    std::strcpy(text.text.text, "é");
    sdl->Handle(text);
    input.BeginFrame(0.1f);

    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 1);
    EXPECT_TRUE(input.GetKey(input.Key("Run")));
    EXPECT_TRUE(input.GetKeyDown(input.Key("Hotbar10")));
    EXPECT_TRUE(input.GetButtonDown("Primary"));
    EXPECT_EQ(input.mousePosition(), (Vec2{300, 200}));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 2);
    EXPECT_GT(input.GetAxisRaw("Mouse ScrollWheel"), 0);
    EXPECT_EQ(input.inputString(), "é");

    sdl->Handle(Key(SDL_KEYUP, SDL_SCANCODE_W));
    input.BeginFrame(0.1f);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 0);
}

}  // namespace
}  // namespace survival
