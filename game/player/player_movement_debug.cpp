/*
 * Builds and draws one text box per player, holding its movement and replication figures. OnGUI
 * picks the main camera and passes it to Draw, which checks the session flag, projects each
 * PlayerMovement onto the screen, drops those that cannot be shown and labels the rest with the
 * text from Lines. No results are kept between frames: each draw looks up the session manager and
 * the players again.
 */
#include "game/player/player_movement_debug.h"

#include <charconv>

#include "engine/core/world.h"
#include "engine/presentation/camera.h"
#include "engine/ui/gui_surface.h"
#include "game/common/utils.h"
#include "game/controller/character_controller_velt.h"
#include "game/player/player_movement.h"
#include "game/session/session_manager.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

const char* Bool(bool value) {
    return value ? "True" : "False";
}

/// The shortest text that reads back as the same float ("-2.5", "0").
std::string Number(float value) {
    char buffer[32];
    // to_chars writes no terminating zero, so the string is built from the range up to result.ptr.
    // The shortest form of a float, such as "-1.1754944e-38" with 14 characters, fits well within
    // the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

PlayerMovementDebug& PlayerMovementDebug::Install(World& world) {
    // A second call gets the first overlay back; two overlays in one world would draw each label
    // twice.
    if (auto* existing = world.FindObjectOfType<PlayerMovementDebug>()) return *existing;
    return world.CreateObject("Movement Debug").AddComponent<PlayerMovementDebug>();
}

std::vector<std::string> PlayerMovementDebug::Lines(const PlayerMovement& movement) {
    const CharacterControllerVelt* controller = movement.controller();
    const SlidingState sliding = controller ? controller->slidingState() : SlidingState::NONE;
    std::vector<std::string> lines{
        std::string("grounded=") + Bool(controller && controller->isGrounded()),
        std::string("groundedT=") + Bool(movement.isGroundedWithinTolerance()),
        "lastFall=" + Number(movement.lastFall().y),
        "sliding=" + SlidingStateName(sliding),
    };
    // The local player's box ends after these four lines. Another player's gains up to five more
    // on the server: 4 + 5 = 9 lines, at 11 pixels each 99 of the box's 100.
    if (movement.isLocal()) return lines;
    if (const Health* health = movement.GetComponent<Health>())
        lines.push_back("health=" + std::to_string(health->current()) + "/" +
                        std::to_string(health->max()));
    lines.push_back("pending=" + std::to_string(movement.pendingMoves.size()));
    lines.push_back("route=" + std::to_string(movement.route));
    lines.push_back("combined=" + std::to_string(movement.combinedMoves));
    if (movement.isServer()) lines.push_back("rubbered=" + std::to_string(movement.rubbered));
    return lines;
}

bool PlayerMovementDebug::showDebugGUI() const {
    const SessionManager* session = world().FindObjectOfType<SessionManager>();
    return session && session->showDebugGUI;
}

void PlayerMovementDebug::Draw(GuiSurface& gui, const Camera& camera) const {
    if (!showDebugGUI()) return;
    const Vec3 eye = camera.transform().position();
    for (const PlayerMovement* movement : world().FindObjectsOfType<PlayerMovement>()) {
        const CharacterControllerVelt* controller = movement->controller();
        const Vec3 position = movement->transform().position();
        const Vec3 centre = controller ? controller->bounds().center : position;
        const Vec3 screen = camera.WorldToScreenPoint(centre, gui.screenSize());
        // A point behind the camera can still land inside the screen rectangle, so depth is tested
        // first. Written as a negation, the test also drops a NaN depth.
        if (!(screen.z > 0) || !Utils::IsPointInScreen({screen.x, screen.y}, gui.screenSize()))
            continue;
        // The fade is measured to the transform's position, not to the capsule centre that places
        // the box. Fully faded players are skipped before any text is built.
        const float opacity =
            movement->debugVisibilityCurve.Evaluate(math::Distance(eye, position));
        if (!(opacity > 0)) continue;
        std::string text;
        for (const std::string& line : Lines(*movement))
            text += (text.empty() ? "" : "\n") + line;
        gui.Label(ScreenRect::FromPositionSize({screen.x, screen.y}, k_BoxSize), std::move(text),
                  {0, 0, 0, opacity}, k_FontSize);
    }
}

void PlayerMovementDebug::OnGUI(GuiSurface& gui) {
    if constexpr (!k_DebugBuild) return;
    if (const Camera* camera = Camera::Main(world())) Draw(gui, *camera);
}

}  // namespace survival
