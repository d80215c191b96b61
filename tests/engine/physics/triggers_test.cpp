// Trigger enter, stay and exit over physics steps.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/physics_scene.h"

namespace survival {
namespace {

using test::PhysicsScene;

/// Writes every trigger callback as "Enter Other", "Stay Other", "Exit Other".
class TriggerLog : public Component {
  public:
    std::vector<std::string> calls;
    void OnTriggerEnter(Collider& other) override {
        calls.push_back("Enter " + other.gameObject().name());
    }
    void OnTriggerStay(Collider& other) override {
        calls.push_back("Stay " + other.gameObject().name());
    }
    void OnTriggerExit(Collider& other) override {
        calls.push_back("Exit " + other.gameObject().name());
    }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

TEST(PhysicsTriggers, EnterStayExitSequenceOverSteps) {
    PhysicsScene scene;
    BoxCollider& volume = scene.TriggerBox({0, 0, 0}, {2, 2, 2}, "Water");
    auto& volumeLog = volume.gameObject().AddComponent<TriggerLog>();
    BoxCollider& mover = scene.Box({10, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Player");
    auto& moverLog = mover.gameObject().AddComponent<TriggerLog>();
    scene.Box({0, -1.5f, 0}, {20, 1, 20}, {0, 0, 0},
              "Ground");  // flush below: touching is not overlapping

    struct Step {
        Vec3 moverAt;
        Calls volume, mover;
    };
    const std::vector<Step> steps = {
        {{10, 0, 0}, {}, {}},
        {{0.5f, 0, 0}, {"Enter Player"}, {"Enter Water"}},
        {{0.8f, 0, 0}, {"Stay Player"}, {"Stay Water"}},
        {{0, 0, 0}, {"Stay Player"}, {"Stay Water"}},
        {{10, 0, 0}, {"Exit Player"}, {"Exit Water"}},
        {{10, 0, 0}, {}, {}},
        {{-1, 0.5f, 0}, {"Enter Player"}, {"Enter Water"}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        mover.transform().SetPosition(steps[i].moverAt);
        scene.world.Step();
        EXPECT_EQ(volumeLog.Take(), steps[i].volume) << "step " << i;
        EXPECT_EQ(moverLog.Take(), steps[i].mover) << "step " << i;
    }
    // Disabling a collider inside ends its overlap.
    mover.SetEnabled(false);
    scene.world.Step();
    EXPECT_EQ(volumeLog.Take(), Calls{"Exit Player"});
    EXPECT_EQ(moverLog.Take(), Calls{"Exit Water"});
    scene.world.Step();
    EXPECT_EQ(volumeLog.Take(), Calls{});
    // A disabled listener hears nothing; the trigger's own side still does.
    mover.SetEnabled(true);
    moverLog.SetEnabled(false);
    scene.world.Step();
    EXPECT_EQ(volumeLog.Take(), Calls{"Enter Player"});
    EXPECT_EQ(moverLog.Take(), Calls{});
}

TEST(PhysicsTriggers, ListenerMayDestroyWhatItTouches) {
    PhysicsScene scene;
    BoxCollider& volume = scene.TriggerBox({0, 0, 0}, {2, 2, 2}, "Pickup");
    class DestroyOnEnter : public Component {
      public:
        void OnTriggerEnter(Collider& other) override { world().Destroy(other.gameObject()); }
    };
    volume.gameObject().AddComponent<DestroyOnEnter>();
    scene.Box({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "A");
    scene.Box({0.2f, 0, 0}, {1, 1, 1}, {0, 0, 0}, "B");
    scene.world.Step(3);
    EXPECT_EQ(scene.world.FindByName("A"), nullptr);
    EXPECT_EQ(scene.world.FindByName("B"), nullptr);
    EXPECT_FALSE(scene.physics.Raycast({0, 5, 0}, {0, -1, 0}, 10, LayerMask::Everything(),
                                       QueryTriggerInteraction::Ignore));
}

/// Counts enters through an override the physics cannot see from outside.
class HiddenEnterCount : public Component {
  public:
    int enters = 0;

  protected:
    void OnTriggerEnter(Collider&) override { ++enters; }
};

/// Takes enters only.
class EnterCount : public Component {
  public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

/// A kinematic body on `collider`'s object, as characters and monsters have.
void MakeMoving(Collider& collider) {
    collider.gameObject().AddComponent<Rigidbody>().SetKinematic(true);
}

TEST(PhysicsTriggers, ReceiversAreFoundWhereverTheyCome) {
    PhysicsScene scene;
    BoxCollider& volume = scene.TriggerBox({0, 0, 0}, {2, 2, 2}, "Water");
    auto& hidden = volume.gameObject().AddComponent<HiddenEnterCount>();
    auto& enters = volume.gameObject().AddComponent<EnterCount>();
    // A collider on a child of a body: its receivers are the child's and the body's object's.
    GameObject& body = scene.world.CreateObject("Player");
    body.AddComponent<Rigidbody>().SetKinematic(true);
    BoxCollider& limb = scene.Box({0.5f, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Limb");
    limb.transform().SetParent(&body.transform(), true);
    scene.world.Step();
    EXPECT_EQ(hidden.enters, 1);
    EXPECT_EQ(enters.enters, 1);

    // Listeners that come while the two already overlap hear an enter first, and one that
    // goes hears nothing more.
    scene.world.Destroy(hidden);
    scene.world.Destroy(enters);
    scene.world.Step(2);
    auto& late = body.AddComponent<TriggerLog>();
    scene.world.Step();
    EXPECT_EQ(late.Take(), Calls{"Enter Water"});
    scene.world.Step();
    EXPECT_EQ(late.Take(), Calls{"Stay Water"});
    // One that joins a pair already under way hears it go on.
    auto& other = volume.gameObject().AddComponent<TriggerLog>();
    scene.world.Step();
    EXPECT_EQ(other.Take(), Calls{"Stay Limb"});
    EXPECT_EQ(late.Take(), Calls{"Stay Water"});
    scene.world.Destroy(late);
    scene.world.Step();
    EXPECT_EQ(other.Take(), Calls{"Stay Limb"});
}

TEST(PhysicsTriggers, ATriggerForMovingThingsLeavesOutTheStaticWorldAndOtherTriggers) {
    PhysicsScene scene;
    SphereCollider& area = scene.Sphere({0, 0, 0}, 3, "Area");
    area.isTrigger = true;
    area.triggersWithStatic = false;
    area.triggersWithTriggers = false;
    area.Refresh();
    MakeMoving(area);
    auto& areaLog = area.gameObject().AddComponent<TriggerLog>();
    // The same volume with the defaults, for comparison.
    BoxCollider& probe = scene.TriggerBox({0, 0, 0}, {4, 4, 4}, "Probe");
    auto& probeLog = probe.gameObject().AddComponent<TriggerLog>();
    scene.Box({0, -1, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
    MakeMoving(scene.Box({1, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Player"));
    auto& water = scene.TriggerBox({-1, 0, 0}, {1, 1, 1}, "Water");
    auto& waterLog = water.gameObject().AddComponent<TriggerLog>();
    BoxCollider& zone = scene.TriggerBox({0, 1, 0}, {1, 1, 1}, "Zone");
    MakeMoving(zone);
    scene.world.Step();
    EXPECT_EQ(areaLog.Take(), Calls{"Enter Player"});
    Calls heard = probeLog.Take();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (Calls{"Enter Ground", "Enter Player", "Enter Water", "Enter Zone"}));
    EXPECT_EQ(waterLog.Take(), Calls{"Enter Probe"}) << "the area never pairs with it";
}

TEST(PhysicsTriggers, ATriggerForMovingThingsMeetsWhatMovesNearItHoweverLong) {
    PhysicsScene scene;
    SphereCollider& area = scene.Sphere({0, 0, 0}, 3, "Area");
    area.isTrigger = true;
    area.triggersWithStatic = false;
    area.Refresh();
    MakeMoving(area);
    auto& areaLog = area.gameObject().AddComponent<TriggerLog>();
    // A beam that starts far to one side and ends inside the area.
    BoxCollider& beam = scene.Box({-19, 0, 0}, {40, 1, 1}, {0, 0, 0}, "Beam");
    MakeMoving(beam);
    MakeMoving(scene.Box({10, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Far"));
    MakeMoving(scene.TriggerBox({0, 2, 0}, {1, 1, 1}, "Zone"));
    scene.world.Step();
    Calls heard = areaLog.Take();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (Calls{"Enter Beam", "Enter Zone"}));

    beam.transform().SetPosition({-19, 0, 10});
    scene.world.Step();
    EXPECT_EQ(areaLog.Take(), (Calls{"Stay Zone", "Exit Beam"}));
}

}  // namespace
}  // namespace survival
