/*
 * Drives the pointer by hand over elements at known places and checks who is hit and which events
 * arrive in what order. The fixture supplies a world, a canvas and the event system; Recording
 * elements write "name:event" into a shared log, while plain Elements can be hit but log nothing.
 * After elements are reordered or canvases added, Layout is run before the next hit test. The
 * tooltip test also moves the world's clock, since its box depends on time.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/tooltip_trigger.h"
#include "tests/engine/ui/ui_fixture.h"

namespace survival {
namespace {

using test::Recorder;
using test::UiFixture;
using Log = std::vector<std::string>;

TEST(PointerEvents, EnterAndExitFollowThePointerInOrder) {
    UiFixture f;
    f.Recording("A", {0, 0}, {100, 100});
    f.Recording("B", {100, 0}, {100, 100});
    auto& parent = f.Recording("Window", {300, 0}, {200, 200});
    // Placed relative to its parent, so it covers x 310 to 360 and y 10 to 60 on screen, and (320,
    // 20) hits it.
    f.Recording("Child", {10, 10}, {50, 50}, &parent.gameObject());

    f.events().PointerMove({50, 50});
    f.events().PointerMove({150, 50});
    f.events().PointerMove({350, 150});  // the window's background
    f.events().PointerMove({320, 20});   // its child: the window is still entered
    f.events().PointerMove({700, 500});  // nothing
    // The old element is left before the new one is entered. Moving onto the child does not leave
    // the window, and leaving both reports the child first.
    EXPECT_EQ(f.log, (Log{"A:enter", "A:exit", "B:enter", "B:exit", "Window:enter", "Child:enter",
                          "Child:exit", "Window:exit"}));
}

TEST(PointerEvents, TopmostElementWinsTheHitTest) {
    UiFixture f;
    GameObject& below = f.Element("Below", {0, 0}, {200, 200});
    GameObject& above = f.Element("Above", {50, 50}, {200, 200});
    EXPECT_EQ(f.events().Raycast({100, 100}), &above);
    EXPECT_EQ(f.events().Raycast({20, 20}), &below);

    // Within a canvas the later sibling lies on top, so moving this one to the end turns the
    // result around.
    below.transform().SetAsLastSibling();
    f.ui.Layout();
    EXPECT_EQ(f.events().Raycast({100, 100}), &below);

    // A graphic that does not catch the pointer lets it through; a later canvas lies on top.
    below.GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(f.events().Raycast({100, 100}), &above);
    GameObject& overlay = f.world.CreateObject("Overlay");
    overlay.AddComponent<Canvas>().sortOrder = 1;
    // With 2 against 1 the first canvas stays on top, although the popup covers the whole screen.
    f.canvas->GetComponent<Canvas>()->sortOrder = 2;
    GameObject& popup = f.Element("Popup", {0, 0}, {800, 600}, &overlay);
    f.ui.Layout();
    EXPECT_EQ(f.events().Raycast({100, 100}), &above);
    // Now 0 against 1 puts the overlay on top, and the hit test sees it without another Layout.
    f.canvas->GetComponent<Canvas>()->sortOrder = 0;
    EXPECT_EQ(f.events().Raycast({100, 100}), &popup);
}

TEST(PointerEvents, DropReachesTheTargetBeforeEndDragReachesTheSource) {
    UiFixture f;
    Recorder& source = f.Recording("Source", {0, 0}, {100, 100});
    f.Recording("Target", {300, 0}, {100, 100});
    f.Drag({50, 50}, {350, 50}, PointerButton::Right);

    // The drop comes before endDrag, so a source may clear what it carries at endDrag without
    // taking it from the target.
    const Log expected{"Source:enter", "Source:exit", "Source:beginDrag", "Source:drag",
                       "Target:enter", "Source:drag", "Target:drop",      "Source:endDrag"};
    EXPECT_EQ(f.log, expected);
    EXPECT_EQ(source.last.button, PointerButton::Right);
    EXPECT_EQ(source.last.hit.Get()->name(), "Target");
}

TEST(PointerEvents, DropOverNothingOrAWindowBackgroundReachesNoTarget) {
    struct Case {
        const char* name;
        Vec2 release;
        const char* under;  // what the end of the drag sees under the pointer
    };
    for (const Case& c : {Case{"over nothing", {700, 500}, ""},
                          Case{"over a window background", {350, 50}, "Window"}}) {
        SCOPED_TRACE(c.name);
        UiFixture f;
        Recorder& source = f.Recording("Source", {0, 0}, {100, 100});
        // Made with Element, so it has no recorder to take the drop, yet it is still what lies
        // under the pointer.
        f.Element("Window", {300, 0}, {200, 200});
        f.Drag({50, 50}, c.release);
        EXPECT_EQ(f.log.back(), "Source:endDrag");
        // The source must not receive its own drop when nothing else takes it.
        EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "Source:drop"), 0);
        // Null when the pointer is released over nothing, which the table writes as an empty name.
        GameObject* hit = source.last.hit.Get();
        EXPECT_EQ(hit ? hit->name() : "", c.under);
    }
}

TEST(PointerEvents, ShortMoveIsAClickNotADrag) {
    UiFixture f;
    f.Recording("A", {0, 0}, {100, 100});
    f.events().PointerMove({50, 50});
    f.events().PointerDown(PointerButton::Left);
    // A move of (2, 1), a little over 2 pixels, is too short to begin a drag, so the release still
    // counts as a click.
    f.events().PointerMove({52, 51});
    f.events().PointerUp(PointerButton::Left);
    EXPECT_EQ(f.log, (Log{"A:enter", "A:click"}));
}

TEST(PointerEvents, ButtonsClickOnlyWhileInteractableAndUncovered) {
    UiFixture f;
    GameObject& element = f.Element("Button", {0, 0}, {100, 40});
    auto& button = element.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    f.Click({50, 20});
    EXPECT_EQ(clicks, 1);
    button.interactable = false;
    f.Click({50, 20});
    EXPECT_EQ(clicks, 1);
    button.interactable = true;
    // The button is interactable again, so only the choice of the right mouse button keeps this
    // from counting.
    f.Click({50, 20}, PointerButton::Right);
    EXPECT_EQ(clicks, 1);
    // Released elsewhere: no click.
    f.events().PointerMove({50, 20});
    f.events().PointerDown(PointerButton::Left);
    f.events().PointerMove({400, 300});
    f.events().PointerUp(PointerButton::Left);
    EXPECT_EQ(clicks, 1);
    // A panel drawn over the button takes the pointer.
    f.Element("Cover", {0, 0}, {800, 600});
    f.Click({50, 20});
    EXPECT_EQ(clicks, 1);
}

TEST(Tooltip, AppearsOnlyAfterThePointerRestsForItsDelay) {
    UiFixture f;
    GameObject& slot = f.Element("Slot", {100, 100}, {64, 64});
    auto& tooltip = slot.AddComponent<TooltipTrigger>();
    tooltip.text = "Potion\nRestores 20 health";

    f.events().PointerMove({130, 130});
    // The two waits add up to 0.52 seconds, so the delay must end after 0.4 and no later than
    // 0.52.
    f.world.Advance(0.4);
    EXPECT_FALSE(tooltip.IsVisible());
    f.world.Advance(0.12);
    ASSERT_TRUE(tooltip.IsVisible());
    Text* shown = tooltip.current()->GetComponentInChildren<Text>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "Potion\nRestores 20 health");
    // The open box takes up a changed text on the next step, without being closed and shown again.
    tooltip.text = "changed";
    f.world.Step();
    EXPECT_EQ(shown->text, "changed");
    // The box does not steal the pointer from the element under it.
    EXPECT_EQ(f.events().Raycast({130, 170}), nullptr);

    f.events().PointerMove({700, 500});
    f.world.Step();
    EXPECT_FALSE(tooltip.IsVisible());

    // Leaving before the delay cancels it.
    f.events().PointerMove({130, 130});
    // The pointer rests for 0.3 seconds, less than the delay. The further second would be more
    // than enough if the count went on after it left.
    f.world.Advance(0.3);
    f.events().PointerMove({700, 500});
    f.world.Advance(1);
    EXPECT_FALSE(tooltip.IsVisible());
}

}  // namespace
}  // namespace survival
