#include "apps/survival/window_mode.h"

#include "apps/survival/bot/bot_verbs.h"
#include "apps/survival/client/client_app.h"
#include "apps/survival/game_world.h"
#include "apps/survival/window_chat_script.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/player/player_movement.h"
#include "game/survival/energies.h"
#include "game/ui/chat_window.h"

namespace survival {

namespace {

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
    auto walked = std::make_shared<double>(-1);
    window.onFrame = [walked, seconds](World& world) {
        PlayerMovement* player = LocalPlayer(world);
        if (!player) return;
        Input& input = Input::Of(world);
        if (*walked < 0) {
            *walked = 0;
            log::Info("walk: local player starts at " + Describe(player->transform().position()));
            input.Apply(InputEvent::OfText(InputEvent::Type::AxisOverride, "Vertical", 1));
        }
        *walked += world.time().deltaTime();
        if (*walked >= seconds)
            input.Apply(InputEvent::OfText(InputEvent::Type::AxisClear, "Vertical"));
    };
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

/// Presses `keys` one a second once the local player is in the world, and logs what its bag,
/// hotbar and stats hold at the end (for tests and demos).
void ScriptPresses(ClientOptions& window, const std::string& keys) {
    auto queue = std::make_shared<std::vector<KeyCode>>();
    std::size_t start = 0;
    while (start <= keys.size()) {
        const std::size_t end = std::min(keys.find(',', start), keys.size());
        const std::string name = keys.substr(start, end - start);
        if (const auto key = ParseKeyCode(name))
            queue->push_back(*key);
        else if (!name.empty())
            log::Warning("press: unknown key " + name);
        start = end + 1;
    }
    auto next = std::make_shared<double>(-1);
    auto released = std::make_shared<KeyCode>(KeyCode::None);
    const auto previous = window.onFrame;
    window.onFrame = [queue, next, released, previous](World& world) {
        if (previous) previous(world);
        if (!LocalPlayer(world)) return;
        Input& input = Input::Of(world);
        if (*released != KeyCode::None) {
            input.Apply(InputEvent::OfKey(InputEvent::Type::KeyUp, *released));
            *released = KeyCode::None;
        }
        const double now = world.time().time();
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

}  // namespace

int RunWindow(const Options& options, bool isClient) {
    ClientOptions window;
    window.mode = isClient ? ClientMode::Client : ClientMode::Host;
    window.connect = options.connect;
    window.port = static_cast<uint16_t>(options.port);
    window.scene = options.scene;
    window.content = LoadContentOrLog(options);
    if (!window.content) return 1;
    window.dataDir = options.dataFolder;
    window.screenshot = options.screenshot;
    window.frames = options.frames > 0 ? options.frames : 1;
    window.account = options.account;
    window.password = options.password;
    window.create = options.create;
    window.selectIndex = options.selectIndex;
    window.onWorldReady = [](World& world) {
        PhysicsWorld::Of(world);
        BuildNavMesh(world, NavMeshSettings{});
        UIChat::Create(world);
    };
    if (options.walk > 0) ScriptWalk(window, options.walk);
    if (!options.press.empty()) ScriptPresses(window, options.press);
    if (!options.chat.empty()) ScriptChat(window, options.chat);
    return RunClient(window);
}

}  // namespace survival
