// Trigger enter, stay and exit over physics steps.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace survival
