/*
 * Runs the interface of one world once per frame. BeginFrame lays the elements out first, so that
 * pointer events meet current rectangles, then turns the state of the Input into events, and last
 * advances the tweens by the frame's time. FeedInput runs only while reading input is switched on;
 * otherwise events come from whoever calls the event system directly.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_layout.h"

namespace survival {

UiSystem::UiSystem(World& world) : world_(world), events_(*this) {}

void UiSystem::SetReadsInput(bool reads) {
    readsInput_ = reads;
    // The source asks the Input at each call, so a paste gets the clipboard as it is at that
    // moment.
    if (reads)
        events_.SetClipboardSource([&world = world_] { return Input::Of(world).clipboardText(); });
}

UiSystem& UiSystem::Install(World& world) {
    if (UiSystem* found = world.GetSystem<UiSystem>()) return *found;
    return world.AddSystem<UiSystem>(world);
}

UiSystem* UiSystem::Find(World& world) {
    return world.GetSystem<UiSystem>();
}

void UiSystem::Layout() {
    UiLayout::Compute(world_, screenSize_);
}

void UiSystem::BeginFrame() {
    Layout();
    if (readsInput_) FeedInput(Input::Of(world_));
    tweens_.Update(world_.time().deltaTime());
}

void UiSystem::FeedInput(Input& input) {
    // A locked cursor belongs to the game view, not to the interface.
    if (input.cursorLockState() != CursorLockMode::Locked && input.mousePresent()) {
        const Vec2 mouse = input.mousePosition();
        // lastMouse_ follows only the mouse, so a resting mouse does not pull the pointer back
        // from where a touch has put it.
        if (mouse != lastMouse_) {
            lastMouse_ = mouse;
            events_.PointerMove(mouse);
        }
        for (int b = 0; b < 3; ++b) {
            // The cast needs the enumerators of PointerButton to be in the order of the mouse
            // button numbers 0 to 2.
            if (input.GetMouseButtonDown(b)) events_.PointerDown(static_cast<PointerButton>(b));
            if (input.GetMouseButtonUp(b)) events_.PointerUp(static_cast<PointerButton>(b));
        }
        if (input.mouseScrollDelta() != Vec2{0, 0}) events_.Scroll(input.mouseScrollDelta());
    }
    // The first finger acts as the primary button.
    if (input.touchCount() > 0) {
        const Touch& touch = input.GetTouch(0);
        events_.PointerMove(touch.position);
        if (touch.phase == TouchPhase::Began) events_.PointerDown(PointerButton::Left);
        if (touch.phase == TouchPhase::Ended) events_.PointerUp(PointerButton::Left);
    }
    // Text goes in before the keys, so characters typed in the same frame as Return are part of
    // what is submitted.
    events_.Text(input.inputString());
    const KeyModifiers modifiers{
        input.GetKey(KeyCode::LeftShift) || input.GetKey(KeyCode::RightShift),
        input.GetKey(KeyCode::LeftControl) || input.GetKey(KeyCode::RightControl)};
    for (KeyCode key : {KeyCode::Backspace, KeyCode::Delete, KeyCode::LeftArrow,
                        KeyCode::RightArrow, KeyCode::Home, KeyCode::End, KeyCode::Return,
                        KeyCode::Escape, KeyCode::Tab, KeyCode::A, KeyCode::V})
        if (input.GetKeyDown(key)) events_.Key(key, modifiers);
    // Asked last, so a focus change caused by this frame's events already counts.
    input.SetTextFieldFocused(events_.AnyInputActive());
}

}  // namespace survival
