/*
 * Plays tweens on a fixture world and reads the animated UiRect or Image back after stepping it.
 * Tweens start through f.ui.tweens().Play and move only as f.world.Step runs, at 0.02 s a step, so
 * the step counts here are durations. The curve test is the exception: it calls Evaluate directly
 * and needs no world.
 */
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/tween.h"
#include "tests/engine/ui/ui_fixture.h"

namespace survival {
namespace {

using test::UiFixture;

// OutBack passes its goal before the end. With u = t - 1 it is 1 + 2.70158u^3 + 1.70158u^2, so t =
// 0.5 gives 1 - 0.3376975 + 0.425395 = 1.0876975. The last case shows that t beyond 1 is held at
// the end value.
TEST(Tween, EasingCurves) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    for (const Case& c :
         {Case{Ease::Linear, 0, 0}, Case{Ease::Linear, 0.25f, 0.25f}, Case{Ease::Linear, 1, 1},
          Case{Ease::OutBack, 0, 0}, Case{Ease::OutBack, 0.5f, 1.0876975f},
          Case{Ease::OutBack, 1, 1}, Case{Ease::Linear, 2, 1}}) {
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f)
            << static_cast<int>(c.ease) << " at " << c.t;
    }
}

TEST(Tween, MovesScalesAndFillsOnTheWorldClock) {
    UiFixture f;
    GameObject& e = f.Element("Panel", {0, 0}, {100, 100});
    auto& rect = *e.GetComponent<UiRect>();
    auto& image = *e.GetComponent<Image>();
    image.fillAmount = 0;
    f.ui.tweens().Play(MoveTo(rect, {100, 40}, 1.0f));
    f.ui.tweens().Play(ScaleTo(rect, {2, 2}, 0.5f, Ease::OutBack));
    f.ui.tweens().Play(FillTo(image, 1, 1.0f));

    f.world.Step(25);  // 0.5 s
    // Half of the one-second move is done, so x is 50 of 100 and y is 20 of 40. The half-second
    // scale has just ended, hence its full value of 2.
    EXPECT_NEAR(rect.anchoredPosition.x, 50, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition.y, 20, 1e-3f);
    EXPECT_NEAR(rect.scale.x, 2, 1e-4f);
    EXPECT_NEAR(image.fillAmount, 0.5f, 1e-3f);
    // These 50 steps bring the total to 1.5 s, past every end, so the exact comparisons show that
    // values stop at their goals.
    f.world.Step(50);
    EXPECT_EQ(rect.anchoredPosition, (Vec2{100, 40}));
    EXPECT_FLOAT_EQ(image.fillAmount, 1);
    EXPECT_EQ(f.ui.tweens().playingCount(), 0u);
}

TEST(Tween, OutBackOvershootsBeforeSettling) {
    UiFixture f;
    auto& rect = *f.Element("Panel", {0, 0}, {100, 100}).GetComponent<UiRect>();
    // Scaling from 0 to 1 makes the scale equal the curve itself.
    rect.scale = {0, 0};
    f.ui.tweens().Play(ScaleTo(rect, {1, 1}, 0.4f, Ease::OutBack));
    float peak = 0;
    // Twenty steps are exactly the 0.4 s of the tween. The curve peaks near 1.10, so the 1.05
    // bound leaves room for sampling between steps.
    for (int i = 0; i < 20; ++i) {
        f.world.Step();
        peak = std::max(peak, rect.scale.x);
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_FLOAT_EQ(rect.scale.x, 1);
}

TEST(Tween, SequencePlaysStepsInOrderWithCallbacks) {
    UiFixture f;
    auto& rect = *f.Element("Panel", {0, 0}, {100, 100}).GetComponent<UiRect>();
    std::vector<std::string> order;
    auto handle = f.ui.tweens().Play({MoveTo(rect, {10, 0}, 0.2f),
                                      Callback([&] { order.push_back("moved"); }), Interval(0.2f),
                                      MoveTo(rect, {10, 30}, 0.2f)});
    handle.OnComplete([&] { order.push_back("done"); });

    f.world.Step(10);  // 0.2 s: first move done
    EXPECT_EQ(order, std::vector<std::string>{"moved"});
    EXPECT_NEAR(rect.anchoredPosition.x, 10, 1e-4f);
    f.world.Step(15);  // inside the second move, which starts from where the first ended
    // At 0.5 s the second move, begun at 0.4 s after the interval, is half done: 15 of 30.
    EXPECT_NEAR(rect.anchoredPosition.y, 15, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition.x, 10, 1e-4f);
    EXPECT_TRUE(handle.IsPlaying());
    f.world.Step(10);
    EXPECT_EQ(order, (std::vector<std::string>{"moved", "done"}));
    EXPECT_FALSE(handle.IsPlaying());
}

TEST(Tween, StopAllAndGoneTargetsEndTweensQuietly) {
    UiFixture f;
    GameObject& a = f.Element("A", {0, 0}, {100, 100});
    GameObject& b = f.Element("B", {0, 0}, {100, 100});
    bool completed = false;
    f.ui.tweens().Play(MoveTo(*a.GetComponent<UiRect>(), {100, 0}, 1)).OnComplete([&] {
        completed = true;
    });
    f.ui.tweens().Play(MoveTo(*b.GetComponent<UiRect>(), {100, 0}, 1));
    f.world.Step(5);
    f.world.Destroy(b);
    f.world.Step(5);
    // Only the tween on the surviving element still counts; the other ended once its target was
    // destroyed.
    EXPECT_EQ(f.ui.tweens().playingCount(), 1u);

    const Vec2 where = a.GetComponent<UiRect>()->anchoredPosition;
    f.ui.tweens().StopAll();
    // A full second would have finished the move, so an unchanged position proves it stopped.
    f.world.Step(50);
    EXPECT_EQ(a.GetComponent<UiRect>()->anchoredPosition, where);
    EXPECT_FALSE(completed);

    // Stopping with completion jumps to the end.
    f.ui.tweens().Play(MoveTo(*a.GetComponent<UiRect>(), {7, 7}, 1)).OnComplete([&] {
        completed = true;
    });
    // No step follows, so both the jump and the callback must happen inside this call.
    f.ui.tweens().StopAll(true);
    EXPECT_EQ(a.GetComponent<UiRect>()->anchoredPosition, (Vec2{7, 7}));
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace survival
