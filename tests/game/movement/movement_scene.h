#pragma once
// The default scene's geometry with one hand-built player (capsule, controller, health,
// endurance, movement, look) driven by scripted input on a manual clock.

#include <memory>

#include "engine/core/content.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/player_look.h"
#include "game/player/player_movement.h"
#include "game/survival/energies.h"
#include "tests/support/test_world.h"

namespace survival::test {

class MovementScene {
  public:
    /// `withScene`: the default world's geometry; otherwise an empty world.
    explicit MovementScene(bool withScene = true);

    /// A player with its feet at `feet`, standing on whatever is below.
    PlayerMovement& Player(const Vec3& feet);

    /// One frame: input first, as the window does, then the world.
    void Frame(float dt = 0.02f);
    void Frames(int count, float dt = 0.02f);
    /// Frames until `done` or `seconds` have passed; whether `done` came true.
    template <class F>
    bool Until(F done, double seconds) {
        for (double t = 0; t < seconds; t += 0.02) {
            Frame();
            if (done()) return true;
        }
        return false;
    }

    std::shared_ptr<const Content> content;
    std::unique_ptr<TestWorld> world;
    std::shared_ptr<ScriptedInput> input = std::make_shared<ScriptedInput>();
    PlayerMovement* movement = nullptr;
    PlayerLook* look = nullptr;
    CharacterControllerVelt* controller = nullptr;
    Health* health = nullptr;
    Endurance* endurance = nullptr;

  private:
    TempDir dir_;
};

}  // namespace survival::test
