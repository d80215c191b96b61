/*
 * Builds the scene that the interface tests share and drives it with pointer input. UiFixture
 * installs the interface into its world, makes a canvas, and hangs new elements under it unless a
 * parent is given. Click and Drag feed the event system directly, and Recorder components write
 * what reaches them into the fixture's one log, so the order of events across elements can be
 * checked.
 */
#pragma once
// A world with an interface on an 800 x 600 screen, and elements that record the pointer
// events they receive.

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_world.h"

namespace survival::test {

/// Writes "<object>:<event>" for every pointer event it gets.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
  public:
    // While this is null no text is written, but `last` is still updated.
    std::vector<std::string>* log = nullptr;
    bool drops = true;  // off: the element takes no drops
    PointerEventData last;

    void OnPointerEnter(PointerEventData& e) override { Note("enter", e); }
    void OnPointerExit(PointerEventData& e) override { Note("exit", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("beginDrag", e); }
    void OnDrag(PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Note("endDrag", e); }
    void OnDrop(PointerEventData& e) override { Note("drop", e); }

  private:
    // Copies the event before looking at the log, so `last` holds the newest event either way. A
    // click on an object named Panel is logged as "Panel:click".
    void Note(const char* what, PointerEventData& e) {
        last = e;
        if (log) log->push_back(gameObject().name() + ":" + what);
    }
};

class UiFixture {
  public:
    // `ui` is a reference bound to what Install returns for `world`, so `world` has to be declared
    // before `ui`: members are built in declaration order.
    UiFixture() : ui(UiSystem::Install(world)) {
        ui.SetScreenSize({800, 600});
        canvas = &world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<UiRect>();
    }

    /// An element with an image at `position` (top left) of `size`, under `parent`.
    GameObject& Element(const std::string& name, Vec2 position, Vec2 size,
                        GameObject* parent = nullptr) {
        // The parent's transform is passed at creation, so the element is already in its place in
        // the tree when its rect is set.
        GameObject& e = world.CreateObject(name, &(parent ? parent : canvas)->transform());
        e.AddComponent<UiRect>().Place(position, size);
        e.AddComponent<Image>();
        return e;
    }
    /// An element that records its events into `log`.
    Recorder& Recording(const std::string& name, Vec2 position, Vec2 size,
                        GameObject* parent = nullptr) {
        auto& r = Element(name, position, size, parent).AddComponent<Recorder>();
        r.log = &log;
        return r;
    }

    UiEventSystem& events() { return ui.events(); }
    void Click(Vec2 at, PointerButton button = PointerButton::Left) {
        // The button calls carry no position, so the pointer must be moved to the spot first.
        events().PointerMove(at);
        events().PointerDown(button);
        events().PointerUp(button);
    }
    void Drag(Vec2 from, Vec2 to, PointerButton button = PointerButton::Left) {
        events().PointerMove(from);
        events().PointerDown(button);
        // The halfway stop gives two moves with the button held. A drag from x = 150 to x = 500
        // passes through 325.
        events().PointerMove((from + to) * 0.5f);
        events().PointerMove(to);
        events().PointerUp(button);
    }

    TestWorld world;
    UiSystem& ui;
    GameObject* canvas = nullptr;
    std::vector<std::string> log;
};

}  // namespace survival::test
