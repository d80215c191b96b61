/*
 * Checks the pixel rectangles that Layout computes for a window anchored to a corner and a bar
 * stretched inside it, before and after scaling.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace survival {
namespace {

TEST(Layout, AnchorsPivotsAndScaleInScreenPixels) {
    test::UiFixture f;
    GameObject& window = f.world.CreateObject("Window", &f.canvas->transform());
    auto& w = window.AddComponent<UiRect>();
    w.anchorMin = w.anchorMax = {1, 1};  // bottom right corner
    w.pivot = {1, 1};
    w.anchoredPosition = {-10, -10};
    w.sizeDelta = {200, 100};
    GameObject& bar = f.world.CreateObject("Bar", &window.transform());
    bar.AddComponent<UiRect>().Stretch(5);
    f.ui.Layout();
    // The corner (800, 600) moved by -10 gives (790, 590); taking off 200 by 100 gives (590, 490).
    EXPECT_EQ(w.rect(), (ScreenRect{{590, 490}, {790, 590}}));
    EXPECT_EQ(bar.GetComponent<UiRect>()->rect(), (ScreenRect{{595, 495}, {785, 585}}));

    w.scale = {0.5f, 0.5f};  // about the pivot, children with it
    f.ui.Layout();
    // The pivot corner stays put while the size halves, and the bar's margin shrinks to 2.5.
    EXPECT_EQ(w.rect(), (ScreenRect{{690, 540}, {790, 590}}));
    EXPECT_EQ(bar.GetComponent<UiRect>()->rect(), (ScreenRect{{692.5f, 542.5f}, {787.5f, 587.5f}}));
}

}  // namespace
}  // namespace survival
