/*
 * Checks how item definitions are read from JSON files and turned into a registry, and that the
 * shipped items load without complaint. Most tests write small files into a temporary folder, pass
 * them through LoadFolder and then Build, and look at the result, the log or the exception.
 * Problems surface in different ways: repeated names are logged and give no registry, bad fields
 * throw, and durability on a stackable item is corrected with a warning. The catalogue test runs
 * the same two steps on the real content folder.
 */
#include <gtest/gtest.h>

#include <functional>

#include <fstream>

#include "engine/net/stable_hash.h"
#include "game/items/item.h"
#include "game/items/structure_item.h"
#include "tests/game/items/item_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

// Creates the folders on the way and replaces a file that already exists. The stream is a
// temporary, so it is closed, and the text written out, before the function returns and the loader
// reads the file.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The complete message for one name, so a test can count how often exactly that name was reported.
std::string DuplicateError(const std::string& name) {
    return "Resources folder contains multiple ScriptableItems with the name " + name +
           ". If you are using subfolders like 'Warrior/Ring' and 'Archer/Ring', then rename "
           "them to 'Warrior/(Warrior)Ring' and 'Archer/(Archer)Ring' instead.";
}

TEST(ItemDefinitions, LoadsKindsFromSubfoldersNamedByFileStem) {
    test::TempDir dir;
    // The subfolder is no part of the item's name: this one is found as Shell, not as ammo/Shell.
    WriteFile(dir.path() / "ammo" / "Shell.json", R"({"type": "AmmoItem", "maxStack": 30,
        "maxDurability": 0})");
    WriteFile(dir.path() / "guns" / "Gun.json", R"({"type": "RangedRaycastWeaponItem",
        "requiredAmmo": "Shell", "magazineSize": 8, "damage": 12})");
    // Without a type the file makes a plain ScriptableItem, which the typeid check at the end
    // confirms.
    WriteFile(dir.path() / "Stone.json", R"({"maxStack": 20, "maxDurability": 0})");

    auto registry = ItemDefinitions::Build(ItemDefinitions::LoadFolder(dir.path()));
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->size(), 3u);
    const auto* gun = registry->FindAs<RangedRaycastWeaponItem>("Gun");
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->magazineSize, 8);
    EXPECT_EQ(gun->damage, 12);
    EXPECT_EQ(gun->maxDurability, 1000);  // default
    // The JSON holds the ammo's name; after Build the weapon points at the very definition that
    // the registry returns for that name.
    EXPECT_EQ(gun->requiredAmmo, registry->Find("Shell"));
    EXPECT_EQ(registry->Find(GetStableHashCode("Stone")), registry->Find("Stone"));
    EXPECT_EQ(registry->Find("stone"), nullptr);  // names are case-sensitive
    EXPECT_EQ(typeid(*registry->Find("Stone")), typeid(ScriptableItem));
}

TEST(ItemDefinitions, RepeatedNamesAreReportedOncePerNameAndNothingResolves) {
    test::TempDir dir;
    // Three files share the name Ring, yet one message is expected for them, not one per file or
    // per pair.
    for (const char* folder : {"Warrior", "Archer", "Mage"})
        WriteFile(dir.path() / folder / "Ring.json", "{}");
    WriteFile(dir.path() / "a" / "Apple.json", R"({"maxStack": 5, "maxDurability": 0})");
    WriteFile(dir.path() / "b" / "Apple.json", R"({"maxStack": 5, "maxDurability": 0})");
    WriteFile(dir.path() / "Stone.json", R"({"maxStack": 5, "maxDurability": 0})");

    test::LogCapture log;
    // A single repeated name spoils the whole build, so Stone, which is unique, is not available
    // either.
    EXPECT_EQ(ItemDefinitions::Build(ItemDefinitions::LoadFolder(dir.path())), nullptr);
    EXPECT_EQ(log.Count(DuplicateError("Ring")), 1);
    EXPECT_EQ(log.Count(DuplicateError("Apple")), 1);
    EXPECT_EQ(log.Count("multiple ScriptableItems"), 2);

    // Through the content loader the registry stays empty: even Stone does not resolve.
    WriteFile(dir.path() / "content" / "items" / "x" / "Ring.json", "{}");
    WriteFile(dir.path() / "content" / "items" / "y" / "Ring.json", "{}");
    WriteFile(dir.path() / "content" / "items" / "Stone.json", R"({"maxDurability": 0})");
    auto content = Content::Load(dir.path() / "content", {}, {ItemDefinitionsLoader()});
    const auto& items = content->Get<ItemDefinitions>();
    EXPECT_EQ(items.Find("Stone"), nullptr);
    Item stone;
    // The hash is set by hand because there is no definition to build the item from. Asking such
    // an item for its stack size throws instead of returning a default.
    stone.hash = GetStableHashCode("Stone");
    EXPECT_THROW((void)stone.maxStack(items), MissingItemDefinition);
}

TEST(ItemDefinitions, BadFilesNameTheFileAndField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // One case per kind of mistake: an unknown type, an abstract type, a misspelled key, a value
    // of the wrong type, a reference to an item that does not exist, and a required field left
    // out.
    const std::vector<Case> cases = {
        {R"({"type": "Sword"})", "type"},
        {R"({"type": "UsableItem"})", "type"},  // abstract kinds cannot be made
        {R"({"maxStak": 3})", "maxStak"},
        {R"({"maxStack": "many"})", "maxStack"},
        {R"({"type": "RangedRaycastWeaponItem", "requiredAmmo": "Nothing"})", "requiredAmmo"},
        {R"({"type": "StructureItem"})", "structureTemplate"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the broken file is alone in it and the error can come
        // from nowhere else.
        test::TempDir dir;
        const auto file = dir.path() / "Broken.json";
        WriteFile(file, c.json);
        try {
            (void)ItemDefinitions::Build(ItemDefinitions::LoadFolder(dir.path()));
            // Reached when nothing was thrown. It records a failure without throwing, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), file.string()) << c.json;
            EXPECT_EQ(e.field(), c.field) << c.json;
        }
    }
}

TEST(ItemDefinitions, StackableItemsLoseTheirDurabilityWithAWarning) {
    test::TempDir dir;
    WriteFile(dir.path() / "Sand.json", R"({"maxStack": 10, "maxDurability": 50})");
    WriteFile(dir.path() / "Shovel.json", R"({"maxStack": 1, "maxDurability": 50})");
    test::LogCapture log;
    auto registry = ItemDefinitions::Build(ItemDefinitions::LoadFolder(dir.path()));
    ASSERT_TRUE(registry);
    // The registry is still built: the conflict is settled in favor of stacking, and the
    // durability of 50 becomes 0. Shovel has a maxStack of 1 and keeps its own.
    EXPECT_EQ(registry->Find("Sand")->maxDurability, 0);
    EXPECT_EQ(registry->Find("Shovel")->maxDurability, 50);
    EXPECT_EQ(log.Count("Sand maxDurability was reset to 0 because it's not stackable. Set "
                        "maxStack to 1 if you want to use durability."),
              1);
    // Counts the shorter text as well, so a warning about Shovel would raise it to 2.
    EXPECT_EQ(log.Count("maxDurability was reset"), 1);
}

TEST(ItemCatalogue, LoadsCleanlyWithEveryKind) {
    // Has to exist before the build, since the test expects that loading logs nothing at all.
    test::LogCapture log;
    auto registry =
        ItemDefinitions::Build(ItemDefinitions::LoadFolder(test::ContentDir() / "items"));
    ASSERT_TRUE(registry);
    // The streamed message is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // Each kind holds the items the content ships; new items may join any kind.
    const struct {
        const char* kind;
        // The plain kind compares typeid because the other kinds derive from ScriptableItem and
        // would pass a cast to it. The others use dynamic_cast, which also accepts types derived
        // from the kind.
        std::function<bool(const ScriptableItem*)> is;
        std::vector<const char*> items;
    } kinds[] = {
        {"plain",
         [](auto* d) { return typeid(*d) == typeid(ScriptableItem); },
         {"Cloth", "Coal", "IronIngot", "IronOre", "RawMeat", "Stone", "Wood"}},
        {"ammo",
         [](auto* d) { return dynamic_cast<const AmmoItem*>(d) != nullptr; },
         {"Arrow", "PistolAmmo", "RifleAmmo"}},
        {"melee",
         [](auto* d) { return dynamic_cast<const MeleeWeaponItem*>(d) != nullptr; },
         {"Axe", "Hands", "Pickaxe", "Sword"}},
        {"raycast",
         [](auto* d) { return dynamic_cast<const RangedRaycastWeaponItem*>(d) != nullptr; },
         {"Pistol", "Rifle"}},
        {"projectile",
         [](auto* d) { return dynamic_cast<const RangedProjectileWeaponItem*>(d) != nullptr; },
         {"Bow"}},
        {"structure",
         [](auto* d) { return dynamic_cast<const StructureItem*>(d) != nullptr; },
         {"WoodenWall"}},
        {"potion",
         [](auto* d) { return dynamic_cast<const PotionItem*>(d) != nullptr; },
         {"CookedMeat", "HealthPotion", "WaterBottle"}},
    };
    for (const auto& kind : kinds)
        for (const char* item : kind.items) {
            // A missing item ends the test here, since the kind check below dereferences the
            // pointer.
            const ScriptableItem* d = registry->Find(item);
            ASSERT_NE(d, nullptr) << item;
            EXPECT_TRUE(kind.is(d)) << item << " is not a " << kind.kind << " item";
        }
    const std::pair<const char*, const char*> worn[] = {{"LeatherCap", "Head"},
                                                        {"IronHelmet", "HeadHeavy"},
                                                        {"LeatherJacket", "Chest"},
                                                        {"LeatherPants", "Legs"},
                                                        {"LeatherBoots", "Feet"}};
    for (const auto& [item, category] : worn) {
        // The result is false for an item of another kind as well as for a missing one, so this
        // also proves that the item is equipment.
        const auto* e = registry->FindAs<EquipmentItem>(item);
        ASSERT_TRUE(e) << item;
        EXPECT_EQ(e->category, category) << item;
    }
    for (const ScriptableItem* d : registry->all()) {
        // Goes through all items, not the lists above, so a ranged weapon added later is covered
        // without changing the test.
        if (auto* ranged = dynamic_cast<const RangedWeaponItem*>(d)) {
            EXPECT_TRUE(ranged->requiredAmmo) << d->name();
        }
    }
    EXPECT_TRUE(registry->FindAs<MeleeWeaponItem>("Hands"));
    // Whatever a player carries falls to the ground when it dies, so nothing may lack a drop.
    for (const ScriptableItem* d : registry->all()) {
        // Hands is the one item excused from having a drop. For the rest, drop is a file stem: an
        // item whose drop is X needs templates/drops/X.json in the content folder. Just the file's
        // existence is checked, not what it holds.
        if (d->name() == "Hands") continue;
        EXPECT_TRUE(std::filesystem::exists(test::ContentDir() / "templates" / "drops" /
                                            (d->drop + ".json")))
            << d->name() << " drops as '" << d->drop << "'";
    }
}

}  // namespace
}  // namespace survival
