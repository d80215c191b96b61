/*
 * Drives the chat window with synthetic input: it opens the input, sends a line, waits for it to
 * appear, clicks it and logs what the window shows. The script is a state machine hooked into the
 * window's frame callback, doing at most one step per frame. Its state lives in a shared object
 * captured by the callback, so it survives between frames.
 */
#include "apps/survival/window_chat_script.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_rect.h"
#include "game/player/player.h"
#include "game/ui/chat_entry.h"
#include "game/ui/chat_window.h"

namespace survival {

namespace {

// The steps run in this order, one way. AwaitLine, Point and Report can hold for many frames,
// since each waits for something in the world.
enum class Step {
    Settle,
    Open,
    Type,
    Send,
    AwaitLine,
    Reopen,
    Point,
    Press,
    Release,
    Report,
    Done
};

struct ChatScript {
    std::string text;
    Step step = Step::Settle;
    int frames = 0;
    double reportAt = 0;
    KeyCode held = KeyCode::None;
};

// Returns the first entry whose raw message equals the text exactly, so an older identical line
// would match too. Null means no chat window or no such line yet, and callers simply try again
// next frame.
UIChatEntry* LineWith(World& world, const std::string& text) {
    UIChat* chat = world.FindObjectOfType<UIChat>();
    if (!chat) return nullptr;
    for (UIChatEntry* entry : chat->entries())
        if (entry->message.message == text) return entry;
    return nullptr;
}

}  // namespace

void ScriptChat(ClientOptions& window, const std::string& text) {
    auto script = std::make_shared<ChatScript>();
    script->text = text;
    // The earlier callback is kept and called first, so scripts can be stacked on one window
    // instead of replacing each other.
    auto before = window.onFrame;
    window.onFrame = [script, before](World& world) {
        if (before) before(world);
        Input& input = Input::Of(world);
        // A key pressed in one frame is let go in the next.
        if (script->held != KeyCode::None) {
            input.Apply(InputEvent::OfKey(InputEvent::Type::KeyUp, script->held));
            script->held = KeyCode::None;
            // A release uses up the whole frame. Open presses Return in frame 1, frame 2 lets it
            // go, and Type runs in frame 3, so down and up are not delivered together.
            return;
        }
        auto press = [&](KeyCode key) {
            input.Apply(InputEvent::OfKey(InputEvent::Type::KeyDown, key));
            script->held = key;
        };
        switch (script->step) {
            case Step::Settle:
                // The world and the window settle for a second after the player arrives.
                if (Player::localPlayer(world) && ++script->frames > 60) script->step = Step::Open;
                break;
            case Step::Open:
                press(KeyCode::Return);
                script->step = Step::Type;
                break;
            case Step::Type:
                input.Apply(InputEvent::OfText(InputEvent::Type::Text, script->text));
                script->step = Step::Send;
                break;
            case Step::Send:
                press(KeyCode::Return);
                script->step = Step::AwaitLine;
                break;
            case Step::AwaitLine:
                // There is no time limit: if the line does not arrive, the script stays here.
                if (LineWith(world, script->text)) script->step = Step::Reopen;
                break;
            case Step::Reopen:
                // An open input frees the cursor, so the pointer can reach the lines.
                press(KeyCode::Return);
                script->step = Step::Point;
                break;
            case Step::Point:
                if (UIChatEntry* line = LineWith(world, script->text))
                    if (const auto* rect = line->GetComponent<UiRect>()) {
                        const ScreenRect& r = rect->rect();
                        // Aims 40 units in from the line's left edge, at half its height. The step
                        // advances only once the line has a rectangle to aim at.
                        input.Apply(InputEvent::OfPointer(InputEvent::Type::MouseMove,
                                                          {r.min.x + 40, r.center().y}));
                        script->step = Step::Press;
                    }
                break;
            case Step::Press:
                press(KeyCode::Mouse0);
                script->step = Step::Release;
                break;
            case Step::Release:
                // The release is the held key's, sent at the top of the next frame.
                script->reportAt = world.time().time() + 0.3;
                script->step = Step::Report;
                break;
            case Step::Report: {
                if (world.time().time() < script->reportAt) break;
                UIChat* chat = world.FindObjectOfType<UIChat>();
                if (!chat) break;
                for (UIChatEntry* entry : chat->entries())
                    log::Info("chat script: window shows: " + entry->message.PlainText());
                // The field may be missing; the log then shows an empty text and no focus mark.
                const InputField* field = chat->messageInput.Get();
                log::Info("chat script: input holds: \"" + (field ? field->text() : "") + "\"" +
                          (field && field->isFocused() ? " (focused)" : ""));
                script->step = Step::Done;
                break;
            }
            case Step::Done:
                break;
        }
    };
}

}  // namespace survival
