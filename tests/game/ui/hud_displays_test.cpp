// The in-world displays on a client world read its local player's replicated state: hidden
// without one, the stats and the prompt from what replicated, the respawn countdown while
// dead, the vignette with low health.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/player/player_reloading.h"
#include "game/player/player_respawning.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"
#include "game/ui/hud.h"
#include "game/ui/hud_latency.h"
#include "game/ui/hud_layout.h"
#include "game/ui/hud_prompts.h"
#include "game/ui/hud_vignette.h"
#include "tests/game/player/player_fixture.h"
#include "tests/game/player/weapon_fixture.h"

#include <cmath>

namespace survival {
namespace {

// The box sits one unit in front of the door's origin. With the door placed at z = 2.5 it spans z
// = 1 to 2, between the origin and the door itself.
const std::vector<std::pair<std::string, std::string>> kObjects = {
    {"Door", R"({"components": [{"type": "TestDoor"},
        {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, -1]}]})"},
};

// Finds the single display of a type, so BuildHud must have run first. It uses EXPECT because a
// fatal assertion is not allowed in a function that returns a value.
template <class T>
T& On(World& world) {
    T* found = world.FindObjectOfType<T>();
    EXPECT_NE(found, nullptr);
    return *found;
}

// A panel that no longer exists counts as not shown. Only the panel's own active flag is read, not
// that of its parents.
bool Shown(const Ref<GameObject>& panel) {
    return panel.Get() && panel.Get()->activeSelf();
}

// Walks one player through absence, injury, death and respawn. Values are changed on the server's
// player and read from the client's displays, so steps lie between a change and its check.
TEST(HudDisplays, FollowTheLocalPlayersReplicatedState) {
    test::PlayerWorlds w(1, false, test::PlayerTestContent(kObjects));
    World& client = *w.clients[0];
    BuildHud(client);
    auto& hud = On<UIHud>(client);
    auto& status = On<UIStatus>(client);
    auto& respawn = On<UIRespawn>(client);
    auto& interaction = On<UIInteraction>(client);
    auto& progress = On<UIProgressBar>(client);
    auto& vignette = On<HealthBasedVignette>(client);
    // Closed by the test so that two things can be seen: UIStatus does not open it again, and its
    // texts are still refreshed while it is closed.
    status.panel.Get()->SetActive(false);
    w.Step(1);
    EXPECT_FALSE(Shown(hud.panel)) << "no local player yet";
    EXPECT_FALSE(Shown(respawn.panel));
    EXPECT_FALSE(Shown(interaction.panel));
    EXPECT_FALSE(Shown(progress.panel));
    EXPECT_FALSE(Shown(status.panel)) << "the status panel keeps what others set";

    Player& hero = w.SpawnPlayer("Hero1", 0);
    w.Place("Door", {0, 1.5f, 2.5f});
    // The door has no NetworkIdentity, so it is not replicated and the client needs its own copy
    // at the same place for the prompt to find.
    Instantiate(client, *w.content_->templates().Find("Door"), &w.content_->templates(),
                {0, 1.5f, 2.5f}, quat::identity);
    hero.health()->SetCurrent(75);
    w.Step(2);
    ASSERT_TRUE(Shown(hud.panel));
    EXPECT_EQ(hud.healthStatus.Get()->text, "75 / 100");
    EXPECT_FLOAT_EQ(hud.healthSlider.Get()->value(), 0.75f);
    EXPECT_EQ(hud.ammoText.Get()->text, "0 / 0") << "an empty hand";
    EXPECT_EQ(status.healthStatus.Get()->text, "75 / 100") << "updated while closed";
    EXPECT_EQ(status.damageText.Get()->text, std::to_string(hero.combat()->damage()));
    EXPECT_EQ(status.defenseText.Get()->text, std::to_string(hero.combat()->defense()));
    ASSERT_TRUE(Shown(interaction.panel)) << "the player looks at the door";
    EXPECT_EQ(interaction.hotkeyText.Get()->text, "F");
    EXPECT_EQ(interaction.actionText.Get()->text, "Open door");
    EXPECT_FALSE(Shown(progress.panel)) << "no weapon, no reload";
    EXPECT_FALSE(Shown(respawn.panel));
    // Checked as a range rather than one value. With a quarter of the health missing, the bounds
    // are 0.25 * 0.5 = 0.125 and 0.25; with all of it missing, the lower bound used further down
    // is 1 * 0.5 = 0.5. The 1e-6 allows for float rounding.
    EXPECT_GT(vignette.smoothness(), 0.125f - 1e-6f);
    EXPECT_LE(vignette.smoothness(), 0.25f + 1e-6f);
    const Text* latency = On<UILatency>(client).latencyText.Get();
    ASSERT_NE(latency, nullptr);
    EXPECT_FALSE(latency->enabled()) << "no session manager reports a connection here";

    hero.health()->SetCurrent(0);
    w.Step(2);
    ASSERT_TRUE(Shown(respawn.panel)) << "shown the moment health reaches 0";
    EXPECT_EQ(respawn.timeText.Get()->text, "10");
    EXPECT_GE(vignette.smoothness(), 0.5f);
    // Slightly less than 5.5 s of the 10 s remain now and read as "5", while the nearly full 10 s
    // above read as "10", which fits rounding to the nearest second. Another 6 s bring the total
    // to 10.5 s, past the respawn.
    w.Advance(4.5);
    EXPECT_EQ(respawn.timeText.Get()->text, "5");
    w.Advance(6);
    EXPECT_FALSE(Shown(respawn.panel)) << "respawned";
    EXPECT_EQ(hud.healthStatus.Get()->text, "100 / 100");
    EXPECT_FLOAT_EQ(vignette.smoothness(), 0) << "off at full health";
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

// Follows the ammunition text and the reload bar as the selection changes on the server's player.
// The rifle starts with 18 of 20 shots, so a reload needs just 2 of the 30 bullets put into the
// inventory.
TEST(HudDisplays, AmmunitionAndTheReloadBarOfTheSelectedWeapon) {
    test::FighterWorlds w(1);
    World& client = *w.clients[0];
    BuildHud(client);
    Player& fighter = w.SpawnFighter("A", 0);  // hotbar: 0 sword, 1 rifle, 2 bow (18 shots each)
    auto& hud = On<UIHud>(client);
    auto& progress = On<UIProgressBar>(client);
    PlayerHotbar& hotbar = *fighter.hotbar();

    hotbar.selection = 1;
    w.Step(2);
    EXPECT_EQ(hud.ammoText.Get()->text, "18 / 20");
    hotbar.selection = 0;
    w.Step(2);
    EXPECT_EQ(hud.ammoText.Get()->text, "0 / 0") << "a sword";

    // The rifle must be selected again first, because the bar shows the reload of the selected
    // weapon. The command's arguments are inventory slot 0, where the bullets lie, and hotbar slot
    // 1, the rifle.
    hotbar.selection = 1;
    fighter.inventory()->slots.Set(0, w.Stack("Bullet", 30));
    fighter.GetComponent<PlayerReloading>()->CmdReloadWeaponOnHotbar(0, 1);
    w.Step(2);
    // The magazine reads full while the bar is still running, so the shots are added at the start
    // of the reload and not at its end.
    EXPECT_EQ(hud.ammoText.Get()->text, "20 / 20");
    ASSERT_TRUE(Shown(progress.panel)) << "the 1.5 s reload runs";
    EXPECT_EQ(progress.actionText.Get()->text, "Reloading:");
    w.Advance(0.7);
    // About 0.7 of 1.5 s have passed, roughly 0.47 plus the two earlier steps, hence the tolerance
    // around 0.5. The percentage is derived from the slider value that was read, so the check
    // demands that the two agree whatever the exact progress is.
    const float shown = progress.slider.Get()->value();
    EXPECT_NEAR(shown, 0.5f, 0.1f);
    EXPECT_EQ(progress.progressText.Get()->text,
              std::to_string(static_cast<int>(std::lround(shown * 100))) + "%");
    // This brings the total to at least 1.7 s, past the 1.5 s duration, so the bar must have
    // closed.
    w.Advance(1);
    EXPECT_FALSE(Shown(progress.panel)) << "done";
}

}  // namespace
}  // namespace survival
