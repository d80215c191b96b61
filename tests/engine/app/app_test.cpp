/*
 * Exercises the services around a running game: stored preferences, the glibc tunables string, the
 * data folder and scene switching. Preferences and data folders are tried on real files inside a
 * temporary folder, and XDG_DATA_HOME is pointed there for the default one. The scene test builds
 * its content in memory and follows a switch through the world's objects and the load event.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/app/data_folder.h"
#include "engine/app/huge_pages.h"
#include "engine/app/preferences.h"
#include "engine/app/scene_manager.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

TEST(Preferences, ValuesSurviveASaveAndAMalformedFileStartsEmpty) {
    test::TempDir dir;
    const auto file = dir.path() / "preferences.json";
    {
        // The block ends this object before the file is opened again, so the values read later can
        // only come from disk.
        app::Preferences preferences(file);
        EXPECT_EQ(preferences.GetString("LastServer", "none"), "none");
        preferences.SetString("LastServer", "Local");
        preferences.SetInt("Quality", 3);
        preferences.SetFloat("Volume", 0.5f);
        ASSERT_TRUE(preferences.Save());
    }
    app::Preferences again(file);
    EXPECT_EQ(again.GetString("LastServer"), "Local");
    EXPECT_EQ(again.GetInt("Quality"), 3);
    EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(again.GetInt("LastServer", -1), -1)
        << "a value of another type reads as the fallback";
    again.DeleteKey("Quality");
    EXPECT_FALSE(again.HasKey("Quality"));

    // Replaces the saved file with text that does not parse; construction has to get past it and
    // come up without the old keys.
    std::ofstream(file, std::ios::trunc) << "{ not json";
    app::Preferences broken(file);
    EXPECT_FALSE(broken.HasKey("LastServer"));
}

// A result of nullopt means the string already has an entry for glibc.malloc.hugetlb, whatever its
// value, and is left alone. Otherwise the entry goes behind what is there, after a colon. The name
// has to match as a whole: hugetlb_extra=3 does not count as a decision.
TEST(HugePages, AddedToTheTunablesUnlessTheyAlreadyDecide) {
    const struct {
        const char* current;
        std::optional<std::string> wanted;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb_extra=3", "glibc.malloc.hugetlb_extra=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::TunablesWithHugePages(c.current), c.wanted)
            << (c.current ? c.current : "(unset)");
}

TEST(DataFolder, DefaultFollowsXdgDataHomeAndIsCreated) {
    test::TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied, because the setenv below may invalidate the text that getenv points to.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(app::DefaultDataFolder(), dir.path() / "survival");
    std::string error;
    const auto folder = app::PrepareDataFolder("", error);
    ASSERT_TRUE(folder.has_value()) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "survival"));
    // Neither a nor b exists yet, so a missing parent must not make this fail.
    const auto chosen = app::PrepareDataFolder((dir.path() / "a" / "b").string(), error);
    EXPECT_TRUE(chosen.has_value());
    // A regular file where the folder should be cannot be used: no path comes back and error holds
    // the reason.
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_FALSE(app::PrepareDataFolder((dir.path() / "file").string(), error).has_value());
    EXPECT_FALSE(error.empty());
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(SceneManager, LoadsByNameAndBuildIndexAndKeepsObjectsMarkedToStay) {
    auto content = std::make_shared<Content>();
    // Builds a scene with a single named object, so that looking up the object tells whether the
    // scene is in the world.
    auto scene = [](const char* name, const char* object) {
        SceneDescription description;
        description.name = name;
        TemplateNode node;
        node.name = object;
        description.objects.push_back(node);
        return description;
    };
    // The order of adding gives the build index: Lobby is 0, World is 1.
    content->AddScene(scene("Lobby", "Menu"));
    content->AddScene(scene("World", "Ground"));
    test::TestWorld world(content);
    auto& scenes = world.AddSystem<app::SceneManager>(world);
    std::vector<std::string> loaded;
    scenes.onSceneLoaded.AddListener([&](const SceneDescription& s) { loaded.push_back(s.name); });

    ASSERT_TRUE(scenes.LoadScene(0));
    EXPECT_NE(world.FindByName("Menu"), nullptr);
    // Made while Lobby is active, so without the mark below it could go the way of Menu.
    GameObject& keeper = world.CreateObject("Keeper");
    scenes.DontDestroyOnLoad(keeper);
    ASSERT_TRUE(scenes.LoadScene("World"));
    // Destroyed objects leave at the end of a frame, so Menu is looked for after a step.
    world.Step();
    EXPECT_EQ(world.FindByName("Menu"), nullptr);
    EXPECT_NE(world.FindByName("Ground"), nullptr);
    EXPECT_NE(world.FindByName("Keeper"), nullptr);
    EXPECT_EQ(scenes.activeScene(), "World");
    EXPECT_EQ(loaded, (std::vector<std::string>{"Lobby", "World"}));
    // An unknown name, and index 7 with two scenes present: both loads return false and World
    // stays active.
    EXPECT_FALSE(scenes.LoadScene("Nowhere"));
    EXPECT_FALSE(scenes.LoadScene(7));
    EXPECT_EQ(scenes.activeScene(), "World");
}

}  // namespace
}  // namespace survival
