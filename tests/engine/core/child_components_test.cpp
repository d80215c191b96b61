/*
 * Checks that a ChildComponents list stays in step with the object tree. One list is kept through
 * the whole test while parts and objects are added, switched off, moved, reordered and destroyed.
 * After each change its output is compared with a new GetComponentsInChildren walk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/child_components.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

class Part : public Component {};

// What the kept list hands out must be what a fresh walk of the tree finds, after every kind
// of change to the tree.
TEST(ChildComponents, GivesWhatAFreshWalkFindsAfterEachChangeToTheTree) {
    test::TestWorld world;
    GameObject& root = world.CreateObject("root");
    GameObject& arm = world.CreateObject("arm", &root.transform());
    arm.AddComponent<Part>();
    GameObject& elsewhere = world.CreateObject("elsewhere");
    elsewhere.AddComponent<Part>();
    ChildComponents<Part> kept;

    // Asks the same list for active parts and then for inactive ones too, so one answer must not
    // spoil the other. Comparing vectors checks the order as well as the members.
    auto expectFresh = [&](const char* after) {
        for (const bool includeInactive : {false, true}) {
            std::vector<Part*> got;
            kept.ForEach(root, includeInactive, [&](Part& p) { got.push_back(&p); });
            EXPECT_EQ(got, root.GetComponentsInChildren<Part>(includeInactive))
                << after << (includeInactive ? ", inactive included" : "");
        }
    };
    expectFresh("the first look");
    GameObject& hand = world.CreateObject("hand", &arm.transform());
    hand.AddComponent<Part>();
    expectFresh("a part added below");
    arm.SetActive(false);
    expectFresh("the arm turned off");
    arm.SetActive(true);
    // The moved object brings its Part along; nothing is added to a component list here, only a
    // parent changes.
    elsewhere.transform().SetParent(&hand.transform());
    expectFresh("an object moved under the hand");
    GameObject& leg = world.CreateObject("leg", &root.transform());
    leg.AddComponent<Part>();
    expectFresh("a second limb");
    // The same parts remain and only their order differs, so a list that watched just for arrivals
    // and removals would fail.
    leg.transform().SetAsFirstSibling();
    expectFresh("the limbs in another order");
    world.Destroy(*hand.GetComponent<Part>());
    world.Tick(0.02f);
    expectFresh("a part destroyed");
    world.Destroy(arm);
    // Destruction takes effect at the end of the frame. Hand and elsewhere go with the arm, which
    // leaves the part on the leg.
    world.Tick(0.02f);
    expectFresh("the arm destroyed with all below it");
}

}  // namespace
}  // namespace survival
