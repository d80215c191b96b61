// The movement debug overlay: what each player's box says on every side of the network, where
// it stands on screen, how it fades with distance and when it is not drawn at all.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "engine/core/content.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_client.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/register_net_components.h"
#include "engine/net/spawnable_templates.h"
#include "engine/physics/physics_components.h"
#include "engine/presentation/camera.h"
#include "engine/ui/gui_surface.h"
#include "game/player/player_movement_debug.h"
#include "game/player/register_movement_components.h"
#include "game/session/session_manager.h"
#include "game/survival/death_behaviours.h"
#include "tests/game/movement/movement_scene.h"
#include "tests/game/movement/networked_worlds.h"

namespace survival {
namespace {

using Lines = std::vector<std::string>;
constexpr Vec2 kScreen{1280, 720};
constexpr float kStep = 0.02f;

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// --- what the box says ---

/// A server and two clients; client 0 owns the player, client 1 sees it as another player.
class MovementDebugLines : public ::testing::Test, protected test::NetworkedWorlds {
  protected:
    MovementDebugLines() : NetworkedWorlds(test::MoverContent()) {}
    void SetUp() override {
        GameObject* object = SpawnPlayerObject("Mover");
        ASSERT_NE(object, nullptr);
        onServer = object->GetComponent<PlayerMovement>();
        onServer->GetComponent<Health>()->SetCurrent(60);
        Step(5);
        owner = CopyOn<PlayerMovement>(0, *onServer);
        other = CopyOn<PlayerMovement>(1, *onServer);
        ASSERT_NE(owner, nullptr);
        ASSERT_NE(other, nullptr);
        for (PlayerMovement* m : {onServer, owner, other})
            m->SetEnabled(false);
    }
    /// Gives `m` figures that no default has, so each line shows where it reads from.
    static void Stage(PlayerMovement& m) {
        m.lastFallVelocity = {0.5f, -2.5f, 0};
        m.controller()->SetSlidingStateForTest(SlidingState::SLIDING);
        m.pendingMoves.assign(2, PlayerMovement::Move{});
        m.route = 3;
        m.combinedMoves = 4;
        m.rubbered = 5;
    }

    PlayerMovement* onServer = nullptr;
    PlayerMovement* owner = nullptr;
    PlayerMovement* other = nullptr;
};

TEST_F(MovementDebugLines, EachSideShowsWhatItKnows) {
    // Floating with no ground below and no fall speed: not grounded, yet within tolerance.
    const Lines own{"grounded=False", "groundedT=True", "lastFall=-2.5", "sliding=SLIDING"};
    Lines remote = own;
    remote.insert(remote.end(), {"health=60/100", "pending=2", "route=3", "combined=4"});
    Lines onTheServer = remote;
    onTheServer.push_back("rubbered=5");
    struct Case {
        const char* side;
        PlayerMovement* movement;
        Lines expected;
    };
    for (const Case& c :
         {Case{"the owner's own player", owner, own}, Case{"another client's copy", other, remote},
          Case{"the server's copy", onServer, onTheServer}}) {
        Stage(*c.movement);
        EXPECT_EQ(PlayerMovementDebug::Lines(*c.movement), c.expected) << c.side;
    }
}

// --- where and how the box is drawn ---

/// An offline world with a camera at the origin looking along +z and a session manager.
class MovementDebugDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        camera = &scene.world->CreateObject("Eye").AddComponent<Camera>();
        session = &scene.world->CreateObject("Network Manager").AddComponent<SessionManager>();
        overlay = &PlayerMovementDebug::Install(*scene.world);
    }
    PlayerMovement& PlayerAt(const Vec3& feet) {
        PlayerMovement& m = scene.Player(feet);
        m.SetEnabled(false);
        m.controller()->SetPosition(feet, false);
        return m;
    }
    std::vector<GuiCommand> Draw() const {
        GuiSurface gui(kScreen);
        overlay->Draw(gui, *camera);
        return gui.commands();
    }
    /// Where the box of `m` must start: its capsule centre's screen point.
    Vec2 ScreenPointOf(const PlayerMovement& m) const {
        const Vec3 p = camera->WorldToScreenPoint(m.controller()->bounds().center, kScreen);
        return {p.x, p.y};
    }

    test::MovementScene scene{false};
    Camera* camera = nullptr;
    SessionManager* session = nullptr;
    PlayerMovementDebug* overlay = nullptr;
};

TEST_F(MovementDebugDrawing, DefaultCurveHoldsThenFadesToNothingAtTwentyMetres) {
    PlayerMovement& m = PlayerAt({0, 0, 5});
    const Curve& curve = m.debugVisibilityCurve;
    struct Case {
        float distance;
        float opacity;
    };
    for (const Case c : {Case{-1, 0.3f}, Case{0, 0.3f}, Case{10, 0.3f}, Case{15, 0.3f},
                         Case{16, 0.24f}, Case{17.5f, 0.15f}, Case{20, 0}, Case{40, 0}})
        EXPECT_NEAR(curve.Evaluate(c.distance), c.opacity, 1e-6f) << c.distance << " m";
    EXPECT_EQ(Curve{}.Evaluate(3), 0) << "a curve without keys";

    // Drawn: black at the curve's opacity for the camera's distance, none from 20 m on.
    for (const Case c :
         {Case{5, 0.3f}, Case{15, 0.3f}, Case{17.5f, 0.15f}, Case{20, 0}, Case{25, 0}}) {
        m.controller()->SetPosition({0, 0, c.distance}, false);
        const auto drawn = Draw();
        if (c.opacity == 0) {
            EXPECT_TRUE(drawn.empty()) << c.distance << " m";
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u) << c.distance << " m";
        EXPECT_EQ(drawn[0].kind, GuiCommand::Kind::Label);
        EXPECT_NEAR(drawn[0].color.a, c.opacity, 1e-5f) << c.distance << " m";
        EXPECT_EQ(Vec3(drawn[0].color), Vec3(0, 0, 0)) << "black text";
    }
}

TEST_F(MovementDebugDrawing, EveryPlayerInViewGetsItsBoxAtItsCapsuleCentre) {
    PlayerMovement& near = PlayerAt({0, 0, 5});
    PlayerMovement& aside = PlayerAt({2, 0, 8});
    PlayerAt({0, 0, -5});  // behind the camera: its projection would land on screen
    PlayerAt({30, 0, 5});  // in front, but beyond the right edge

    const auto drawn = Draw();
    ASSERT_EQ(drawn.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const PlayerMovement& m = i == 0 ? near : aside;
        const ScreenRect& box = drawn[i].rect;
        const Vec2 at = ScreenPointOf(m);
        EXPECT_NEAR(box.min.x, at.x, 1e-3f);
        EXPECT_NEAR(box.min.y, at.y, 1e-3f);
        EXPECT_NEAR(box.width(), 160, 1e-3f);
        EXPECT_NEAR(box.height(), 100, 1e-3f);
        EXPECT_EQ(SplitLines(drawn[i].text), PlayerMovementDebug::Lines(m));
    }
    EXPECT_LT(drawn[0].rect.min.x, drawn[1].rect.min.x) << "the player to the right is drawn right";
}

TEST_F(MovementDebugDrawing, DrawsOnlyWhileTheSessionManagerAsks) {
    PlayerAt({0, 0, 5});
    struct Case {
        std::optional<bool> showDebugGUI;  // none: no session manager at all
        std::size_t boxes;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}, Case{std::nullopt, 0}}) {
        if (c.showDebugGUI) session->showDebugGUI = *c.showDebugGUI;
        if (!c.showDebugGUI) {
            scene.world->Destroy(session->gameObject());
            scene.world->Step();
        }
        EXPECT_EQ(Draw().size(), c.boxes)
            << (c.showDebugGUI ? (*c.showDebugGUI ? "on" : "off") : "no session manager");
    }
}

TEST_F(MovementDebugDrawing, TheInterfacePassDrawsItInDebugBuildsOnly) {
    PlayerMovement& m = PlayerAt({0, 0, 5});
    GuiSurface gui(kScreen);
    DrawInterfacePass(*scene.world, gui);
    if (!PlayerMovementDebug::k_DebugBuild) {
        EXPECT_TRUE(gui.commands().empty());
        return;
    }
    ASSERT_EQ(gui.commands().size(), 1u);
    EXPECT_EQ(SplitLines(gui.commands()[0].text), PlayerMovementDebug::Lines(m));
    EXPECT_EQ(&PlayerMovementDebug::Install(*scene.world), overlay) << "installed once";
}

}  // namespace
}  // namespace survival
