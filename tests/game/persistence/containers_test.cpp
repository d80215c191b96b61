/*
 * Saves and reloads inventories, equipment, hotbars, storages, furnaces and structures through an
 * SQLite database, checking both the stored rows and the objects rebuilt from them. A typical test
 * fills slots, copies them, saves, destroys the object, steps the world and then loads it again to
 * compare with the copies. Character containers go through CharacterSave and CharacterLoad, while
 * world objects are saved in bulk and, apart from structures, read their rows back when they
 * start. Raw SQL on the same connection plants unusual rows, or triggers that make a save fail
 * halfway.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <filesystem>

#include "engine/anim/register_anim_components.h"
#include "engine/audio/register_audio_components.h"
#include "engine/net/network_identity.h"
#include "engine/net/spawnable_templates.h"
#include "engine/physics/physics_components.h"
#include "engine/presentation/register_presentation_components.h"
#include "game/chat/player_chat.h"
#include "game/controller/character_controller_velt.h"
#include "game/items/item_definitions.h"
#include "game/items/potion_item.h"
#include "game/items/register_item_components.h"
#include "game/persistence/character_persistence.h"
#include "game/persistence/container_storage.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/player/register_movement_components.h"
#include "game/stations/register_station_components.h"
#include "game/stations/station_persistence.h"
#include "game/survival/death_behaviours.h"
#include "tests/game/items/item_fixture.h"
#include "tests/game/persistence/database_fixture.h"
#include "tests/support/log_capture.h"

namespace survival {
namespace {

// The registry ends up in Content, and ObjectTemplate::Parse receives it from there to resolve the
// "type" strings in template JSON. A component type used by a template in these tests therefore
// needs its registration here.
ComponentRegistry Components() {
    ComponentRegistry registry;
    registry.Register<NetworkIdentity>("NetworkIdentity");
    RegisterPlayerComponents(registry);
    RegisterStationComponents(registry);
    RegisterSurvivalComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterControllerComponents(registry);
    RegisterMovementComponents(registry);
    // The real class templates carry their presentation too.
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterItemComponents(registry);
    RegisterChatComponents(registry);
    return registry;
}

/// A small item set and a Warrior class with a bag of 10, the four default equipment slots
/// and a hotbar of 5.
std::shared_ptr<Content> ContainerContent() {
    auto shell = test::Define<AmmoItem>("Shell", [](AmmoItem& d) {
        d.maxStack = 30;
        d.maxDurability = 0;
    });
    // The gun refers to its ammo by name, so requiredAmmoName has to match the name the Shell
    // above is defined under.
    auto gun = test::Define<RangedRaycastWeaponItem>("Gun", [](RangedRaycastWeaponItem& d) {
        d.maxDurability = 100;
        d.requiredAmmoName = "Shell";
    });
    auto potion = test::Define<PotionItem>("Potion", [](PotionItem& d) {
        d.maxStack = 5;
        d.maxDurability = 0;
    });
    // Wood's stack limit of 50 matters to the storage test, where 60 pieces must spread over two
    // slots.
    auto content = test::ItemContent({test::Material("Wood", 50), shell, gun, potion,
                                      test::Tool("Sword", 100), test::Wearable("Cap", "Head", 3)},
                                     Components());
    // The sizes 10 and 5 return as expected slot counts and inside the expected warning texts, so
    // a change here has to be carried into the tests. PlayerEquipment gets no size and relies on
    // the component's own defaults.
    content->templates().Add(
        ObjectTemplate::Parse(Json::parse(R"({"name": "Warrior", "components": [
            {"type": "Player"},
            {"type": "PlayerInventory", "size": 10},
            {"type": "PlayerEquipment"},
            {"type": "PlayerHotbar", "size": 5}]})"),
                              "Warrior.json", content->components(), content->layers()));
    return content;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own world,
// folder and database, and no rows carry over.
class Containers : public ::testing::Test {
  protected:
    Containers() : f(ContainerContent()), items(ItemDefinitionsOf(f.world)) {
        // An ASSERT macro returns from the enclosing function and can't be used in a constructor,
        // hence EXPECT. A failed connection is reported, but the test body still runs.
        EXPECT_TRUE(f.database->Connect());
    }

    // Returns a new item built from the catalogue entry. The name must be one that
    // ContainerContent defines, because the lookup result is dereferenced directly.
    Item Make(const std::string& name) const { return Item(*items.Find(name)); }
    /// A created character: every part given its creation defaults.
    GameObject& Create(const std::string& name) {
        GameObject& object = f.MakeCharacter(name, "acc");
        for (auto* part : object.GetComponentsInChildren<ICharacterPersistence>(true))
            part->InitializeNewCharacter();
        return object;
    }
    // Expects the player to be saved already, since what comes back is built from the database
    // alone. The name is copied first because the object is gone once the world has stepped.
    // References and component pointers into the old object must not be used afterwards; callers
    // compare with copies taken earlier.
    GameObject* Reload(GameObject& player) {
        const std::string name = player.name();
        f.world.Destroy(player);
        f.world.Step();
        return f.database->CharacterLoad(name, f.classes(), false);
    }
    // The argument is pasted in after FROM, so a condition can follow the table name, as in
    // Rows("structures WHERE x=1").
    int Rows(const std::string& table) {
        return f.database->connection()->execAndGet("SELECT COUNT(*) FROM " + table).getInt();
    }
    // Runs on the database's own connection, so planted rows and triggers affect the next load or
    // save with no second connection competing for the file.
    void Exec(const std::string& sql) { f.database->connection()->exec(sql); }

    // Members are initialised in declaration order, and items is bound to a lookup in f's world,
    // so f has to stay declared before it.
    test::DatabaseFixture f;
    const ItemDefinitions& items;
};

TEST_F(Containers, CharacterContainersSurviveASaveAndALoad) {
    GameObject& hero = Create("Hero");
    // Ammo, durability and amounts all differ and the slots used aren't adjacent, so a swapped
    // column or a container packed together on loading would show up in the comparison.
    Item gun = Make("Gun");
    gun.ammo = 3;
    gun.durability = 40;
    Item cap = Make("Cap");
    cap.durability = 55;
    Item sword = Make("Sword");
    sword.durability = 9;
    hero.GetComponent<PlayerInventory>()->slots.Set(0, ItemSlot(Make("Wood"), 20));
    hero.GetComponent<PlayerInventory>()->slots.Set(7, ItemSlot(gun, 1));
    hero.GetComponent<PlayerEquipment>()->slots.Set(0, ItemSlot(cap, 1));
    auto* hotbar = hero.GetComponent<PlayerHotbar>();
    hotbar->slots.Set(2, ItemSlot(sword, 1));
    hotbar->slots.Set(4, ItemSlot(Make("Potion"), 4));
    hotbar->selection = 2;
    // These are copies, because auto drops a reference. They outlive the hero, which Reload
    // destroys.
    const auto inventory = hero.GetComponent<PlayerInventory>()->slots.items();
    const auto equipment = hero.GetComponent<PlayerEquipment>()->slots.items();
    const auto hotbarSlots = hotbar->slots.items();
    ASSERT_TRUE(f.database->CharacterSave(hero, false));

    // Only occupied slots become rows: inventory slots 0 and 7 give two out of ten, the cap gives
    // one out of four, and hotbar slots 2 and 4 give two out of five.
    EXPECT_EQ(Rows("character_inventory"), 2);
    EXPECT_EQ(Rows("character_equipment"), 1);
    EXPECT_EQ(Rows("character_hotbar"), 2);

    GameObject* loaded = Reload(hero);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetComponent<PlayerInventory>()->slots.items(), inventory);
    EXPECT_EQ(loaded->GetComponent<PlayerEquipment>()->slots.items(), equipment);
    EXPECT_EQ(loaded->GetComponent<PlayerHotbar>()->slots.items(), hotbarSlots);
    EXPECT_EQ(loaded->GetComponent<PlayerHotbar>()->selection.get(), 2);
    EXPECT_EQ(loaded->GetComponent<PlayerInventory>()->slots[7].item.ammo, 3);

    // A second save rewrites the rows instead of adding to them.
    loaded->GetComponent<PlayerInventory>()->slots.Set(0, ItemSlot(Make("Wood"), 0));
    // An amount of 0 makes slot 0 count as empty although it still names Wood. Only the gun in
    // slot 7 is written, so one row remains of the two stored before.
    ASSERT_TRUE(f.database->CharacterSave(*loaded, false));
    EXPECT_EQ(Rows("character_inventory"), 1);
}

TEST_F(Containers, EmptyContainersWriteNoRowsAndLoadAsEmptySlots) {
    // The Warrior template lists no default items, so the creation defaults leave every container
    // empty.
    GameObject& hero = Create("Hero");
    ASSERT_TRUE(f.database->CharacterSave(hero, false));
    // Counts can't be negative, so a sum of 0 proves that each of the three tables is empty.
    EXPECT_EQ(Rows("character_inventory") + Rows("character_equipment") + Rows("character_hotbar"),
              0);
    GameObject* loaded = Reload(hero);
    ASSERT_TRUE(loaded);
    // With no rows to read, the slot counts come from the components themselves: ten default slots
    // here, then four and five below.
    EXPECT_EQ(loaded->GetComponent<PlayerInventory>()->slots.items(), std::vector<ItemSlot>(10));
    EXPECT_EQ(loaded->GetComponent<PlayerEquipment>()->slots.size(), 4u);
    EXPECT_EQ(loaded->GetComponent<PlayerHotbar>()->slots.size(), 5u);
    EXPECT_EQ(loaded->GetComponent<PlayerHotbar>()->selection.get(), 0);
}

TEST_F(Containers, StoredRowsOutsideTheContainerOrWithoutDefinitionAreSkippedWithWarnings) {
    // One container table, the prefix its loader puts before warnings, and the slot count those
    // warnings quote.
    struct Case {
        const char* table;
        const char* operation;
        int size;
    };
    const std::vector<Case> cases = {{"character_inventory", "LoadInventory: ", 10},
                                     {"character_equipment", "LoadEquipment: ", 4},
                                     {"character_hotbar", "LoadHotbar: ", 5}};
    GameObject& hero = Create("Hero");
    // The save creates the character record that the later load needs. Hero is then destroyed so
    // that the load builds a fresh object from the planted rows.
    ASSERT_TRUE(f.database->CharacterSave(hero, false));
    f.world.Destroy(hero);
    f.world.Step();
    for (const Case& c : cases) {
        const std::string table = c.table;
        // The values are character, slot, item name, amount, ammo and durability. Each table gets
        // a slot too high for all three containers, a negative slot, an unknown item and one good
        // row whose durability of 500 is above the cap's maximum.
        Exec("INSERT INTO " + table + " VALUES ('Hero', 25, 'Wood', 1, 0, 0)");
        Exec("INSERT INTO " + table + " VALUES ('Hero', -1, 'Wood', 1, 0, 0)");
        Exec("INSERT INTO " + table + " VALUES ('Hero', 0, 'Gone', 1, 0, 0)");
        Exec("INSERT INTO " + table + " VALUES ('Hero', 1, 'Cap', 1, 0, 500)");
    }

    // Capturing starts after the setup, so the total checked below belongs to the load alone.
    test::LogCapture log;
    GameObject* loaded = f.database->CharacterLoad("Hero", f.classes(), false);
    ASSERT_TRUE(loaded);
    for (const Case& c : cases) {
        const std::string op = c.operation;
        const std::string size = std::to_string(c.size);
        EXPECT_EQ(log.Count(op + "skipped slot 25 for Hero because it's bigger than size " + size),
                  1);
        // A negative slot is reported with the same "bigger than size" wording as one that is too
        // high.
        EXPECT_EQ(log.Count(op + "skipped slot -1 for Hero because it's bigger than size " + size),
                  1);
        EXPECT_EQ(
            log.Count(op + "skipped item Gone for Hero because it doesn't exist anymore. If it "
                           "wasn't removed intentionally then make sure it's in the Resources "
                           "folder."),
            1);
    }
    // Three bad rows in each of three tables make nine warnings. The exact total also proves that
    // lowering the durability from 500 to 100 isn't logged.
    EXPECT_EQ(log.lines().size(), 9u);
    // The good row of each table loads, with its stored durability lowered to the maximum.
    Item cap = Make("Cap");
    cap.durability = 100;
    EXPECT_EQ(loaded->GetComponent<PlayerInventory>()->slots[1], ItemSlot(cap, 1));
    EXPECT_EQ(loaded->GetComponent<PlayerEquipment>()->slots[1], ItemSlot(cap, 1));
    EXPECT_EQ(loaded->GetComponent<PlayerHotbar>()->slots[1], ItemSlot(cap, 1));
    // Slot 0 was addressed by the row of the unknown item, so it has to stay empty.
    EXPECT_EQ(loaded->GetComponent<PlayerInventory>()->slots[0].amount, 0);
}

TEST_F(Containers, NullsInLaterColumnsReadAsZero) {
    // The insert below names only the first four columns, leaving ammo and durability without a
    // value. They must load as 0, even though a Gun's maximum durability is 100, so the
    // definition's maximum isn't filled in.
    GameObject& hero = Create("Hero");
    ASSERT_TRUE(f.database->CharacterSave(hero, false));
    f.world.Destroy(hero);
    f.world.Step();
    Exec(
        "INSERT INTO character_inventory (character, slot, name, amount) VALUES ('Hero', 3, "
        "'Gun', 1)");
    GameObject* loaded = f.database->CharacterLoad("Hero", f.classes(), false);
    ASSERT_TRUE(loaded);
    const ItemSlot slot = loaded->GetComponent<PlayerInventory>()->slots[3];
    EXPECT_EQ(slot.item.hash, Make("Gun").hash);
    EXPECT_EQ(slot.item.ammo, 0);
    EXPECT_EQ(slot.item.durability, 0);
}

TEST_F(Containers, StoredSelectionIsUsedOnlyInsideTheHotbar) {
    // A stored selection, or nullopt for no row at all, and the selection expected after loading.
    struct Case {
        std::optional<int> stored;
        int expected;
    };
    // The hotbar has 5 slots, so 4 is the last valid selection and 5 the first one outside. Values
    // out of range fall back to 0, as does having no row.
    const std::vector<Case> cases = {{std::nullopt, 0}, {3, 3}, {4, 4}, {5, 0}, {12, 0}, {-1, 0}};
    GameObject& hero = Create("Hero");
    ASSERT_TRUE(f.database->CharacterSave(hero, false));
    f.world.Destroy(hero);
    f.world.Step();
    for (const Case& c : cases) {
        // Clears the row of the round before, and anything the first save wrote, so that each case
        // sees just its own value or none.
        Exec("DELETE FROM character_hotbar_selection");
        if (c.stored)
            Exec("INSERT INTO character_hotbar_selection VALUES ('Hero', " +
                 std::to_string(*c.stored) + ")");
        test::LogCapture log;
        GameObject* loaded = f.database->CharacterLoad("Hero", f.classes(), true);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetComponent<PlayerHotbar>()->selection.get(), c.expected)
            << c.stored.value_or(-99);
        // A warning is due only when a stored value was replaced: once each for 5, 12 and -1, and
        // not at all for 3, 4 or the case without a row.
        EXPECT_EQ(log.Count("LoadHotbarSelection: skipped selection"),
                  c.stored && c.stored != c.expected ? 1 : 0);
        // The character is dropped without saving, so the next round loads from the table as the
        // SQL leaves it.
        f.world.Destroy(*loaded);
        f.world.Step();
    }
}

TEST_F(Containers, AFailedStatementRollsTheWholeCharacterSaveBack) {
    GameObject& hero = Create("Hero");
    // This first save is the state that must survive: one inventory row with amount 5 and the
    // character at x = 0.
    auto* inventory = hero.GetComponent<PlayerInventory>();
    inventory->slots.Set(0, ItemSlot(Make("Wood"), 5));
    ASSERT_TRUE(f.database->CharacterSave(hero, false));

    // The hotbar is written after the character row and the inventory.
    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON character_hotbar BEGIN SELECT RAISE(ABORT, "
        "'disk full'); END");
    // RAISE(ABORT) undoes only the statement that failed and leaves an open transaction open, so
    // the earlier writes disappear only if the save rolls back. Each part is changed to make a
    // leak visible: the wood goes from 5 to 9, a second inventory row is added and x moves from 0
    // to 4.
    inventory->slots.Set(0, ItemSlot(Make("Wood"), 9));
    inventory->slots.Set(1, ItemSlot(Make("Potion"), 2));
    hero.GetComponent<PlayerHotbar>()->slots.Set(0, ItemSlot(Make("Sword"), 1));
    hero.transform().SetPosition({4, 0, 4});
    EXPECT_FALSE(f.database->CharacterSave(hero, true));

    EXPECT_EQ(Rows("character_inventory"), 1);
    EXPECT_EQ(f.database->connection()
                  ->execAndGet("SELECT amount FROM character_inventory WHERE slot=0")
                  .getInt(),
              5);
    EXPECT_EQ(f.database->connection()->execAndGet("SELECT x FROM characters").getDouble(), 0.0);
    // The connection is usable again afterwards.
    Exec("DROP TRIGGER refuse");
    // The hero in memory still has the changes, so the same save now goes through and stores both
    // the wood and the potion.
    EXPECT_TRUE(f.database->CharacterSave(hero, true));
    EXPECT_EQ(Rows("character_inventory"), 2);
}

TEST(ClassDefaults, CreatedCharactersGetTheirClassContainersAndKeepThemOverALogin) {
    // The real class templates and item catalogue.
    auto content = std::make_shared<Content>(Components());
    for (const char* name : {"Warrior", "Archer"}) {
        const auto file =
            test::ContentDir() / "templates" / "players" / (std::string(name) + ".json");
        content->templates().Add(ObjectTemplate::Parse(ReadJsonFile(file), file.string(),
                                                       content->components(), content->layers()));
    }
    // Item definitions can name templates from these folders, so all of them are added before the
    // catalogue is built against the template collection.
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"structures", "drops", "models", "projectiles"})
        for (const auto& entry :
             std::filesystem::directory_iterator(test::ContentDir() / "templates" / folder))
            files.push_back(entry.path());
    for (const auto& file : files)
        content->templates().Add(ObjectTemplate::Parse(ReadJsonFile(file), file.string(),
                                                       content->components(), content->layers()));
    // With the templates at hand every template the catalogue names must exist.
    auto registry = ItemDefinitions::Build(
        ItemDefinitions::LoadFolder(test::ContentDir() / "items"), &content->templates());
    ASSERT_TRUE(registry);
    // The definitions have to be in place before the fixture below builds its world from this
    // content, which it takes as const.
    content->Set<ItemDefinitions>(registry);

    test::DatabaseFixture f(content);
    ASSERT_TRUE(f.database->Connect());
    for (const char* className : {"Warrior", "Archer"}) {
        test::LogCapture log;
        GameObject& created =
            f.MakeCharacter(std::string("New") + className, "acc", {}, 0, className);
        // The streamed message is evaluated only when the expectation fails, so front() isn't
        // called on an empty log.
        EXPECT_TRUE(log.lines().empty()) << className << ": " << log.lines().front();
        // Full, with what the default equipment adds to the maxima.
        for (const Energy* energy : created.GetComponents<Energy>())
            EXPECT_EQ(energy->current(), energy->max()) << className << " " << energy->TypeName();

        const auto* inventory = created.GetComponent<PlayerInventory>();
        // These are ASSERTs because the loop below indexes the slots, and with no default items it
        // would run zero times and prove nothing.
        ASSERT_EQ(inventory->slots.size(), static_cast<std::size_t>(inventory->size));
        ASSERT_FALSE(inventory->defaultItems.empty());
        // Default items are expected in the order listed, starting at slot 0, each with its
        // configured amount.
        for (std::size_t i = 0; i < inventory->defaultItems.size(); ++i) {
            const auto& entry = inventory->defaultItems[i];
            EXPECT_EQ(inventory->slots[i],
                      ItemSlot(Item(*registry->Find(entry.item)), entry.amount))
                << className << " slot " << i;
        }
        const auto* equipment = created.GetComponent<PlayerEquipment>();
        ASSERT_EQ(equipment->slots.size(), 4u);
        EXPECT_TRUE(std::any_of(equipment->slots.begin(), equipment->slots.end(),
                                [](const ItemSlot& slot) { return slot.amount > 0; }));
        const auto* hotbar = created.GetComponent<PlayerHotbar>();
        ASSERT_EQ(hotbar->slots.size(), 10u);
        // Hotbar defaults are plain item names without an amount, so a single piece is expected.
        EXPECT_EQ(hotbar->slots[0], ItemSlot(Item(*registry->Find(hotbar->defaultItems[0])), 1));

        // Both loads below are compared with these copies. Defaults handed out on top of the
        // stored slots would show up as extra or larger stacks.
        const auto inventorySlots = inventory->slots.items();
        const auto equipmentSlots = equipment->slots.items();
        const auto hotbarSlots = hotbar->slots.items();
        ASSERT_TRUE(f.database->CharacterSave(created, false));
        const std::string name = created.name();
        f.world.Destroy(created);
        f.world.Step();

        GameObject* loaded = f.database->CharacterLoad(name, f.classes(), false);
        ASSERT_TRUE(loaded) << className;
        EXPECT_EQ(loaded->GetComponent<PlayerInventory>()->slots.items(), inventorySlots);
        EXPECT_EQ(loaded->GetComponent<PlayerEquipment>()->slots.items(), equipmentSlots);
        EXPECT_EQ(loaded->GetComponent<PlayerHotbar>()->slots.items(), hotbarSlots);
        // Saving the loaded character and loading it once more shows that the containers also stay
        // unchanged over a second round.
        ASSERT_TRUE(f.database->CharacterSave(*loaded, false));  // logout
        f.world.Destroy(*loaded);
        f.world.Step();
        GameObject* again = f.database->CharacterLoad(name, f.classes(), false);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetComponent<PlayerInventory>()->slots.items(), inventorySlots);
        EXPECT_EQ(again->GetComponent<PlayerEquipment>()->slots.items(), equipmentSlots);
        EXPECT_EQ(again->GetComponent<PlayerHotbar>()->slots.items(), hotbarSlots);
    }
}

// --- storages, furnaces, structures --------------------------------------------------------

class WorldObjects : public Containers {
  protected:
    // The size has to be set before OnStartServer, which creates that many slots, registers the
    // storage under its object name and loads the rows stored for that name. Making a box again
    // after destroying it is therefore how these tests reload one.
    Storage& MakeStorage(const std::string& name, int size = 4) {
        Storage& storage = f.world.CreateObject(name).AddComponent<Storage>();
        storage.size = size;
        storage.OnStartServer();
        return storage;
    }
    // OnStartServer fills the furnace from the rows stored under its object name, so creating one
    // with a name used before acts as a load.
    Furnace& MakeFurnace(const std::string& name) {
        Furnace& furnace = f.world.CreateObject(name).AddComponent<Furnace>();
        furnace.OnStartServer();
        return furnace;
    }
    void DestroyAll(const std::string& tag) {
        for (GameObject* object : f.world.FindObjectsWithTag(tag))
            f.world.Destroy(*object);
        f.world.Step();
    }
};

TEST_F(WorldObjects, StoragesSaveAndLoadByName) {
    Storage& a = MakeStorage("BoxA");
    Storage& b = MakeStorage("BoxB");
    EXPECT_EQ(a.slots.size(), 4u);
    Item gun = Make("Gun");
    gun.ammo = 2;
    gun.durability = 77;
    // Wood stacks to 50, so 60 pieces take two slots of 50 and 10. With the single gun in the
    // other box that makes three rows.
    ASSERT_TRUE(a.Add(Make("Wood"), 60));
    ASSERT_TRUE(b.Add(gun, 1));
    ASSERT_TRUE(SaveStorages(*f.database, f.world));
    EXPECT_EQ(Rows("storages"), 3);
    const auto aSlots = a.slots.items();
    const auto bSlots = b.slots.items();
    f.world.Destroy(a.gameObject());
    f.world.Destroy(b.gameObject());
    f.world.Step();
    // Destruction must free the names. Otherwise the new boxes below would be refused as
    // duplicates and would load nothing.
    EXPECT_TRUE(f.world.Registry<StorageRegistry>().storages.empty());

    // Rows beyond the size, of removed items or of other boxes are ignored without a word.
    Exec("INSERT INTO storages VALUES ('BoxA', 9, 'Wood', 1, 0, 0)");
    // Slot 9 lies outside a box of 4, while slot 3 fits but names an unknown item. Unlike the
    // character containers, storages skip both without logging.
    Exec("INSERT INTO storages VALUES ('BoxA', 3, 'Gone', 1, 0, 0)");
    test::LogCapture log;
    EXPECT_EQ(MakeStorage("BoxA").slots.items(), aSlots);
    EXPECT_EQ(MakeStorage("BoxB").slots.items(), bSlots);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(WorldObjects, ASecondStorageOfTheSameNameIsNeitherRegisteredNorLoaded) {
    Storage& first = MakeStorage("Box");
    test::LogCapture log;
    Storage& second = MakeStorage("Box");
    EXPECT_EQ(log.Count("A Storage with name Box already exists. Use a different name for each "
                        "Storage, otherwise it won't be saved to the Database."),
              1);
    EXPECT_EQ(f.world.Registry<StorageRegistry>().storages.at("Box").Get(), &first);
    // The duplicate is turned away before it gets any slots, so it can't show the first box's
    // contents.
    EXPECT_TRUE(second.slots.empty());
    // Destroying the refused one leaves the registered one in place.
    f.world.Destroy(second.gameObject());
    f.world.Step();
    // Unregistering has to compare the storage itself and not only its name, or removing the
    // duplicate would also drop the first box.
    EXPECT_EQ(f.world.Registry<StorageRegistry>().storages.at("Box").Get(), &first);
}

TEST_F(WorldObjects, AFailedStorageInTheManySaveKeepsEveryStoredRow) {
    Storage& a = MakeStorage("BoxA");
    Storage& b = MakeStorage("BoxB");
    ASSERT_TRUE(a.Add(Make("Wood"), 5));
    ASSERT_TRUE(b.Add(Make("Wood"), 6));
    ASSERT_TRUE(SaveStorages(*f.database, f.world));

    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON storages WHEN NEW.storage = 'BoxB' BEGIN "
        "SELECT RAISE(ABORT, 'disk full'); END");
    // BoxA is now empty and would have no rows if its part had been stored, while BoxB would go
    // from 6 to 7. The surviving row and the amount of 6 show that neither change was kept.
    ASSERT_TRUE(a.Remove(Make("Wood"), 5));
    ASSERT_TRUE(b.Add(Make("Wood"), 1));
    EXPECT_FALSE(SaveStorages(*f.database, f.world));
    EXPECT_EQ(Rows("storages WHERE storage='BoxA'"), 1);
    EXPECT_EQ(f.database->connection()
                  ->execAndGet("SELECT amount FROM storages WHERE storage='BoxB'")
                  .getInt(),
              6);
}

TEST_F(WorldObjects, FurnacesStoreTheirOccupiedSlotsByNumber) {
    Furnace& furnace = MakeFurnace("Oven");
    furnace.ingredientSlot = ItemSlot(Make("Wood"), 4);
    furnace.resultSlot = ItemSlot(Make("Potion"), 2);
    ASSERT_TRUE(SaveFurnaces(*f.database, f.world));
    // Slot numbers are fixed: 0 is the ingredient, 1 the fuel and 2 the result. The empty fuel
    // slot gets no row, so the result keeps number 2 instead of moving up.
    SQLite::Statement rows(*f.database->connection(),
                           "SELECT slot FROM furnaces WHERE furnace='Oven' ORDER BY slot");
    std::vector<int> numbers;
    while (rows.executeStep())
        numbers.push_back(rows.getColumn(0).getInt());
    EXPECT_EQ(numbers, (std::vector<int>{0, 2}));

    f.world.Destroy(furnace.gameObject());
    f.world.Step();
    // Number 3 is past the last of the three slots, so this row must not end up in any of them.
    Exec("INSERT INTO furnaces VALUES ('Oven', 3, 'Wood', 9, 0, 0)");
    Furnace& again = MakeFurnace("Oven");
    EXPECT_EQ(again.ingredientSlot.get(), ItemSlot(Make("Wood"), 4));
    EXPECT_EQ(again.fuelSlot.get(), ItemSlot{});
    EXPECT_EQ(again.resultSlot.get(), ItemSlot(Make("Potion"), 2));
}

TEST_F(WorldObjects, StructuresAreRewrittenOnEverySaveAndRebuiltFromTheirTemplates) {
    auto& spawnable = f.world.Registry<SpawnableTemplates>();
    auto wall = ObjectTemplate::Parse(
        Json::parse(R"({"name": "Wall", "tag": "Structure", "components": [
            {"type": "NetworkIdentity"}, {"type": "Structure"}]})"),
        "Wall.json", f.world.content()->components(), f.world.content()->layers());
    // The crate can be instantiated but has no "Structure" tag, which makes its planted row below
    // a test of the tag check and not of the name lookup.
    auto crate = ObjectTemplate::Parse(
        Json::parse(R"({"name": "Crate", "components": [{"type": "NetworkIdentity"}]})"),
        "Crate.json", f.world.content()->components(), f.world.content()->layers());
    ASSERT_TRUE(spawnable.Register(wall, nullptr));
    ASSERT_TRUE(spawnable.Register(crate, nullptr));

    std::vector<GameObject*> built;
    // The walls stand at x = 0, 1 and 2, turned by 0, 90 and 180 degrees, so a row can be traced
    // to its wall by x alone.
    for (int i = 0; i < 3; ++i) {
        GameObject* object = spawnable.Instantiate(f.world, "Wall", {float(i), 0, 2},
                                                   math::Euler(0, 90.0f * float(i), 0));
        ASSERT_TRUE(object);
        object->GetComponent<Structure>()->OnStartServer();
        built.push_back(object);
    }
    ASSERT_TRUE(SaveStructures(*f.database, f.world));
    EXPECT_EQ(Rows("structures"), 3);
    f.world.Destroy(*built[1]);
    f.world.Step();
    // The wall at x = 1 is gone, so the second save must also delete its row instead of only
    // updating those still standing.
    ASSERT_TRUE(SaveStructures(*f.database, f.world));
    EXPECT_EQ(Rows("structures"), 2);
    EXPECT_EQ(Rows("structures WHERE x=1"), 0);
    EXPECT_EQ(Rows("structures WHERE name='Wall' AND x=2 AND abs(yrotation - 180) < 0.01"), 1);

    // The remaining walls must go before loading, or they would be counted with the rebuilt ones
    // at the end. built[1] was destroyed earlier and its pointer must not be used.
    for (GameObject* object : {built[0], built[2]})
        f.world.Destroy(*object);
    f.world.Step();
    // Rows of unknown templates and of templates not tagged as structures are skipped.
    Exec("INSERT INTO structures VALUES ('Gone', 0, 0, 0, 0, 0, 0)");
    Exec("INSERT INTO structures VALUES ('Crate', 0, 0, 0, 0, 0, 0)");
    // The table holds four rows, two walls plus Gone and Crate, and the return value counts only
    // the structures built.
    EXPECT_EQ(LoadStructures(*f.database, f.world), 2);
    GameObject* rebuilt = nullptr;
    for (GameObject* object : f.world.FindObjectsWithTag("Structure"))
        if (object->transform().position().x == 2.0f) rebuilt = object;
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->name(), "Wall");
    // The angle has passed through a rotation and back, so it is compared with a tolerance. The
    // position 2 is exact in floating point and can be matched with ==.
    EXPECT_NEAR(rebuilt->transform().eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_EQ(f.world.FindObjectsWithTag("Structure").size(), 2u);
}

TEST_F(WorldObjects, AStructuresTableThatCouldNotBeReadIsNeverSavedOver) {
    Exec("INSERT INTO structures VALUES ('Gone', 1, 0, 0, 0, 0, 0)");
    Exec("INSERT INTO structures VALUES ('Gone', 2, 0, 0, 0, 0, 0)");
    // Moving the table away makes the read fail while its two rows stay intact under the other
    // name.
    Exec("ALTER TABLE structures RENAME TO structures_away");
    {
        test::LogCapture log;
        EXPECT_EQ(LoadStructures(*f.database, f.world), 0);
        EXPECT_TRUE(log.Contains("LoadStructures failed"));
    }
    Exec("ALTER TABLE structures_away RENAME TO structures");
    // Nothing was built from the table, so a save would empty it.
    EXPECT_FALSE(SaveStructures(*f.database, f.world));
    EXPECT_EQ(Rows("structures"), 2);

    // Once a reading succeeds, saves go through again.
    EXPECT_EQ(LoadStructures(*f.database, f.world), 0);
    // Loading returns 0 here as it did after the failed read, because no template is called Gone,
    // but this time the table was read. That lifts the block, and with no structures in the world
    // the save empties the table.
    EXPECT_TRUE(SaveStructures(*f.database, f.world));
    EXPECT_EQ(Rows("structures"), 0);
}

}  // namespace
}  // namespace survival
