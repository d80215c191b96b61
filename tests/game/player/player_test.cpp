/*
 * Tests the player object from several sides: item cooldowns, the lookup by name, animation
 * parameters and hand goals, the heartbeat sound and the logout delay. Many tests set a value on
 * the server's player, step the worlds and compare it with the copy a client holds, so the frames
 * between are part of the expectation. The worlds also separate roles, as a remote client, a host
 * and a server without its own client treat the same component differently. The turn calculation
 * and the first hand goal test need no network.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/net/spawnable_templates.h"
#include "engine/net/stable_hash.h"
#include "game/items/potion_item.h"
#include "game/player/ik_handling.h"
#include "game/player/player_heartbeat.h"
#include "game/survival/combat.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

TEST(PlayerCooldowns, NonHostClientSeesItsPredictionBeforeTheServerEntryAndKeepsIt) {
    test::PlayerWorlds w(1);
    Player& hero = w.SpawnPlayer("Hero1", 0);
    Player* local = w.CopyOn<Player>(0, hero);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->isNonHostLocalPlayer());
    EXPECT_FALSE(hero.isNonHostLocalPlayer());
    // Cooldowns are stored under the stable hash of the category name, so the dictionary is
    // searched with the hash while the accessors take the name.
    const int32_t potions = GetStableHashCode("Potions");

    local->SetItemCooldown("Potions", 5);
    EXPECT_NEAR(local->GetItemCooldown("Potions"), 5, 1e-3);
    EXPECT_FALSE(local->itemCooldowns.Contains(potions)) << "nothing from the server yet";
    EXPECT_FLOAT_EQ(hero.GetItemCooldown("Potions"), 0) << "the prediction stays on the client";

    hero.SetItemCooldown("Potions", 2);  // the server's own, shorter, entry
    hero.SetItemCooldown("Guns", 3);
    w.Step(3);
    // Three frames of 0.02 seconds have passed. The predicted 5 seconds are down to about 4.94,
    // while the server's entry would give about 1.94, so the reading tells which of the two was
    // used.
    ASSERT_TRUE(local->itemCooldowns.Contains(potions)) << "the server's entry replicated";
    EXPECT_NEAR(local->GetItemCooldown("Potions"), 5 - 0.06, 0.03) << "the prediction wins";
    EXPECT_NEAR(local->GetItemCooldown("Guns"), 3 - 0.06, 0.03)
        << "without a prediction the replicated end counts";
    EXPECT_FLOAT_EQ(local->GetItemCooldown("NeverSet"), 0);

    w.Advance(5);
    EXPECT_FLOAT_EQ(local->GetItemCooldown("Potions"), 0);
    EXPECT_FLOAT_EQ(local->GetItemCooldown("Guns"), 0);
}

TEST(PlayerCooldowns, HostUsesOnlyTheReplicatedDictionary) {
    // Server and client share one world here, so the entry is written where the player reads it
    // and a prediction would add nothing.
    test::PlayerWorlds w(0, true);
    Player& host = w.SpawnPlayer("Host", -1);
    ASSERT_TRUE(host.isLocalPlayer());
    EXPECT_FALSE(host.isNonHostLocalPlayer());
    EXPECT_EQ(Player::localPlayer(*w.server), &host);
    host.SetItemCooldown("Potions", 4);
    EXPECT_TRUE(host.itemCooldownsPrediction.empty());
    EXPECT_TRUE(host.itemCooldowns.Contains(GetStableHashCode("Potions")));
    EXPECT_NEAR(host.GetItemCooldown("Potions"), 4, 1e-3);
}

TEST(PlayerCooldowns, ItemsOfOneCategoryShareACooldownAndPlayersDoNotBlockEachOther) {
    test::PlayerWorlds w(0);
    Player& a = w.SpawnPlayer("A", -2);
    Player& b = w.SpawnPlayer("B", -2, {3, 0, 0});
    PotionItem health, water, meat;
    health.assetName = "HealthPotion";
    health._cooldownCategory = "Potions";
    water.assetName = "WaterBottle";
    water._cooldownCategory = "Potions";
    meat.assetName = "CookedMeat";  // no category: its own name

    // The key is the category, not the item: setting it for one potion blocks the other bottle,
    // while the meat, with no category, looks under CookedMeat.
    a.SetItemCooldown(health.cooldownCategory(), 4);
    EXPECT_NEAR(a.GetItemCooldown(water.cooldownCategory()), 4, 1e-3);
    EXPECT_FLOAT_EQ(a.GetItemCooldown(meat.cooldownCategory()), 0);
    EXPECT_FLOAT_EQ(b.GetItemCooldown(water.cooldownCategory()), 0);
    w.Advance(1);
    EXPECT_NEAR(a.GetItemCooldown("Potions"), 3, 0.03);
}

TEST(PlayerRegistries, OnlinePlayersByNameLocalPlayerAndReplicatedNameAndClass) {
    test::PlayerWorlds w(2);
    Player& anna = w.SpawnPlayer("Anna", 0, {0, 0, 0}, "Hero");
    Player& bert = w.SpawnPlayer("Bert", 1, {2, 0, 0}, "Tank");
    EXPECT_EQ(Player::Find(*w.server, "Anna"), &anna);
    EXPECT_EQ(Player::Find(*w.server, "Bert"), &bert);

    // Name and class were set on the server's object before the spawn, and Bert's client, which
    // does not own Anna, has to show them as well.
    Player* annaOnBert = w.CopyOn<Player>(1, anna);
    ASSERT_NE(annaOnBert, nullptr);
    EXPECT_EQ(annaOnBert->gameObject().name(), "Anna");
    EXPECT_EQ(annaOnBert->className, "Hero");
    EXPECT_EQ(w.CopyOn<Player>(0, bert)->className, "Tank");
    EXPECT_EQ(Player::localPlayer(*w.clients[0]), w.CopyOn<Player>(0, anna));
    EXPECT_EQ(Player::localPlayer(*w.clients[1]), w.CopyOn<Player>(1, bert));
    EXPECT_TRUE(w.clients[0]->Registry<OnlinePlayers>().players.empty())
        << "the online registry is the server's";

    // A newer object of the same name takes the entry; the old one leaving keeps it.
    Player& again = w.SpawnPlayer("Anna", -2, {4, 0, 0});
    EXPECT_EQ(Player::Find(*w.server, "Anna"), &again);
    w.serverNet->Destroy(anna.gameObject());
    w.Step(2);
    EXPECT_EQ(Player::Find(*w.server, "Anna"), &again);
    w.serverNet->Destroy(again.gameObject());
    w.Step(2);
    EXPECT_EQ(Player::Find(*w.server, "Anna"), nullptr);
    // Bert is the one entry left: both Annas are gone, and the second removal cleared the shared
    // name.
    EXPECT_EQ(w.server->Registry<OnlinePlayers>().players.size(), 1u);
}

TEST(PlayerAnimation, TurnIsASignedYawDifference) {
    const Vec3 forward{0, 0, 1}, right{1, 0, 0}, left{-1, 0, 0}, back{0, 0, -1};
    // Yaw counts from +z towards +x, so a direction is (sin, 0, cos). The pair at 170 and -170
    // degrees straddles the wrap: the turn must be the short 20 degrees, not -340.
    const float r170 = glm::radians(170.0f), rm170 = glm::radians(-170.0f);
    const Vec3 yaw170{std::sin(r170), 0, std::cos(r170)},
        yawm170{std::sin(rm170), 0, std::cos(rm170)};
    // A half turn comes out as -180 in both directions. A vertical vector has no yaw and gives 0.
    // The last row shows that length and height do not matter: (3, 5, 0) counts as right.
    struct Case {
        Vec3 last, current;
        float turn;
    } cases[] = {
        {forward, forward, 0},      {forward, right, 90},   {forward, left, -90},
        {right, forward, -90},      {forward, back, -180},  {back, forward, -180},
        {yaw170, yawm170, 20},      {yawm170, yaw170, -20}, {forward, {0, 1, 0}, 0},
        {{0, 0, 2}, {3, 5, 0}, 90},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Player::AnimationDeltaUnclamped(c.last, c.current), c.turn, 1e-3)
            << c.last.x << "," << c.last.z << " -> " << c.current.x << "," << c.current.z;
}

TEST(PlayerAnimation, ClientsWriteTheParametersOfEveryPlayer) {
    test::PlayerWorlds w(1);
    Player& hero = w.SpawnPlayer("Hero1", 0);
    Player* copy = w.CopyOn<Player>(0, hero);
    ASSERT_NE(copy, nullptr);
    Animator* animator = copy->animator();
    ASSERT_NE(animator, nullptr);
    w.Step(2);
    EXPECT_FALSE(animator->GetBool("DEAD"));
    EXPECT_TRUE(animator->GetBool("OnGround"));
    EXPECT_TRUE(animator->GetBool("UPPERBODY_HANDS")) << "no hotbar: empty hands";
    EXPECT_FALSE(hero.animator()->HasParameter("DEAD"))
        << "a server without client does not animate";

    copy->transform().SetRotation(math::Euler(0, 90, 0));  // a quarter turn right
    w.Step(1);
    EXPECT_GT(animator->GetFloat("Turn"), 0);
    w.Step(1);  // no further turn: damped back towards 0
    EXPECT_LT(animator->GetFloat("Turn"), 90);

    // Health changes on the server, so frames are needed for the copy to learn of it before its
    // animator can show the death.
    hero.health()->SetCurrent(0);
    w.Step(3);
    EXPECT_TRUE(animator->GetBool("DEAD"));
}

TEST(PlayerAnimation, HandGoalsFollowTheTargetThatTheChildPathNamesNow) {
    test::TestWorld world;
    GameObject& body = world.CreateObject("Body");
    auto& pose = body.AddComponent<AnimationController>();
    auto& ik = body.AddComponent<IKHandling>();
    // The target is a path below the body, looked up by name. Arm and Grip do not exist yet, which
    // is allowed and leaves the weight at 0.
    ik.rightHand.target = "Arm/Grip";
    ik.rightHand.weight = 0.8f;
    world.Tick(0.02f);
    EXPECT_EQ(pose.rightHand.weight, 0) << "no target yet";

    GameObject& arm = world.CreateObject("Arm", &body.transform());
    GameObject& grip = world.CreateObject("Grip", &arm.transform());
    grip.transform().SetPosition({1, 2, 3});
    world.Tick(0.02f);
    EXPECT_FLOAT_EQ(pose.rightHand.weight, 0.8f) << "a target that came later";
    EXPECT_EQ(pose.rightHand.point, Vec3(1, 2, 3));
    grip.transform().SetPosition({4, 5, 6});
    world.Tick(0.02f);
    EXPECT_EQ(pose.rightHand.point, Vec3(4, 5, 6)) << "the target moved";

    // The object still exists in the same place, so the weight drops because of the name alone; a
    // target kept by pointer would go on working.
    grip.SetName("Other");
    world.Tick(0.02f);
    EXPECT_EQ(pose.rightHand.weight, 0) << "renamed away from the path";
    GameObject& second = world.CreateObject("Grip", &arm.transform());
    second.transform().SetPosition({7, 8, 9});
    world.Tick(0.02f);
    EXPECT_EQ(pose.rightHand.point, Vec3(7, 8, 9)) << "another object took the name";
    world.Destroy(arm);
    world.Tick(0.02f);
    world.Tick(0.02f);
    EXPECT_EQ(pose.rightHand.weight, 0) << "the whole arm is gone";
}

// The identity sits on the root while pose and hand goals sit on the child Body, so Grip is a path
// from Body. No weight is given, and the test expects the default of 1.
std::shared_ptr<Content> PosedContent() {
    ComponentRegistry registry = test::PlayerTestRegistry();
    registry.Register<IKHandling>("IKHandling");
    auto content = std::make_shared<Content>(std::move(registry));
    test::AddTemplates(*content, {{"Posed", R"({"components": [{"type": "NetworkIdentity"}],
        "children": [{"name": "Body", "components": [{"type": "AnimationController"},
            {"type": "IKHandling", "rightHandTarget": "Grip"}],
            "children": [{"name": "Grip", "position": [0.3, 1.2, 0.4]}]}]})"}});
    return content;
}

// Goals are worked out wherever a client draws the body, a host's own world included; a
// dedicated server, which draws nothing, leaves them be.
TEST(PlayerAnimation, HandGoalsAreWorkedOutWhereverAClientDrawsTheBody) {
    auto handWeight = [](const GameObject& root) {
        return root.transform()
            .Find("Body")
            ->gameObject()
            .GetComponent<AnimationController>()
            ->rightHand.weight;
    };
    auto spawn = [](test::PlayerWorlds& w) -> GameObject& {
        GameObject* object = w.server->Registry<SpawnableTemplates>().Instantiate(
            *w.server, "Posed", {0, 0, 0}, quat::identity);
        EXPECT_TRUE(w.serverNet->Spawn(*object));
        w.Step(3);
        return *object;
    };
    {
        test::PlayerWorlds w(1, false, PosedContent());
        GameObject& onServer = spawn(w);
        EXPECT_EQ(handWeight(onServer), 0) << "a dedicated server";
        const auto* copy = w.CopyOn<NetworkIdentity>(0, *onServer.GetComponent<NetworkIdentity>());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(handWeight(copy->gameObject()), 1) << "a client";
    }
    // Here the server's own object is examined, since a host draws from the same world it serves.
    test::PlayerWorlds host(0, true, PosedContent());
    EXPECT_EQ(handWeight(spawn(host)), 1) << "a host";
}

TEST(PlayerHeartbeat, LouderAsTheLocalHealthDropsSilentForOthers) {
    test::PlayerWorlds w(2);
    Player& hero = w.SpawnPlayer("Hero1", 0);
    w.Step(2);
    auto volumeOn = [&](std::size_t client) {
        Player* copy = w.CopyOn<Player>(client, hero);
        return copy->heartbeat()->audioSource()->volume;
    };
    EXPECT_FLOAT_EQ(volumeOn(0), 0) << "full health is silent";
    // A quarter of 100 health gives 1 - 0.25 = 0.75. The second client holds a copy of this player
    // too but is not its owner, so there it stays silent.
    hero.health()->SetCurrent(25);
    w.Step(3);
    EXPECT_FLOAT_EQ(volumeOn(0), 0.75f);
    EXPECT_FLOAT_EQ(volumeOn(1), 0) << "another client's player";
}

TEST(PlayerLogout, RemainingLogoutTimeCountsFromTheLastCombat) {
    test::PlayerWorlds w(0);
    Player& hero = w.SpawnPlayer("Hero1", -2);
    w.Advance(10);
    // Counting starts here: 5 seconds allowed and 2 elapsed leave 3. At now + 4 the limit has been
    // over for 1 second, and the result is held at 0 instead of -1.
    const double fought = w.serverNet->networkTime();
    hero.combat()->lastCombatTime = fought;
    w.Advance(2);
    const double now = w.serverNet->networkTime();
    EXPECT_NEAR(hero.allowedLogoutTime(5), fought + 5, 1e-9);
    EXPECT_NEAR(hero.remainingLogoutTime(now, 5), 3, 1e-3);
    EXPECT_DOUBLE_EQ(hero.remainingLogoutTime(now + 4, 5), 0);
}

}  // namespace
}  // namespace survival
