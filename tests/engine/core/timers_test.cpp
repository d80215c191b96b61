/*
 * Checks when a component's delayed calls and coroutine routines run, and that both end with the
 * component that started them; the last tests cover event listeners. A component registers the
 * work, and the test then moves the world's clock by hand: Advance takes seconds, Step takes whole
 * frames and Tick runs one frame of a given length. The callbacks write to locals of the test
 * body, so a count or a recorded order shows what ran and when.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

struct Host : Component {};
struct Probe : Component {};

TEST(Timers, InvokeFiresOnceAtItsTime) {
    test::TestWorld world;
    auto& host = world.CreateObject().AddComponent<Host>();
    std::vector<double> fired;
    host.Invoke("Ping", 1.0f, [&] { fired.push_back(world.time().time()); });
    EXPECT_TRUE(host.IsInvoking("Ping"));
    // Stops one 0.02 s frame short of the due time, so the next advance is the frame that reaches
    // 1.0 s.
    world.Advance(0.98);
    EXPECT_TRUE(fired.empty());
    world.Advance(0.02);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 1.0, 1e-6);
    EXPECT_FALSE(host.IsInvoking("Ping"));
    world.Advance(2.0);
    EXPECT_EQ(fired.size(), 1u);
}

TEST(Timers, InvokeRepeatingKeepsItsRateAndCatchesUpOnLongFrames) {
    test::TestWorld world;
    auto& host = world.CreateObject().AddComponent<Host>();
    int calls = 0;
    host.InvokeRepeating("Tick", 1.0f, 1.0f, [&] { ++calls; });
    world.Advance(0.98);
    EXPECT_EQ(calls, 0);
    // 0.98 + 3.02 = 4.0 s, so the calls due at 1, 2, 3 and 4 s have run.
    world.Advance(3.02);
    EXPECT_EQ(calls, 4);
    // Frames of 0.3 s do not land on a whole second. The call due at 5 s runs in the frame that
    // ends at 5.2 s, so these four frames add one call.
    world.Tick(0.3f);  // 4.3 s
    world.Tick(0.3f);  // 4.6 s
    world.Tick(0.3f);  // 4.9 s
    world.Tick(0.3f);  // 5.2 s
    EXPECT_EQ(calls, 5);
    host.CancelInvoke("Tick");
    // Without the cancel, these three seconds would bring the calls due at 6, 7 and 8 s.
    world.Advance(3.0);
    EXPECT_EQ(calls, 5);
}

TEST(Timers, ManyDueInOneFrameFireInTimeOrderEvenWhenOneAddsAndCancelsOthers) {
    test::TestWorld world;
    std::vector<Host*> hosts;
    // The pointers are kept while further objects are created, so the test relies on components
    // staying at their address.
    for (int i = 0; i < 300; ++i)
        hosts.push_back(&world.CreateObject().AddComponent<Host>());
    std::vector<int> fired;
    // Added in an order unlike their due times, as players' timers are.
    for (int i = 0; i < 300; ++i) {
        // 7 and 300 share no factor, so k takes each value from 0 to 299 once: 0, 7, 14 up to 294,
        // then 1, 8 and so on.
        const int k = (i * 7) % 300;
        // Due times lie 1 ms apart, from 0.500 to 0.799 s, so about 20 of them fall into one 0.02
        // s frame.
        hosts[static_cast<std::size_t>(k)]->Invoke("Ping", 0.5f + 0.001f * static_cast<float>(k),
                                                   [&fired, k] { fired.push_back(k); });
    }
    int late = 0;
    // Due in the middle of the others: it adds enough timers to move the list, and cancels
    // one that would fire after it in the same frame.
    hosts[0]->Invoke("Crowd", 0.6005f, [&] {
        fired.push_back(-1);
        // All 500 share one name on one host; the count checked below holds only if Invoke adds a
        // timer instead of replacing the one of the same name.
        for (int i = 0; i < 500; ++i)
            hosts[1]->Invoke("Late", 0.0f, [&late] { ++late; });
        hosts[110]->CancelInvoke("Ping");
    });
    world.Advance(1.0);
    std::vector<int> expected;
    // The crowd timer is due at 0.6005 s, between k = 100 at 0.600 s and k = 101 at 0.601 s, hence
    // the -1 right after 100.
    for (int k = 0; k < 300; ++k) {
        if (k != 110) expected.push_back(k);
        if (k == 100) expected.push_back(-1);
    }
    EXPECT_EQ(fired, expected);
    // What a callback added waits for the next frame, and then fires once.
    EXPECT_EQ(late, 500);
    world.Advance(1.0);
    EXPECT_EQ(late, 500);
    EXPECT_EQ(fired.size(), expected.size());
}

TEST(Timers, TimersAndRoutinesEndWithTheirComponent) {
    test::TestWorld world;
    GameObject& object = world.CreateObject();
    auto& host = object.AddComponent<Host>();
    int timerCalls = 0;
    int routineSteps = 0;
    host.InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++timerCalls; });
    // The counter is passed as a parameter, not captured: the coroutine frame keeps its
    // parameters, but the lambda object is a temporary that is gone after this statement, and
    // captures would go with it.
    host.StartRoutine([](int& steps) -> Routine {
        for (;;) {
            ++steps;
            co_await Wait(0.1f);
        }
    }(routineSteps));
    world.Advance(0.25);
    const int timerBefore = timerCalls;
    const int routineBefore = routineSteps;
    EXPECT_GT(timerBefore, 0);
    // The first step runs inside StartRoutine, so only a count above 1 shows that a wait was
    // resumed.
    EXPECT_GT(routineBefore, 1);
    world.Destroy(object);
    world.Advance(1.0);
    EXPECT_EQ(timerCalls, timerBefore);
    EXPECT_EQ(routineSteps, routineBefore);
    // Unchanged counts would also hold for entries that stay listed without running; the sizes
    // show that they are removed.
    EXPECT_EQ(world.timers().size(), 0u);
    EXPECT_EQ(world.routines().size(), 0u);
}

TEST(Routines, ARoutineEndedWithItsComponentSeesTheComponentGone) {
    // A routine's locals are destroyed when its component is; a handle read there must not
    // hand out the destroyed component.
    struct Finally {
        Ref<Host> host;
        bool* seenAlive;
        // The loop below never ends, so this runs only when the coroutine's frame is destroyed
        // from outside.
        ~Finally() { *seenAlive = host.Get() != nullptr; }
    };
    test::TestWorld world;
    GameObject& object = world.CreateObject();
    auto& host = object.AddComponent<Host>();
    object.AddComponent<Probe>();
    // Starts as true so that the last check also fails if the destructor never runs.
    bool seenAlive = true;
    host.StartRoutine([](Host& h, bool& seen) -> Routine {
        Finally finally{&h, &seen};
        for (;;)
            co_await Wait(0.1f);
    }(host, seenAlive));
    world.Advance(0.25);
    ASSERT_TRUE(seenAlive);
    world.Destroy(host);
    world.Advance(0.1);
    EXPECT_FALSE(seenAlive);
    EXPECT_NE(object.GetComponent<Probe>(), nullptr) << "the object keeps its other components";
}

TEST(Routines, WaitsResumeOnTimeAndAZeroWaitResumesNextFrame) {
    test::TestWorld world;
    auto& host = world.CreateObject().AddComponent<Host>();
    std::vector<std::pair<const char*, uint64_t>> marks;
    auto routine = [](World& w, std::vector<std::pair<const char*, uint64_t>>& out) -> Routine {
        out.emplace_back("start", w.time().frameCount());
        co_await Wait(0);
        out.emplace_back("after zero wait", w.time().frameCount());
        co_await NextFrame();
        out.emplace_back("after next frame", w.time().frameCount());
        co_await Wait(0.5f);
        out.emplace_back("after half a second", w.time().frameCount());
    };
    world.Step(1);  // frame 1
    host.StartRoutine(routine(world, marks));
    ASSERT_EQ(marks.size(), 1u) << "a routine runs to its first wait at once";
    world.Step(1);
    world.Step(1);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1].second, 2u);
    EXPECT_EQ(marks[2].second, 3u);
    // The half-second wait starts in frame 3. 24 frames of 0.02 s lead to frame 27, and the 25th,
    // frame 28, completes the 0.5 s.
    world.Step(24);  // 0.48 s later
    EXPECT_EQ(marks.size(), 3u);
    world.Step(1);  // 0.5 s
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[3].second, 28u);
    EXPECT_EQ(world.routines().size(), 0u) << "a finished routine is dropped";
}

TEST(Routines, StopRoutineCancelsOnlyThatRoutine) {
    test::TestWorld world;
    auto& host = world.CreateObject().AddComponent<Host>();
    int a = 0, b = 0;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    };
    RoutineId first = host.StartRoutine(counter(a));
    host.StartRoutine(counter(b));
    world.Step(2);
    host.StopRoutine(first);
    world.Step(3);
    // A counter steps once at its start and once a frame: a has 1 + 2 before it is stopped, b has
    // 1 + 2 + 3.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 6);
}

TEST(Events, ListenersRunInOrderAndDestroyedOwnersAreSkipped) {
    test::TestWorld world;
    Event<int> onEmpty;
    std::vector<int> calls;
    GameObject& listenerObject = world.CreateObject();
    auto& listener = listenerObject.AddComponent<Host>();
    onEmpty.AddListener([&](int v) { calls.push_back(v); });
    // Tied to the component's lifetime, unlike the first listener, which has no owner and stays
    // until it is removed.
    onEmpty.AddListener(listener.lifetime(), [&](int v) { calls.push_back(v * 10); });
    onEmpty.Invoke(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 10}));
    world.Destroy(listenerObject);
    world.Step();
    onEmpty.Invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 2}));
    EXPECT_EQ(onEmpty.ListenerCount(), 1u);
}

TEST(Events, ListenerAddedOrRemovedDuringInvokeTakesEffectNextTime) {
    Event<> event;
    int first = 0, added = 0;
    ListenerId self = 0;
    // The lambda reads self by reference because the id is assigned only after AddListener
    // returns; a copy would still hold 0.
    self = event.AddListener([&] {
        ++first;
        event.RemoveListener(self);
        event.AddListener([&] { ++added; });
    });
    event.Invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 0);
    event.Invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 1);
}

}  // namespace
}  // namespace survival
