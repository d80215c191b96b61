/*
 * Opens the game window as client or host and attaches the scripted behaviour that the options ask
 * for. RunWindow copies the options into one ClientOptions, lets the Script helpers install
 * onFrame and onExit hooks on it, then hands it to RunClient. The hooks run after their helpers
 * have returned, so they keep their progress in shared_ptr captures. ScriptWalk and ScriptBuild
 * assign the hooks outright, while ScriptPresses and LogCountdown save the earlier hook and call
 * it first, so the order of installation in RunWindow matters.
 */
#include "apps/survival/window_mode.h"

#include "apps/survival/bot/bot_verbs.h"
#include "apps/survival/client/client_app.h"
#include "apps/survival/game_world.h"
#include "apps/survival/window_chat_script.h"
#include "apps/survival/window_pointer_script.h"
#include "apps/survival/window_touch_script.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/physics_world.h"
#include "engine/presentation/camera.h"
#include "game/items/usable_item.h"
#include "engine/ui/text.h"
#include "game/items/usable_item.h"
#include "game/match/game_manager.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/player/player_look.h"
#include "game/player/player_movement.h"
#include "game/stations/player_construction.h"
#include "game/stations/structure.h"
#include "game/survival/energies.h"
#include "game/ui/chat_window.h"
#include "game/ui/hud.h"
#include "game/ui/hud_layout.h"
#include "game/ui/hud_touch_controls.h"
#include "game/ui/lobby_layout.h"

namespace survival {

namespace {

// Returns null while no movement component belongs to the local player. The frame hooks take that
// as "not in the world yet" and try again on the next frame.
PlayerMovement* LocalPlayer(World& world) {
    for (PlayerMovement* movement : world.FindObjectsOfType<PlayerMovement>())
        if (movement->isLocalPlayer()) return movement;
    return nullptr;
}

std::string Describe(const Vec3& v) {
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

/// Walks the local player forward for `seconds` of game time once it is in the world, and
/// reports where it and the camera ended (for tests and demos).
void ScriptWalk(ClientOptions& window, float seconds) {
    // Game seconds walked so far, with -1 meaning the walk has not begun. It is shared because the
    // hook outlives this call and cannot change a value it captured by copy.
    auto walked = std::make_shared<double>(-1);
    window.onFrame = [walked, seconds](World& world) {
        PlayerMovement* player = LocalPlayer(world);
        if (!player) return;
        Input& input = Input::Of(world);
        // Runs on the first frame that has a local player. The axis override is sent once and
        // stays in force until the AxisClear below, so the walk needs no event per frame.
        if (*walked < 0) {
            *walked = 0;
            log::Info("walk: local player starts at " + Describe(player->transform().position()));
            input.Apply(InputEvent::OfText(InputEvent::Type::AxisOverride, "Vertical", 1));
        }
        *walked += world.time().deltaTime();
        // Time is added up from deltaTime, so the walk ends on the first frame at or past the
        // limit. With 0.25 s frames and a limit of 0.6 it ends on the third frame, at 0.75.
        if (*walked >= seconds)
            input.Apply(InputEvent::OfText(InputEvent::Type::AxisClear, "Vertical"));
    };
    // The player and the camera are looked up afresh, because either may be absent by the time the
    // window closes.
    window.onExit = [](World& world) {
        PlayerMovement* player = LocalPlayer(world);
        const Camera* camera = Camera::Main(world);
        if (!player || !camera) {
            log::Warning("walk: no local player in the world");
            return;
        }
        log::Info("walk: local player ends at " + Describe(player->transform().position()) +
                  "; camera at " + Describe(camera->transform().position()));
    };
}

/// Selects a hotbar slot and looks down once the local player is in the world, optionally uses
/// the item after a moment, and reports what the construction preview showed (for tests and
/// demos of building).
void ScriptBuild(ClientOptions& window, int slot, float pitch, bool place) {
    // Counts frames since the player, hotbar and camera were all present. It starts at -1 so that
    // the first increment gives 0, the frame that does the set-up.
    auto frames = std::make_shared<int>(-1);
    window.onFrame = [frames, slot, pitch, place](World& world) {
        PlayerMovement* movement = LocalPlayer(world);
        Player* player = movement ? movement->GetComponent<Player>() : nullptr;
        PlayerHotbar* hotbar = player ? player->hotbar() : nullptr;
        PlayerLook* look = player ? player->GetComponent<PlayerLook>() : nullptr;
        // Returning before the increment keeps the count at rest until everything needed exists,
        // so the set-up on frame 0 cannot be missed.
        if (!hotbar || !look || !look->camera()) return;
        if (++*frames == 0) {
            hotbar->PressKey(slot);
            // Rotates about the camera's own right axis, adding the pitch to whatever tilt it
            // already has. Doing this once matters, since a repeat on each frame would keep
            // turning the view.
            look->camera()->transform().Rotate(vec3::right, pitch, Space::Self);
        }
        // Waits 30 frames after the slot was selected before using the item. The equality test
        // makes this a single attempt, even if that attempt places nothing.
        if (place && *frames == 30)
            if (const UsableItem* item = hotbar->GetCurrentUsableItemOrHands())
                hotbar->TryUseItem(*item, true);
    };
    window.onExit = [](World& world) {
        PlayerMovement* movement = LocalPlayer(world);
        const auto* construction =
            movement ? movement->GetComponent<PlayerConstruction>() : nullptr;
        if (!construction) {
            log::Warning("build: no local player in the world");
            return;
        }
        const std::size_t structures = world.FindObjectsOfType<Structure>().size();
        // The position is added only when a preview exists, which also keeps the null preview from
        // being dereferenced. The structure count covers the whole world, not just what this
        // script placed.
        log::Info(std::string("build: preview ") +
                  (!construction->preview()          ? "none"
                   : construction->previewCanBuild() ? "can be built"
                                                     : "cannot be built") +
                  (construction->preview()
                       ? " at " + Describe(construction->preview()->transform().position())
                       : std::string()) +
                  "; structures " + std::to_string(structures));
    };
}

/// Logs what the HUD shows whenever it changes, for the scripts' logs:
/// "hud: health 100 / 130; ammo 0 / 0".
void LogHudChanges(World& world, std::string& last) {
    const UIHud* hud = world.FindObjectOfType<UIHud>();
    const Text* health = hud ? hud->healthStatus.Get() : nullptr;
    const Text* ammo = hud ? hud->ammoText.Get() : nullptr;
    // Skips frames on which the HUD is not built or its health text is still blank, so the log
    // does not open with an empty reading.
    if (!health || !ammo || health->text.empty()) return;
    const std::string line = "hud: health " + health->text + "; ammo " + ammo->text;
    if (line != last) log::Info(line);
    last = line;
}

/// Presses `keys` one a second once the local player is in the world, and logs what its bag,
/// hotbar and stats hold at the end (for tests and demos).
void ScriptPresses(ClientOptions& window, const std::string& keys) {
    // Parsed once up front, so unknown names are reported before the window opens. For "Tab,I" the
    // loop cuts "Tab" at 0 to 3, moves start to 4, cuts "I" up to the end at 5, and stops with
    // start at 6.
    auto queue = std::make_shared<std::vector<KeyCode>>();
    std::size_t start = 0;
    while (start <= keys.size()) {
        // find returns npos when no comma is left, and the min turns that into the end of the
        // string, so the last name needs no special case.
        const std::size_t end = std::min(keys.find(',', start), keys.size());
        const std::string name = keys.substr(start, end - start);
        if (const auto key = ParseKeyCode(name))
            queue->push_back(*key);
        else if (!name.empty())
            log::Warning("press: unknown key " + name);
        start = end + 1;
    }
    // Game time of the next press, or -1 until the player is first seen.
    auto next = std::make_shared<double>(-1);
    auto released = std::make_shared<KeyCode>(KeyCode::None);
    auto hud = std::make_shared<std::string>();
    // Keeps the hook installed before this one. It is called at the top of the new hook, ahead of
    // the early returns, so it still runs on frames where this script has nothing to do.
    const auto previous = window.onFrame;
    window.onFrame = [queue, next, released, hud, previous](World& world) {
        if (previous) previous(world);
        if (!LocalPlayer(world)) return;
        LogHudChanges(world, *hud);
        Input& input = Input::Of(world);
        // Lifts the key pressed on an earlier frame before anything else is pressed, so that key
        // down and key up fall on different frames.
        if (*released != KeyCode::None) {
            input.Apply(InputEvent::OfKey(InputEvent::Type::KeyUp, *released));
            *released = KeyCode::None;
        }
        const double now = world.time().time();
        // Leaves one second between the player's arrival and the first press. A player first seen
        // at 12.0 gets its first key at 13.0 and the second no sooner than 14.0.
        if (*next < 0) *next = now + 1;
        if (queue->empty() || now < *next) return;
        const KeyCode key = queue->front();
        queue->erase(queue->begin());
        log::Info("press: " + std::string(KeyName(key)));
        input.Apply(InputEvent::OfKey(InputEvent::Type::KeyDown, key));
        *released = key;
        *next = now + 1;
    };
    const auto exit = window.onExit;
    window.onExit = [exit](World& world) {
        if (exit) exit(world);
        // The earlier exit hook has already reported by now, so this summary follows its lines in
        // the log.
        Player* player = Player::localPlayer(world);
        if (!player || !player->inventory() || !player->hotbar()) return;
        log::Info("press: " + ItemSlotsLine("inventory", *player->inventory()));
        log::Info("press: hotbar: selection=" + std::to_string(player->hotbar()->selection.get()) +
                  " " + ItemSlotsLine("slots", *player->hotbar()));
        const Health* health = player->health();
        if (health)
            log::Info("press: health=" + std::to_string(health->current()) + "/" +
                      std::to_string(health->max()));
    };
}

/// Logs each text of the match's countdown line as it shows ("countdown: Zombies incoming in
/// X"), for the scripts' logs.
void LogCountdown(ClientOptions& window) {
    // Starts empty, so a counter that is blank from the outset logs nothing. A line that turns
    // blank after showing text is logged as "over".
    auto last = std::make_shared<std::string>();
    const auto previous = window.onFrame;
    window.onFrame = [previous, last](World& world) {
        if (previous) previous(world);
        // Searched again each frame, so a counter that appears late, or is replaced, is still
        // picked up.
        const GameObject* counter = world.FindWithTag(GameManager::k_CounterTag);
        const Text* text = counter ? counter->GetComponent<Text>() : nullptr;
        if (!text || text->text == *last) return;
        *last = text->text;
        log::Info("countdown: " + (last->empty() ? std::string("over") : *last));
    };
}

/// The worlds the lobby offers, by their scenes' build indexes.
std::vector<Location> Locations(const Content& content) {
    // The 0 in each entry is a placeholder for the scene index, which the loop below fills in from
    // the loaded content.
    const std::vector<Location> offered{
        {"The Valley",
         0,
         {0.36f, 0.55f, 0.27f, 1},
         "Houses, furnaces and a lake in a green valley. Monsters roam the corners; build, "
         "craft and stay alive as long as you like."},
        {"The Arena",
         0,
         {0.76f, 0.66f, 0.45f, 1},
         "A walled square of sand. The zone closes in, a zombie comes after ten seconds, and "
         "the last one standing wins the round."}};
    // Runs parallel to the offered list: entry i here names the scene of entry i there. A new
    // location needs an entry at the same position in both.
    const char* scenes[] = {"World", "Arena"};
    std::vector<Location> locations;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const int index = content.BuildIndexOf(scenes[i]);
        // A scene that the content does not list has a negative index, and its location is left
        // out of the lobby.
        if (index < 0) continue;
        locations.push_back(offered[i]);
        locations.back().sceneIndex = index;
    }
    return locations;
}

}  // namespace

int RunWindow(const Options& options, bool isClient) {
    ClientOptions window;
    window.mode = isClient ? ClientMode::Client : ClientMode::Host;
    window.connect = options.connect;
    window.port = static_cast<uint16_t>(options.port);
    window.scene = options.scene;
    window.content = LoadContentOrLog(options);
    // Without content there is no window to open, and 1 becomes the result. Later lines
    // dereference this pointer, so the check has to come first.
    if (!window.content) return 1;
    window.dataDir = options.dataFolder;
    window.screenshot = options.screenshot;
    // Zero or negative counts become 1.
    window.frames = options.frames > 0 ? options.frames : 1;
    window.account = options.account;
    window.password = options.password;
    window.create = options.create;
    window.selectIndex = options.selectIndex;
    window.touch = options.touch;
    // A scene or an account to log in with goes straight into the world.
    window.frontEnd = !options.sceneGiven && options.account.empty();
    window.locations = Locations(*window.content);
    // Captures the options by value, so the hook does not depend on the caller's object staying
    // alive.
    window.onWorldReady = [options](World& world) {
        ApplyRoundOptions(world, options);
        PhysicsWorld::Of(world);
        BuildNavMesh(world, NavMeshSettings{});
        UIChat::Create(world);
        BuildHud(world, {UITouchControls::Of(world) != nullptr});
        BuildMatchHud(world);
    };
    // These two replace the hooks, so they must come before the scripts that chain. If both are
    // asked for, the build script takes the walk's place.
    if (options.walk > 0) ScriptWalk(window, options.walk);
    if (options.buildSlot >= 0)
        ScriptBuild(window, options.buildSlot, options.pitch, options.place);
    if (!options.press.empty()) ScriptPresses(window, options.press);
    if (!options.chat.empty()) ScriptChat(window, options.chat);
    if (!options.pointer.empty()) ScriptPointer(window, options.pointer);
    if (!options.touchScript.empty()) ScriptTouches(window, options.touchScript);
    // Installed last, so its hook is the outermost one: it calls the scripts' hooks first and then
    // reads the countdown on the same frame.
    LogCountdown(window);
    return RunClient(window);
}

}  // namespace survival
