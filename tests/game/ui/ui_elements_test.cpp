// The generic window elements every window builds on.

#include <gtest/gtest.h>

#include "game/ui/ui_utils.h"
#include "game/ui/ui_window.h"
#include "tests/engine/ui/ui_fixture.h"

namespace survival {
namespace {

using test::UiFixture;

TEST(UIUtils, BalanceTemplatesKeepsExactlyTheEntriesAsked) {
    UiFixture f;
    GameObject& list = f.Element("List", {0, 0}, {200, 200});
    int made = 0;
    const UIUtils::EntryFactory entry = [&](Transform& parent) -> GameObject& {
        return f.world.CreateObject("Entry" + std::to_string(made++), &parent);
    };
    // Children already marked for destruction are skipped, so the list reads the same before and
    // after the frame that follows.
    auto names = [&] {
        std::vector<std::string> out;
        for (Transform* child : list.transform().children())
            if (!child->gameObject().isBeingDestroyed()) out.push_back(child->gameObject().name());
        return out;
    };
    // The cases share one list and one counter, so each starts from what the last one left. Three
    // entries use up the numbers 0 to 2; shrinking to one drops Entry1 and Entry2, and growing to
    // two then makes Entry3.
    for (const auto& [amount, expected] : std::vector<std::pair<int, std::vector<std::string>>>{
             {3, {"Entry0", "Entry1", "Entry2"}},
             {3, {"Entry0", "Entry1", "Entry2"}},  // nothing new when it fits
             {1, {"Entry0"}},                      // the last ones go
             {2, {"Entry0", "Entry3"}},
             {-1, {}},
         }) {
        UIUtils::BalanceTemplates(entry, amount, list.transform());
        EXPECT_EQ(names(), expected) << amount;
        f.world.Tick(0.02f);
        EXPECT_EQ(names(), expected) << amount << " after the frame";
    }
}

TEST(UIWindow, TheTitleDragsItsWindowAndTheCloseButtonClosesAsConfigured) {
    UiFixture f;
    GameObject& window = f.Element("Window", {100, 100}, {300, 200});
    auto& title = f.Element("Title", {0, 0}, {300, 30}, &window).AddComponent<UIWindow>();
    int drags = 0;
    title.onWindowDrag.AddListener([&](PointerEventData&) { ++drags; });
    // The press at (150, 115) falls on the title, which covers (100, 100) to (400, 130). The
    // pointer moves by (40, 30), which takes the window's corner from (100, 100) to (140, 130).
    f.Drag({150, 115}, {190, 145});
    EXPECT_GT(drags, 0);
    f.ui.Layout();
    EXPECT_EQ(window.GetComponent<UiRect>()->rect().min, (Vec2{140, 130}));

    int closes = 0;
    // The listener is expected to run for every close option, DoNothing included, hence three
    // calls at the end.
    title.onWindowClose.AddListener([&] { ++closes; });
    title.onClose = CloseOption::DoNothing;
    title.OnClose();
    EXPECT_TRUE(window.activeSelf());
    title.onClose = CloseOption::DeactivateWindow;
    title.OnClose();
    EXPECT_FALSE(window.activeSelf());
    // Shown again so that the destroy case starts from an active window.
    window.SetActive(true);
    title.onClose = CloseOption::DestroyWindow;
    title.OnClose();
    EXPECT_TRUE(window.isBeingDestroyed());
    EXPECT_EQ(closes, 3);
}

}  // namespace
}  // namespace survival
