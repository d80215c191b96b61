// The countdown on a server with one client, the switches of the controller panel and the
// control groups, and the round around the zone.

#include <gtest/gtest.h>

#include "engine/physics/sphere_collider.h"
#include "engine/ui/text.h"
#include "game/match/game_manager.h"
#include "game/match/match_round.h"
#include "game/player/player_respawning.h"
#include "game/survival/battle_royale_sphere.h"
#include "game/survival/energies.h"
#include "tests/game/match/countdown_texts.h"
#include "tests/game/monsters/monster_fixture.h"
#include "tests/support/log_capture.h"

namespace survival::test {
namespace {

// Registers the navigation, monster and match components on top of the player ones before the
// registry is moved into the content, since the templates added afterwards name those types.
std::shared_ptr<Content> MatchContent() {
    ComponentRegistry registry = PlayerTestRegistry();
    RegisterNavComponents(registry);
    RegisterMonsterComponents(registry);
    RegisterMatchComponents(registry);
    auto content = std::make_shared<Content>(std::move(registry));
    AddTemplates(*content, {{"Hero", HeroTemplate()},
                            {"Monster", kMonsterTemplate},
                            {"Match", R"({"components": [{"type": "NetworkIdentity"},
                     {"type": "GameManager", "zombie": "Zombie"}, {"type": "MatchRound"}]})"}});
    return content;
}

// One server and one client, both with ground and navigation mesh. It borrows AddGround instead of
// deriving from MonsterWorlds, whose constructor fixes a content without the match components.
class MatchWorlds : public PlayerWorlds {
  public:
    MatchWorlds() : PlayerWorlds(1, false, MatchContent()) {
        MonsterWorlds::AddGround(*server);
        MonsterWorlds::AddGround(*clients[0]);
    }

    GameManager& SpawnMatch() {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, "Match", vec3::zero, quat::identity);
        EXPECT_TRUE(serverNet->Spawn(*object));
        // Gives the spawn time to reach the client, so that a test can ask for the client's copy
        // right after this call.
        Step(2);
        return *object->GetComponent<GameManager>();
    }

    Monster& SpawnZombie() {
        GameObject* object = server->Registry<SpawnableTemplates>().Instantiate(
            *server, "Monster", {10, 0, 10}, quat::identity);
        // The Match template gives its GameManager the zombie name "Zombie", so the monster must
        // carry that name rather than its template's. The tests call this before SpawnMatch, so
        // the monster is there when the manager arrives.
        object->SetName("Zombie");
        EXPECT_TRUE(serverNet->Spawn(*object));
        return *object->GetComponent<Monster>();
    }
};

Text& CounterText(World& world) {
    GameObject& counter = world.CreateObject("Counter");
    // The tag connects this text with the manager; without it the countdown would have nowhere to
    // appear.
    counter.SetTag(GameManager::k_CounterTag);
    return counter.AddComponent<Text>();
}

TEST(GameManager, TheServersCountdownShowsTenNumeralsASecondApartOnTheClientThenFreesTheMonster) {
    MatchWorlds worlds;
    Text& shown = CounterText(*worlds.clients[0]);
    Monster& zombie = worlds.SpawnZombie();
    GameManager& manager = worlds.SpawnMatch();
    EXPECT_FALSE(zombie.enabled()) << "the monster waits for the countdown";
    auto* copy = worlds.CopyOn<GameManager>(0, manager);
    ASSERT_NE(copy, nullptr);

    // A client cannot start the match on its own.
    copy->activePanel();
    // Two seconds are longer than the one second between numerals, so a countdown started by the
    // client's call would have shown by now.
    worlds.Advance(2);
    EXPECT_EQ(shown.text, "");
    EXPECT_EQ(manager.countdown.get(), 0);

    manager.activePanel();
    std::vector<std::string> texts;
    std::vector<double> at;
    std::vector<bool> zombieOn;
    std::string last;
    // At 50 steps a second, 700 frames are 14 seconds: enough for ten numerals of one second each
    // and the blank that follows.
    for (int frame = 0; frame < 700; ++frame) {
        worlds.Step();
        // Records a frame when the text changes. Since last starts out empty, the blank before the
        // first numeral is not recorded, but the one after "I" is.
        if (shown.text == last) continue;
        last = shown.text;
        texts.push_back(shown.text);
        at.push_back(worlds.clock->Now());
        zombieOn.push_back(zombie.enabled());
    }
    std::vector<std::string> expected = CountdownTexts();
    expected.push_back("");
    EXPECT_EQ(texts, expected);
    // The last gap compared is the one from "I" to the blank, so the final numeral also has to
    // stay for its full second.
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 1.0, 0.05) << texts[i];
    // The checks below index by text and read the last entry, so the sizes must agree first.
    ASSERT_EQ(zombieOn.size(), expected.size());
    for (std::size_t i = 0; i + 1 < zombieOn.size(); ++i)
        EXPECT_FALSE(zombieOn[i]) << "on during " << texts[i];
    EXPECT_TRUE(zombieOn.back()) << "on once the last numeral has gone";
}

TEST(GameManager, PanelAndControlGroupsSwitchOnlyWhatIsThere) {
    // A single world without a server, which is why activePanel can switch the panel here but
    // starts no countdown.
    TestWorld world(MatchContent());
    GameManager& manager = world.CreateObject("Match").AddComponent<GameManager>();
    world.Step();

    LogCapture log;
    manager.deactivePanel();
    manager.activePanel();
    EXPECT_EQ(manager.ControllerPanel.Get(), nullptr);
    EXPECT_FALSE(log.Contains("really")) << "nothing to hide without the panel";
    EXPECT_EQ(manager.countdown.get(), 0) << "no server, no countdown";

    // The panel appears after the manager has already looked for it in vain, so the calls below
    // pass only if the tag is looked up again.
    GameObject& panel = world.CreateObject("Controller");
    panel.SetTag(GameManager::k_ControllerTag);
    GameObject& controls = world.CreateObject("Controls", &panel.transform());
    manager.deactivePanel();
    // activeSelf is an object's own flag, unaffected by its parents, so this shows that the child
    // itself was switched off.
    EXPECT_FALSE(controls.activeSelf());
    EXPECT_TRUE(log.Contains("really"));
    manager.activePanel();
    EXPECT_TRUE(controls.activeSelf());
    EXPECT_EQ(manager.ControllerPanel.Get(), &panel);

    std::vector<GameObject*> groups;
    for (bool active : {true, false, true}) {
        GameObject& group = world.CreateObject("Group");
        group.SetTag(GameManager::k_ControlGroupTag);
        group.SetActive(active);
        groups.push_back(&group);
    }
    // Every group is flipped rather than switched on: on, off, on becomes off, on, off, and the
    // second call restores the start. deactivecontroll, by contrast, leaves them all off whatever
    // they were.
    manager.activecontrol();
    EXPECT_FALSE(groups[0]->activeSelf());
    EXPECT_TRUE(groups[1]->activeSelf());
    manager.activecontrol();
    for (std::size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(groups[i]->activeSelf(), i != 1) << "group " << i << " as before";
    manager.deactivecontroll();
    for (GameObject* group : groups)
        EXPECT_FALSE(group->activeSelf());
    EXPECT_EQ(log.Count("what ?"), 3);
}

// Runs one round from waiting through countdown and fight to the pause, then into the countdown of
// the second round. The steps share one timeline, so changing one duration shifts what the later
// checks see.
TEST(MatchRound, TheLastOfTheRoundWinsEvenIfTheFallenRespawnAndTheNextRoundResetsTheZone) {
    MatchWorlds worlds;
    GameObject& zoneObject = worlds.server->CreateObject("Zone");
    zoneObject.transform().SetLocalScale({50, 50, 50});
    zoneObject.AddComponent<SphereCollider>().radius = 1;
    auto& zone = zoneObject.AddComponent<BattleRoyaleSphere>();
    Monster& zombie = worlds.SpawnZombie();
    GameManager& manager = worlds.SpawnMatch();
    auto& round = *manager.GetComponent<MatchRound>();
    round.minPlayers = 3;
    round.roundLength = 60;
    // Long enough for the killed zombie to vanish (3 s), short of its coming back (2 s more).
    round.pauseAfterRound = 4;

    Player& a = worlds.SpawnPlayer("A", -2, {0, 0, 0});
    Player& b = worlds.SpawnPlayer("B", -2, {3, 0, 0});
    worlds.Step(5);
    EXPECT_EQ(round.currentPhase(), MatchPhase::Waiting) << "two of three";
    Player& c = worlds.SpawnPlayer("C", 0, {-3, 0, 0});
    worlds.Step(2);
    EXPECT_EQ(round.currentPhase(), MatchPhase::Countdown);
    EXPECT_EQ(round.round.get(), 1);
    // Taken during the countdown, before any shrinking, as the reference for the checks after the
    // round.
    const float full = zone.worldRadius();
    // The countdown takes about ten seconds, so eleven land safely inside the 60-second round.
    worlds.Advance(11);
    ASSERT_EQ(round.currentPhase(), MatchPhase::Running);
    EXPECT_EQ(worlds.CopyOn<MatchRound>(0, round)->currentPhase(), MatchPhase::Running);
    worlds.Advance(5);
    EXPECT_LT(zone.worldRadius(), full - 1) << "shrinking";

    LogCapture log;
    ASSERT_TRUE(zombie.enabled());
    zombie.health()->SetCurrent(0);
    // Makes B return within the half second below, so B is alive again when C falls. The round
    // must count falls, not living players, or it would go on with A and B.
    b.respawning()->respawnTime = 0;
    b.health()->SetCurrent(0);
    worlds.Advance(0.5);
    ASSERT_GT(b.health()->current(), 0) << "B came back";
    EXPECT_EQ(round.currentPhase(), MatchPhase::Running);
    // A is now the one player of the round who has not fallen, so the round ends here, well before
    // its 60 seconds are up.
    c.health()->SetCurrent(0);
    worlds.Step(2);
    EXPECT_EQ(round.currentPhase(), MatchPhase::Over);
    EXPECT_TRUE(log.Contains("round 1 won by A")) << "B fell once, so it is out";
    EXPECT_FLOAT_EQ(zone.worldRadius(), full) << "the pause is safe";

    // The zombie has been dead for about 0.5 + 0.04 + 3.5 = 4.04 seconds: past its deathTime of 3,
    // short of the 5 at which it returns by itself.
    worlds.Advance(3.5);
    ASSERT_TRUE(zombie.identity()->forceHidden()) << "the zombie's body is gone";
    // Carries the pause from about 3.5 to 4.5 seconds, across its end at 4, and so into the next
    // countdown.
    worlds.Advance(1);
    EXPECT_EQ(round.currentPhase(), MatchPhase::Countdown);
    EXPECT_EQ(round.round.get(), 2);
    EXPECT_TRUE(log.Contains("round 2 starts"));
    EXPECT_FLOAT_EQ(zone.worldRadius(), full);
    EXPECT_GT(c.health()->current(), 0) << "the dead respawn for the next round";
    EXPECT_GT(a.health()->current(), 0);
    // The zombie is back at once, alive and home, and waits for the new countdown.
    EXPECT_FALSE(zombie.identity()->forceHidden());
    EXPECT_EQ(zombie.health()->current(), zombie.health()->max());
    EXPECT_EQ(zombie.state.get(), "IDLE");
    EXPECT_FALSE(zombie.enabled());
    EXPECT_LT(math::Distance(zombie.transform().position(), zombie.startPosition()), 0.1f);
}

}  // namespace
}  // namespace survival::test
