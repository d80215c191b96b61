/*
 * Follows content from JSON to live objects: templates and scenes are parsed against a registry of
 * component types, then instantiated into a world. Component settings are read through Fields and
 * must be in place before Awake, which is why the test components record what they see there. Bad
 * input has to surface as a ContentError that names the file and, within a template, the field.
 * The last test wires events by name to operations of components on the same object.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/configured_event.h"
#include "engine/core/content.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// A component with settings of different kinds. speedAtAwake copies speed during Awake, so a test
// can tell whether the setting arrived in time; it is not in Fields, so content cannot set it, and
// -1 means Awake never ran.
struct Mover : Component {
    float speed = 5;
    Vec3 direction{0, 0, 1};
    std::vector<int> lanes;
    float speedAtAwake = -1;
    // Visits the settings under the names used as JSON keys. A key that is not listed here is
    // refused as an unknown field.
    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("direction", direction);
        v("lanes", lanes);
    }
    void Awake() override { speedAtAwake = speed; }
};

struct Marker : Component {};

ComponentRegistry TestRegistry() {
    ComponentRegistry registry;
    registry.Register<Mover>("Mover");
    registry.Register<Marker>("Marker");
    return registry;
}

TEST(Templates, BadTemplatesNameTheFileAndTheField) {
    const ComponentRegistry registry = TestRegistry();
    const LayerTable layers;
    struct Case {
        const char* json;
        const char* field;
    };
    // The path leads to the exact spot: index 1 is the second component, and its type stands in
    // brackets once it is known. An unregistered type has no such name, so the first path ends in
    // the type key itself. A misspelt key, a value of the wrong kind and an unknown layer name are
    // refused too.
    const Case cases[] = {
        {R"({"components": [{"type": "Flying"}]})", "components[0].type"},
        {R"({"components": [{"type": "Marker"}, {"type": "Mover", "sped": 3}]})",
         "components[1] (Mover).sped"},
        {R"({"components": [{"type": "Mover", "speed": "fast"}]})", "components[0] (Mover).speed"},
        {R"({"children": [{"colour": "red"}]})", "children[0].colour"},
        {R"({"layer": "Nowhere"})", "layer"},
    };
    for (const auto& c : cases) {
        try {
            // The path is only a label for errors, since the JSON is already parsed and no such
            // file has to exist. Reaching the line after this call means that the bad template was
            // accepted.
            ObjectTemplate::Parse(Json::parse(c.json), "content/templates/Runner.json", registry,
                                  layers);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "content/templates/Runner.json") << c.json;
            EXPECT_EQ(e.field(), c.field) << c.json;
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos);
        }
    }
}

TEST(Templates, InstancesHaveEverySettingBeforeAwake) {
    const ComponentRegistry registry = TestRegistry();
    const auto runner = ObjectTemplate::Parse(Json::parse(R"({
        "name": "Runner", "tag": "Monster", "layer": 4,
        "components": [{"type": "Mover", "speed": 7.5, "lanes": [1, 2]}],
        "children": [{"name": "Head", "position": [0, 1.8, 0], "components": [{"type": "Marker"}]}]
    })"),
                                              "Runner.json", registry, LayerTable());
    test::TestWorld world;
    // Head lies on the y axis of its parent, so the 90 degree turn around y leaves it there; its
    // world position is (3, 0, 0) plus (0, 1.8, 0).
    GameObject& object = Instantiate(world, runner, nullptr, {3, 0, 0}, math::Euler(0, 90, 0));
    auto* mover = object.GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    // 7.5 instead of the default 5 shows that the settings were applied before Awake.
    EXPECT_FLOAT_EQ(mover->speedAtAwake, 7.5f);
    EXPECT_EQ(mover->lanes, (std::vector<int>{1, 2}));
    EXPECT_EQ(object.tag(), "Monster");
    EXPECT_EQ(object.layer(), 4);
    Transform* head = object.transform().Find("Head");
    ASSERT_NE(head, nullptr);
    EXPECT_NEAR(head->position().y, 1.8f, 1e-6f);
    EXPECT_NEAR(head->position().x, 3.0f, 1e-6f);
    EXPECT_NE(head->gameObject().GetComponent<Marker>(), nullptr);
}

TEST(Content, LoadsTemplatesScenesAndLayersAndResolvesReferences) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "templates");
    std::filesystem::create_directories(dir.path() / "scenes");
    auto write = [&](const std::filesystem::path& file, const char* text) {
        std::ofstream(dir.path() / file) << text;
    };
    write("layers.json", R"({"8": "Player"})");
    write("templates/Runner.json", R"({"layer": "Player", "components": [{"type": "Mover"}]})");
    // The position in this list is the build index: Arena is 0, Lobby is 1.
    write("scenes/build.json", R"({"scenes": ["Arena", "Lobby"]})");
    write("scenes/Lobby.json", R"({"objects": []})");
    write(
        "scenes/Arena.json",
        R"({"objects": [{"name": "Ground"}, {"template": "Runner", "name": "Bob", "position": [1, 0, 0]}]})");
    const auto content = Content::Load(dir.path(), TestRegistry());
    EXPECT_EQ(content->layers().NameToLayer("Player"), 8);
    EXPECT_EQ(content->BuildIndexOf("Lobby"), 1);
    ASSERT_NE(content->SceneAt(0), nullptr);
    EXPECT_EQ(content->SceneAt(0)->name, "Arena");

    test::TestWorld world(content);
    // The templates are handed over because a scene node may refer to one by name, as Bob does
    // with Runner.
    for (const auto& node : content->SceneAt(0)->objects)
        Instantiate(world, node, &content->templates());
    GameObject* bob = world.FindByName("Bob");
    ASSERT_NE(bob, nullptr);
    // Layer 8 comes from the template, by way of the name Player in layers.json; the name Bob and
    // the position come from the scene.
    EXPECT_EQ(bob->layer(), 8);
    EXPECT_NE(bob->GetComponent<Mover>(), nullptr);
    EXPECT_FLOAT_EQ(bob->transform().position().x, 1.0f);

    // This scene is not in build.json, yet loading fails on it, so references are checked in
    // unlisted scenes as well. The error names the scene that holds the reference.
    write("scenes/Broken.json", R"({"objects": [{"template": "Nobody"}]})");
    try {
        Content::Load(dir.path(), TestRegistry());
        ADD_FAILURE() << "a reference to a missing template loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(e.file().find("Broken.json"), std::string::npos);
    }
}

TEST(Content, ASceneChangesTheSettingsOfItsTemplatesComponents) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "templates");
    std::filesystem::create_directories(dir.path() / "scenes");
    auto write = [&](const std::filesystem::path& file, const char* text) {
        std::ofstream(dir.path() / file) << text;
    };
    write("templates/Runner.json",
          R"({"components": [{"type": "Mover", "speed": 7, "lanes": [4]}]})");
    // Fast names a Mover that its template already has, so the settings merge into that one; the
    // Marker is new and is added. Plain changes nothing but the name.
    write("scenes/Arena.json", R"({"objects": [
        {"template": "Runner", "name": "Fast",
         "components": [{"type": "Mover", "speed": 9}, {"type": "Marker"}]},
        {"template": "Runner", "name": "Plain"}]})");
    const auto content = Content::Load(dir.path(), TestRegistry());
    test::TestWorld world(content);
    for (const auto& node : content->FindScene("Arena")->objects)
        Instantiate(world, node, &content->templates());

    GameObject* fast = world.FindByName("Fast");
    ASSERT_NE(fast, nullptr);
    // Exactly one Mover: the scene's entry must not create a second beside the template's.
    ASSERT_EQ(fast->GetComponents<Mover>().size(), 1u);
    const Mover* mover = fast->GetComponent<Mover>();
    EXPECT_FLOAT_EQ(mover->speedAtAwake, 9.0f);
    EXPECT_EQ(mover->lanes, std::vector<int>{4});  // what the scene leaves out stays
    EXPECT_NE(fast->GetComponent<Marker>(), nullptr);
    // Still the template's 7, so the change made for Fast did not leak into the shared template.
    EXPECT_FLOAT_EQ(world.FindByName("Plain")->GetComponent<Mover>()->speed, 7.0f);
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

struct Bell : Component {
    int rings = 0;
    void Ring() { ++rings; }
};
struct Alarm : Component {
    // Holds targets written as "Component.Operation". They are mere names until Bind looks them up
    // on the owner's object.
    ConfiguredEvent onRing;
    template <class V>
    void Fields(V& v) {
        v("onRing", onRing);
    }
    // Bell stands after Alarm in the template and is still found, so the object's components must
    // exist before the first Awake runs.
    void Awake() override { onRing.Bind(*this); }
};

TEST(ConfiguredEvents, ContentWiresEventsToNamedOperationsOnTheSameObject) {
    ComponentRegistry registry;
    // Only operations registered by name can be targets, which is why Bell.Hum is unknown although
    // Bell itself is registered.
    registry.Register<Bell>("Bell").Operation<&Bell::Ring>("Ring");
    registry.Register<Alarm>("Alarm");
    auto content = std::make_shared<Content>(registry);
    content->templates().Add(ObjectTemplate::Parse(Json::parse(R"({"name": "Tower", "components": [
        {"type": "Alarm", "onRing": ["Bell.Ring", "Bell.Ring", "Bell.Hum", "Gong.Ring"]}, {"type": "Bell"}]})"),
                                                   "Tower.json", content->components(),
                                                   content->layers()));
    test::TestWorld world(content);
    // Set up before Instantiate, because unknown targets are reported while Alarm binds its event
    // in Awake.
    test::LogCapture log;
    GameObject& tower =
        Instantiate(world, *content->templates().Find("Tower"), nullptr, {}, quat::identity);
    EXPECT_TRUE(log.Contains("unknown event target Bell.Hum"));
    EXPECT_TRUE(log.Contains("unknown event target Gong.Ring"));
    tower.GetComponent<Alarm>()->onRing.Invoke();
    // Bell.Ring is listed twice and so runs twice for one Invoke; the two unknown targets are
    // skipped without stopping the others.
    EXPECT_EQ(tower.GetComponent<Bell>()->rings, 2);
    world.Destroy(*tower.GetComponent<Bell>());
    world.Step();
    tower.GetComponent<Alarm>()->onRing.Invoke();  // the listener went with its component
}

}  // namespace
}  // namespace survival
