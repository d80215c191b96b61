// CharacterSaveMany of 1,000 characters in one transaction, and the server's cost of a login.

#include <benchmark/benchmark.h>

#include <random>

#include "engine/app/application.h"
#include "engine/core/content.h"
#include "engine/net/network_identity.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/survival/death_behaviours.h"

namespace survival {
namespace {

// Measures saving many characters in one call and logging in to an existing account, both against
// a real Database in a throwaway folder. Each benchmark builds its own fixture before its timed
// loop: a world whose content holds a single Warrior template, with a connected Database object in
// it. Rows and accounts are created by one untimed call first, so the loops measure the repeated
// case.
struct Fixture {
    Fixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("survival-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        ComponentRegistry registry;
        registry.Register<NetworkIdentity>("NetworkIdentity");
        RegisterSurvivalComponents(registry);
        RegisterPlayerComponents(registry);
        auto c = std::make_shared<Content>(registry);
        Json components = Json::array(
            {{{"type", "NetworkIdentity"}}, {{"type", "Player"}}, {{"type", "Combat"}}});
        for (const char* energy : {"Health", "Hydration", "Nutrition", "Temperature", "Endurance"})
            components.push_back({{"type", energy}, {"spawnFull", false}});
        c->templates().Add(
            ObjectTemplate::Parse(Json{{"name", "Warrior"}, {"components", components}},
                                  "Warrior.json", c->components(), c->layers()));
        world = std::make_unique<World>(c);
        // Set before the Database is added and connected, so the fixture's own folder is already
        // in place by then.
        world->Registry<app::Application>().dataFolder = folder;
        database = &world->CreateObject("Database").AddComponent<Database>();
        database->Connect();
    }
    // The world is destroyed by hand first; as a member it would otherwise outlive this body and
    // still exist while its folder is being deleted.
    ~Fixture() {
        world.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<World> world;
    // Owned by the world, so it dangles once the world is reset.
    Database* database;
};

void BM_CharacterSaveMany(benchmark::State& state) {
    Fixture f;
    const ObjectTemplate* warrior = f.world->content()->templates().Find("Warrior");
    std::vector<GameObject*> players;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& p = Instantiate(*f.world, *warrior, nullptr, {float(i), 0, 0}, quat::identity);
        p.SetName("character" + std::to_string(i));
        // Integer division puts four characters on each account: 0 to 3 go to account0, and 1,000
        // characters fill 250 accounts.
        p.GetComponent<Player>()->account = "account" + std::to_string(i / 4);
        p.GetComponent<Player>()->className = "Warrior";
        players.push_back(&p);
    }
    f.database->CharacterSaveMany(players, true);  // first save creates the rows
    for (auto _ : state)
        f.database->CharacterSaveMany(players, true);
    state.counters["characters"] = static_cast<double>(players.size());
}
BENCHMARK(BM_CharacterSaveMany)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoginOfAnExistingAccount(benchmark::State& state) {
    Fixture f;
    // Set before the first login, so the untimed call and the timed ones run with the same count.
    f.database->passwordIterations = static_cast<int>(state.range(0));
    f.database->TryLogin("alice", "0123456789ABCDEF0123456789ABCDEF01234567");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.database->TryLogin("alice", "0123456789ABCDEF0123456789ABCDEF01234567"));
}
BENCHMARK(BM_LoginOfAnExistingAccount)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace survival

BENCHMARK_MAIN();
