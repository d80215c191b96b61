// Saves the same characters over and over, each round with a new generation number in every
// column and slot row, until it is killed. The crash test kills it mid-save.

#include <iostream>

#include "game/persistence/character_persistence.h"
#include "tests/game/persistence/database_fixture.h"

namespace survival {

// Writes eight inventory rows per character, each with the generation as its amount. Rows with
// different amounts for one character would therefore show a save that was only partly applied.
struct GenerationPart : Component, ICharacterPersistence {
    int generation = 0;
    static constexpr int kSlots = 8;
    void LoadCharacter(Database&, const CharacterRow&) override {}
    void SaveCharacterTables(Database& database, const std::string& character) override {
        // The old rows must go before the inserts, or slots of an earlier generation would stay in
        // the table.
        auto& clear = database.Prepare("DELETE FROM character_inventory WHERE character=?");
        clear.bind(1, character);
        clear.exec();
        for (int slot = 0; slot < kSlots; ++slot) {
            auto& insert = database.Prepare(
                "INSERT INTO character_inventory (character, slot, name, amount, ammo, durability) "
                "VALUES (?, ?, 'Stone', ?, 0, 0)");
            // SQLite numbers parameters from 1 and counts only the question marks. The name is a
            // literal, so amount is parameter 3 although it is the fourth column.
            insert.bind(1, character);
            insert.bind(2, slot);
            insert.bind(3, generation);
            insert.exec();
        }
    }
};

}  // namespace survival

int main(int argc, char** argv) {
    using namespace survival;
    // Exit code 2 means wrong arguments; 1 means that connecting or saving failed.
    if (argc != 3) {
        std::cerr << "usage: save_loop FOLDER CHARACTERS\n";
        return 2;
    }
    auto content = test::PlayerClassContent();
    World world(content);
    world.Registry<app::Application>().dataFolder = argv[1];
    auto& database = world.CreateObject("Database").AddComponent<Database>();
    if (!database.Connect()) return 1;
    const ObjectTemplate* warrior = content->templates().Find("Warrior");
    std::vector<GameObject*> players;
    for (int i = 0; i < std::stoi(argv[2]); ++i) {
        GameObject& p = Instantiate(world, *warrior, nullptr, {}, quat::identity);
        p.SetName("c" + std::to_string(i));
        p.GetComponent<Player>()->account = "a";
        p.GetComponent<Player>()->className = "Warrior";
        p.AddComponent<GenerationPart>();
        // Room for every generation number in every energy.
        p.GetComponent<Health>()->baseHealth = p.GetComponent<Hydration>()->baseHydration =
            p.GetComponent<Nutrition>()->baseNutrition =
                p.GetComponent<Temperature>()->maxTemperature =
                    p.GetComponent<Endurance>()->baseEndurance = 1 << 30;
        players.push_back(&p);
    }
    // There is no normal exit: the loop ends on a failed save or when the process is killed.
    // Counting starts at 1, so the part's initial 0 never reaches the file.
    for (int generation = 1;; ++generation) {
        // Every player gets the new number before anything is saved, so one batch never mixes two
        // generations.
        for (GameObject* p : players) {
            for (Energy* energy : p->GetComponents<Energy>())
                energy->SetCurrent(generation);
            p->GetComponent<GenerationPart>()->generation = generation;
        }
        if (!database.CharacterSaveMany(players, true)) return 1;
        // Printed only after the save has returned, and endl flushes it at once. A kill between
        // the two leaves the file one generation ahead of the last line, never behind it.
        std::cout << "saved generation " << generation << std::endl;
    }
}
