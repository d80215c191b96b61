/*
 * Pins down when the world calls components and when objects cease to exist. Recording components
 * write each callback into a journal, and the tests compare it with the exact order expected.
 * Waking, enabling and disabling happen inside the call that causes them, while Start and the
 * update phases wait for a frame. Destruction waits for the frame's end, and Ref handles show from
 * outside what is still alive. The last tests cover how frame time is cut into fixed steps of 0.02
 * s.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using Journal = std::vector<std::string>;

// Writes "label.Callback" for each callback it gets and so serves as the probe of these tests. It
// does not own the journal, which must live longer than the component because OnDisable and
// OnDestroy write to it too.
class Recorder : public Component {
  public:
    Recorder(Journal* journal, std::string label) : journal_(journal), label_(std::move(label)) {}
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

  private:
    void Log(const char* what) { journal_->push_back(label_ + "." + what); }
    Journal* journal_;
    std::string label_;
};

TEST(Lifecycle, AwakeEnableStartBeforeFirstUpdateAndLateUpdateAfterAllUpdates) {
    Journal journal;  // outlives the world, whose teardown still reports
    test::TestWorld world;
    world.CreateObject("a").AddComponent<Recorder>(&journal, "a");
    world.CreateObject("b").AddComponent<Recorder>(&journal, "b");
    // Awake and OnEnable have run inside AddComponent, before any frame, so a is finished before b
    // begins.
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    journal.clear();
    world.Tick(0.02f);
    // A frame goes phase by phase and not object by object: both components get Start before
    // either gets FixedUpdate, and so on. The 0.02 s tick holds exactly one fixed step.
    EXPECT_EQ(journal, (Journal{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// Fills Update only; adds a Recorder from its first one.
class Spawner : public Component {
  public:
    explicit Spawner(Journal* journal) : journal_(journal) {}
    void Update() override {
        journal_->push_back("s.Update");
        // Adds an object while the world is in the middle of its Update phase, which the world's
        // walk over its components has to withstand. The flag limits this to the first Update.
        if (!added_) world().CreateObject("late").AddComponent<Recorder>(journal_, "late");
        added_ = true;
    }

  private:
    Journal* journal_;
    bool added_ = false;
};

TEST(Lifecycle, PhasesKeepCreationOrderAsComponentsComeGoAndPause) {
    Journal journal;  // outlives the world, whose teardown still reports
    test::TestWorld world;
    world.CreateObject("a").AddComponent<Recorder>(&journal, "a");
    world.CreateObject("s").AddComponent<Spawner>(&journal);
    auto& b = world.CreateObject("b").AddComponent<Recorder>(&journal, "b");
    world.Tick(0.02f);
    journal.clear();
    // Logs b.OnDisable at once, before the tick, which is why that entry comes first in the
    // expected journal.
    b.SetEnabled(false);
    world.Tick(0.02f);
    // The object made during the previous frame gets its Start now, ahead of this frame's fixed
    // step. Its Awake and OnEnable are absent because they ran when it was added, before the
    // journal was cleared. The Spawner shows up in Update alone, as it fills no other phase.
    EXPECT_EQ(journal,
              (Journal{"b.OnDisable", "late.Start", "a.FixedUpdate", "late.FixedUpdate", "a.Update",
                       "s.Update", "late.Update", "a.LateUpdate", "late.LateUpdate"}));
    journal.clear();
    b.SetEnabled(true);
    world.Tick(0.02f);
    // Enabled again, b returns to its place by creation, between s and late, and not to the end.
    // It gets OnEnable but no second Start.
    EXPECT_EQ(journal, (Journal{"b.OnEnable", "a.FixedUpdate", "b.FixedUpdate", "late.FixedUpdate",
                                "a.Update", "s.Update", "b.Update", "late.Update", "a.LateUpdate",
                                "b.LateUpdate", "late.LateUpdate"}));
}

// Fills Update, and pauses it whenever it is told to.
class Napper : public Component {
  public:
    explicit Napper(Journal* journal) : journal_(journal) {}
    bool sleepy = true;
    void Update() override {
        journal_->push_back("n.Update");
        // Pauses from inside the running phase: this call still finishes, and the rest begins with
        // the next frame.
        if (sleepy) PauseUpdates(kUpdatePhase);
    }
    void LateUpdate() override { journal_->push_back("n.LateUpdate"); }

  private:
    Journal* journal_;
};

TEST(Lifecycle, APausedPhaseIsNotCalledUntilResumedAndThenKeepsItsPlace) {
    Journal journal;  // outlives the world, whose teardown still reports
    test::TestWorld world;
    world.CreateObject("a").AddComponent<Recorder>(&journal, "a");
    auto& napper = world.CreateObject("n").AddComponent<Napper>(&journal);
    world.CreateObject("b").AddComponent<Recorder>(&journal, "b");
    // The first Update runs here and puts itself to sleep, so the two ticks counted below should
    // hold none.
    world.Tick(0.02f);
    journal.clear();
    world.Tick(0.02f);
    world.Tick(0.02f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "n.Update"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "n.LateUpdate"), 2)
        << "only the paused phase rests";
    journal.clear();
    // Cleared before the resume; otherwise the next Update would pause itself again.
    napper.sleepy = false;
    napper.ResumeUpdates();
    world.Tick(0.02f);
    // After the pause n still runs between a and b in Update, just as it was created.
    EXPECT_EQ(journal, (Journal{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "n.Update",
                                "b.Update", "a.LateUpdate", "n.LateUpdate", "b.LateUpdate"}));
    // A pause across a disable and an enable still ends with the resume.
    napper.sleepy = true;
    // One more Update runs and pauses the phase before the component is disabled and enabled.
    world.Tick(0.02f);
    napper.SetEnabled(false);
    napper.SetEnabled(true);
    journal.clear();
    world.Tick(0.02f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "n.Update"), 0);
}

TEST(Lifecycle, InactiveObjectWakesWhenActivatedAndDisablesWhenDeactivated) {
    Journal journal;  // outlives the world, whose teardown still reports
    test::TestWorld world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent.transform());
    // The child is active itself, but an inactive parent makes it inactive in the hierarchy, so
    // even Awake is held back when the component is added.
    parent.SetActive(false);
    child.AddComponent<Recorder>(&journal, "c");
    world.Step();
    EXPECT_TRUE(journal.empty());

    // The held-back Awake comes now, followed by OnEnable, within the call and without a frame.
    parent.SetActive(true);
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable"}));
    journal.clear();
    parent.SetActive(false);
    EXPECT_EQ(journal, (Journal{"c.OnDisable"}));
    journal.clear();
    world.Step();
    EXPECT_TRUE(journal.empty()) << "an inactive object gets no Start and no Update";
}

TEST(Lifecycle, DisabledComponentStartsOnlyOnceEnabled) {
    Journal journal;  // outlives the world, whose teardown still reports
    test::TestWorld world;
    auto& recorder = world.CreateObject("a").AddComponent<Recorder>(&journal, "a");
    recorder.SetEnabled(false);
    world.Step();
    // The component was enabled when added, so OnEnable and OnDisable both appear, yet it was off
    // again before the first frame and got no Start.
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    journal.clear();
    recorder.SetEnabled(true);
    world.Step();
    // Awake is not repeated; only the overdue Start is made up for, before the fixed step.
    EXPECT_EQ(journal,
              (Journal{"a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Destroys its victim and then its own object from Update. Destruction is deferred, so the object
// and this component remain valid until Update has returned and the frame ends. The victim is held
// as a Ref, which reads null once it is gone.
class Destroyer : public Component {
  public:
    Ref<GameObject> victim;
    int updates = 0;
    void Update() override {
        ++updates;
        if (GameObject* other = victim.Get()) world().Destroy(*other);
        world().Destroy(gameObject());
    }
};

TEST(Lifecycle, ObjectDestroysItselfAndAnotherFromUpdate) {
    Journal journal;  // outlives the world, whose teardown still reports
    test::TestWorld world;
    GameObject& victim = world.CreateObject("victim");
    victim.AddComponent<Recorder>(&journal, "v");
    world.CreateObject("child", &victim.transform()).AddComponent<Recorder>(&journal, "vc");
    GameObject& killer = world.CreateObject("killer");
    auto& destroyer = killer.AddComponent<Destroyer>();
    destroyer.victim = victim;
    // After the step the plain references dangle, so the checks go through these handles.
    Ref<GameObject> killerRef = killer;
    Ref<Destroyer> destroyerRef = destroyer;
    Ref<GameObject> victimRef = victim;
    world.Step();

    EXPECT_FALSE(killerRef);
    EXPECT_FALSE(destroyerRef);
    EXPECT_FALSE(victimRef);
    EXPECT_EQ(world.objectCount(), 0u);
    // The victim ran its frame up to the end, then was torn down children included.
    const Journal tail(journal.end() - 4, journal.end());
    EXPECT_EQ(tail, (Journal{"v.OnDisable", "vc.OnDisable", "v.OnDestroy", "vc.OnDestroy"}));
    world.Step();  // nothing dangles
}

TEST(Lifecycle, RefReadsNoneOnlyAfterTheEndOfTheFrameAndSlotsAreNotConfused) {
    test::TestWorld world;
    GameObject& first = world.CreateObject("first");
    Ref<GameObject> ref = first;
    world.Destroy(first);
    EXPECT_TRUE(ref) << "destruction is deferred to the end of the frame";
    EXPECT_TRUE(ref->isBeingDestroyed());
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    GameObject& second = world.CreateObject("second");  // reuses the slot
    // Same index, different object: the index alone cannot tell them apart, so the handle has to
    // compare more than that.
    EXPECT_EQ(second.id().index, ref.id().index);
    EXPECT_FALSE(ref) << "a new object in the same slot is not the old one";
}

TEST(Lifecycle, RemovedComponentReadsNoneWhileItsObjectLives) {
    Journal journal;  // outlives the world, whose teardown still reports
    test::TestWorld world;
    GameObject& object = world.CreateObject("o");
    auto& recorder = object.AddComponent<Recorder>(&journal, "r");
    Ref<Recorder> ref = recorder;
    world.Destroy(recorder);
    world.Step();
    // The object itself is not destroyed, so it can still be asked and must no longer list the
    // component.
    EXPECT_FALSE(ref);
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(journal.back(), "r.OnDestroy");
}

TEST(Lifecycle, DelayedDestroyHappensAfterTheDelay) {
    test::TestWorld world;
    Ref<GameObject> ref = world.CreateObject("o");
    world.Destroy(*ref, 1.0f);
    // Stops one 0.02 s step short of the 1 s delay; the step after it reaches the full second and
    // the object is gone by its end.
    world.Advance(0.98);
    EXPECT_TRUE(ref);
    world.Advance(0.02);
    EXPECT_FALSE(ref);
}

// Shares no base with Component, so a lookup by this type can succeed only through a class that
// derives from both.
struct IDamageable {
    virtual ~IDamageable() = default;
    virtual int Hits() const = 0;
};
class Target : public Component, public IDamageable {
  public:
    int Hits() const override { return 3; }
};

TEST(Lifecycle, ComponentsAreFoundByInterfaceOnObjectChildrenAndParents) {
    test::TestWorld world;
    GameObject& root = world.CreateObject("root");
    GameObject& child = world.CreateObject("child", &root.transform());
    child.AddComponent<Target>();
    ASSERT_NE(root.GetComponentInChildren<IDamageable>(), nullptr);
    // Calling through the result shows that the pointer leads to the IDamageable part of Target
    // and not merely to the start of the component.
    EXPECT_EQ(root.GetComponentInChildren<IDamageable>()->Hits(), 3);
    // GetComponent stays on the object itself; the Target sits one level below.
    EXPECT_EQ(root.GetComponent<IDamageable>(), nullptr);
    GameObject& grandchild = world.CreateObject("grandchild", &child.transform());
    EXPECT_NE(grandchild.GetComponentInParent<Target>(), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<IDamageable>().size(), 1u);
    // By default the search through children skips inactive objects; passing true brings them back
    // in.
    child.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<IDamageable>(), nullptr);
    EXPECT_NE(root.GetComponentInChildren<IDamageable>(true), nullptr);
}

TEST(Lifecycle, LookupsSeeComponentsThatComeAndGo) {
    test::TestWorld world;
    GameObject& object = world.CreateObject("o");
    // Asked before a Target exists, so a remembered miss would show up in the checks after
    // AddComponent.
    EXPECT_EQ(object.GetComponent<Target>(), nullptr);
    EXPECT_EQ(object.GetComponent<IDamageable>(), nullptr);
    Target& first = object.AddComponent<Target>();
    EXPECT_EQ(object.GetComponent<Target>(), &first);
    EXPECT_EQ(object.GetComponent<IDamageable>(), &first);
    Target& second = object.AddComponent<Target>();
    Ref<Target> firstRef = first, secondRef = second;
    world.Destroy(first);
    // With two of the same type the earlier one is returned, even while its destruction is
    // pending. After the step the second takes its place.
    EXPECT_EQ(object.GetComponent<Target>(), &first) << "removed at the end of the frame";
    world.Step();
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(secondRef.Get(), &second) << "a handle outlives the removal of another";
    EXPECT_EQ(object.GetComponent<Target>(), &second);
    EXPECT_EQ(object.GetComponent<IDamageable>(), &second);
    // A lookup up the hierarchy follows a new parent.
    GameObject& child = world.CreateObject("child");
    // Again a miss comes first, so the answer after SetParent has to be found anew.
    EXPECT_EQ(child.GetComponentInParent<Target>(), nullptr);
    child.transform().SetParent(&object.transform());
    EXPECT_EQ(child.GetComponentInParent<IDamageable>(), &second);
}

TEST(Lifecycle, HandlesSeeWhatATreeBeingDestroyedHasDestroyedSoFar) {
    // Whoever is destroyed later in a tree sees those gone before it as gone, and those after
    // it as still there.
    struct Seen {
        // The starting values are the opposite of what is expected, so both checks fail if
        // OnDestroy never runs. The struct lives outside the Watcher because it is read after the
        // Watcher is gone.
        bool before = true, after = false;
    };
    struct Watcher : Component {
        Ref<Target> before, after;
        Seen* seen = nullptr;
        void OnDestroy() override {
            seen->before = before.Get() != nullptr;
            seen->after = after.Get() != nullptr;
        }
    };
    test::TestWorld world;
    GameObject& root = world.CreateObject("root");
    Target& first = root.AddComponent<Target>();
    GameObject& child = world.CreateObject("child", &root.transform());
    Watcher& watcher = child.AddComponent<Watcher>();
    Target& last = child.AddComponent<Target>();
    Seen seen;
    // The order of destruction is first, watcher, last: the parent's components go before the
    // child's, and those on one object go in the order they were added.
    watcher.before = first;
    watcher.after = last;
    watcher.seen = &seen;
    world.Destroy(root);
    world.Step();
    EXPECT_FALSE(seen.before) << "a component of the parent, destroyed first";
    EXPECT_TRUE(seen.after) << "a component after the watcher, not yet destroyed";
}

TEST(FixedStep, StepsPerFrameFollowTheFrameTime) {
    struct Case {
        float frameTime;
        std::vector<int> stepsPerFrame;
    };
    // Leftover time carries over to the next frame. At 0.05 s the first frame makes 2 steps and
    // keeps 0.01 s; the second then has 0.06 s and makes 3 with nothing left. At 0.005 s it takes
    // four frames to fill one step. Sums that land on a multiple of 0.02 must count as full in
    // spite of float rounding.
    const Case cases[] = {
        {0.005f, {0, 0, 0, 1, 0, 0, 0, 1}},
        {0.02f, {1, 1, 1, 1, 1, 1, 1, 1}},
        {0.05f, {2, 3, 2, 3, 2, 3, 2, 3}},
    };
    struct Counter : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    for (const auto& c : cases) {
        // A new world for each case, so no leftover time reaches the next one.
        test::TestWorld world;
        auto& counter = world.CreateObject().AddComponent<Counter>();
        std::vector<int> observed;
        for (std::size_t frame = 0; frame < c.stepsPerFrame.size(); ++frame) {
            const int before = counter.steps;
            world.Tick(c.frameTime);
            observed.push_back(counter.steps - before);
        }
        EXPECT_EQ(observed, c.stepsPerFrame) << "frame time " << c.frameTime;
    }
}

TEST(FixedStep, TimeInsideAFixedStepIsTheFixedTime) {
    struct Probe : Component {
        std::vector<std::pair<double, float>> seen;
        // Samples the clock from inside the step, where it must show fixed time instead of the
        // frame's own.
        void FixedUpdate() override { seen.emplace_back(time().time(), time().deltaTime()); }
    };
    test::TestWorld world;
    auto& probe = world.CreateObject().AddComponent<Probe>();
    // 0.05 s holds two steps, at 0.02 and 0.04. Afterwards deltaTime is the frame's 0.05 again,
    // and frameCount is 1 because fixed steps are not frames.
    world.Tick(0.05f);
    ASSERT_EQ(probe.seen.size(), 2u);
    EXPECT_NEAR(probe.seen[0].first, 0.02, 1e-9);
    EXPECT_NEAR(probe.seen[1].first, 0.04, 1e-9);
    EXPECT_FLOAT_EQ(probe.seen[1].second, 0.02f);
    EXPECT_FLOAT_EQ(world.time().deltaTime(), 0.05f);
    EXPECT_EQ(world.time().frameCount(), 1u);
}

}  // namespace
}  // namespace survival
