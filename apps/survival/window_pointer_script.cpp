/*
 * Plays a list of pointer and key steps against the running window, one step at a time.
 * ScriptPointer splits the text and installs a frame hook, which first finishes whatever is under
 * way (a tapped key, an approach, a move, a wait) and then passes the next step to Run. Steps that
 * last several frames leave their state in the shared PointerScript, and the hook carries them on
 * from there. Both hooks call the ones installed earlier first, and the exit hook logs the final
 * state.
 */
#include "apps/survival/window_pointer_script.h"

#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "apps/survival/bot/bot_verbs.h"
#include "apps/survival/window_station_log.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/items/item_definitions.h"
#include "game/items/item_drop.h"
#include "game/player/player.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/ui/ui_drag_and_dropable.h"
#include "game/ui/ui_show_tool_tip.h"

namespace survival {

namespace {

// Spreads a move over several frames, so the interface sees a path of positions instead of one
// jump.
constexpr int kMoveFrames = 6;
constexpr const char* kWindows[] = {"InventoryWindow", "EquipmentWindow"};

// Progress of the script between frames. At most one of the approach, the move and the wait is
// under way at a time, because the hook starts no new step until the current one is done.
struct PointerScript {
    std::vector<std::string> steps;
    std::size_t next = 0;
    // Frames to let pass after the local player appears before the first step runs.
    int settle = 60;
    // Where the script takes the pointer to be. Moves start from here, `by` adds to it and `wheel`
    // reports it, so it must follow each MouseMove that is sent.
    Vec2 position{640, 512};
    // A move in progress: from, to and the frames left.
    Vec2 from{0, 0}, to{0, 0};
    int moveFrames = 0;
    // Game time at which a wait ends, or -1 when there is none.
    double waitUntil = -1;
    // Key to lift on the next frame, or None. Only the `key` verb sets it; `hold` leaves the key
    // down until a `release` step.
    KeyCode tapped = KeyCode::None;
    // An approach in progress: to the nearest furnace (or box), until then.
    bool approaching = false;
    bool approachFurnace = false;
    double approachUntil = 0;
    StationWindowLines stations;
};

std::string Describe(Vec2 v) {
    return std::to_string(static_cast<int>(v.x)) + " " + std::to_string(static_cast<int>(v.y));
}

/// Where "@KIND#INDEX" or "@WINDOW" lies, if it is on screen.
std::optional<Vec2> Find(World& world, const std::string& target) {
    // The caller has already removed the '@'. "InventorySlot#1" splits into the tag
    // "InventorySlot" and the object name "1"; a target without '#' is looked up by name instead.
    const auto hash = target.find('#');
    if (hash != std::string::npos) {
        const std::string kind = target.substr(0, hash), index = target.substr(hash + 1);
        for (UIDragAndDropable* slot : world.FindObjectsOfType<UIDragAndDropable>())
            if (slot->gameObject().tag() == kind && slot->gameObject().name() == index)
                if (const auto* rect = slot->GetComponent<UiRect>()) return rect->rect().center();
        return std::nullopt;
    }
    GameObject* named = world.FindByName(target);
    if (!named || !named->activeInHierarchy()) return std::nullopt;
    // A window is grabbed by its title bar, so a direct child named "Title" takes precedence over
    // the element's own centre.
    for (Transform* child : named->transform().children())
        if (child->gameObject().name() == "Title")
            if (const auto* rect = child->gameObject().GetComponent<UiRect>())
                return rect->rect().center();
    // Not a window: the element itself (a button).
    if (const auto* rect = named->GetComponent<UiRect>()) return rect->rect().center();
    return std::nullopt;
}

void LogWindows(World& world) {
    for (const char* name : kWindows)
        if (GameObject* window = world.FindByName(name))
            if (const auto* rect = window->GetComponent<UiRect>())
                log::Info(std::string("pointer: ") + name + " at " + Describe(rect->rect().min));
}

void LogTooltips(World& world) {
    for (UIShowToolTip* tip : world.FindObjectsOfType<UIShowToolTip>())
        if (GameObject* box = tip->current()) {
            const Text* text = box->GetComponentInChildren<Text>(true);
            std::string shown = text ? text->text : "";
            // Line breaks become '|' so that a tooltip of several lines stays on one log line.
            for (char& c : shown)
                if (c == '\n') c = '|';
            log::Info("pointer: tooltip: " + shown);
        }
}

void LogState(World& world) {
    Player* player = Player::localPlayer(world);
    // Each part is dereferenced below, so nothing is logged unless all of them exist.
    if (!player || !player->inventory() || !player->hotbar() || !player->equipment()) return;
    log::Info("pointer: " + ItemSlotsLine("inventory", *player->inventory()));
    log::Info("pointer: " + ItemSlotsLine("hotbar", *player->hotbar()));
    log::Info("pointer: " + ItemSlotsLine("equipment", *player->equipment()));
    const ItemDefinitions& items = ItemDefinitionsOf(world);
    std::string drops;
    for (const ItemDrop* drop : world.FindObjectsOfType<ItemDrop>()) {
        const ScriptableItem* data = items.Find(drop->item.get().hash);
        // Leaves out drops whose item is not among the definitions and drops with nothing left in
        // them.
        if (!data || drop->amount.get() <= 0) continue;
        drops +=
            (drops.empty() ? "" : ", ") + data->name() + " x" + std::to_string(drop->amount.get());
    }
    log::Info("pointer: drops: " + drops);
    LogWindows(world);
}

/// Walks and turns towards the nearest furnace or box, one frame of it; ends standing at it
/// and facing it (or after a time-out).
void Approach(World& world, const Player& player, PointerScript& s) {
    Input& input = Input::Of(world);
    const Transform& body = player.transform();
    // Chosen again on each frame from the current position, so the target can change if another
    // station becomes the nearest on the way.
    GameObject* station = NearestStation(world, body.position(), s.approachFurnace);
    // An empty result while a station exists means there is nothing left to steer, which the code
    // below takes as having arrived.
    const auto steer =
        station ? SteerToStation(body, station->transform().position()) : std::nullopt;
    const bool late = world.time().time() > s.approachUntil;
    // The overrides are sent again each frame with fresh values, as the turn and the forward push
    // change while the player closes in.
    if (station && steer && !late) {
        input.Apply(InputEvent::OfText(InputEvent::Type::AxisOverride, "Horizontal2", steer->turn));
        input.Apply(InputEvent::OfText(InputEvent::Type::AxisOverride, "Vertical", steer->forward));
        return;
    }
    // Reached on arrival, on a time-out or when no station is found. Both axes must be released in
    // each case, or the player would go on walking or turning.
    input.Apply(InputEvent::OfText(InputEvent::Type::AxisClear, "Horizontal2"));
    input.Apply(InputEvent::OfText(InputEvent::Type::AxisClear, "Vertical"));
    s.approaching = false;
    // Arrival is tested without the time limit, so reaching the station on the very frame the time
    // runs out still counts as success.
    if (station && !steer)
        log::Info("pointer: at " + station->name());
    else
        log::Warning(std::string("pointer: could not reach a ") +
                     (s.approachFurnace ? "furnace" : "box"));
}

/// Runs one step; false while it still needs frames.
bool Run(World& world, PointerScript& s, const std::string& step) {
    Input& input = Input::Of(world);
    std::istringstream words(step);
    std::string verb;
    words >> verb;
    // Only records the move; the frame hook sends the positions. The start is the current pointer
    // position, so moves join up.
    auto moveTo = [&](Vec2 target) {
        s.from = s.position;
        s.to = target;
        s.moveFrames = kMoveFrames;
    };
    if (verb == "move") {
        std::string first;
        words >> first;
        if (!first.empty() && first[0] == '@') {
            const auto at = Find(world, first.substr(1));
            if (!at) {
                // A missing target is logged and the step dropped. The pointer stays where it was,
                // and the following steps act from there.
                log::Warning("pointer: " + first + " is not on screen");
                return true;
            }
            moveTo(*at);
        } else {
            float y = 0;
            words >> y;
            moveTo({std::stof(first), y});
        }
    } else if (verb == "by") {
        float dx = 0, dy = 0;
        words >> dx >> dy;
        moveTo(s.position + Vec2{dx, dy});
    } else if (verb == "wheel") {
        float notches = 0;
        words >> notches;
        input.Apply(InputEvent::OfPointer(InputEvent::Type::MouseWheel, s.position, {0, notches}));
    } else if (verb == "down" || verb == "up") {
        // Carries no position, so the press or release applies wherever earlier moves have left
        // the pointer. A drag is therefore `down`, a move, then `up`.
        input.Apply(InputEvent::OfKey(
            verb == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, KeyCode::Mouse0));
    } else if (verb == "key" || verb == "hold" || verb == "release") {
        std::string name;
        words >> name;
        const auto key = ParseKeyCode(name);
        if (!key) {
            log::Warning("pointer: unknown key " + name);
            return true;
        }
        input.Apply(InputEvent::OfKey(
            verb == "release" ? InputEvent::Type::KeyUp : InputEvent::Type::KeyDown, *key));
        // Asks the hook to send the key up on the next frame, before any other step can start.
        if (verb == "key") s.tapped = *key;
    } else if (verb == "wait") {
        double seconds = 0;
        words >> seconds;
        s.waitUntil = world.time().time() + seconds;
    } else if (verb == "tooltip") {
        LogTooltips(world);
    } else if (verb == "windows") {
        LogWindows(world);
    } else if (verb == "state") {
        LogState(world);
    } else if (verb == "stations") {
        // No described line is ever an empty string, so cleared values differ from all three and
        // the next frame logs each of them.
        s.stations = {};  // logs every line again
    } else if (verb == "approach") {
        std::string what;
        words >> what;
        if (what != "furnace" && what != "box") {
            log::Warning("pointer: approach takes furnace or box");
            return true;
        }
        s.approaching = true;
        s.approachFurnace = what == "furnace";
        // Allows 30 seconds of game time before the approach is given up.
        s.approachUntil = world.time().time() + 30;
    } else if (!verb.empty()) {
        log::Warning("pointer: unknown step " + step);
    }
    return true;
}

}  // namespace

void ScriptPointer(ClientOptions& window, const std::string& script) {
    auto s = std::make_shared<PointerScript>();
    std::size_t start = 0;
    while (start <= script.size()) {
        // The min turns "no more semicolons" into the end of the text. Blank pieces are kept as
        // steps; Run finds no verb in them and does nothing, which costs one frame.
        const std::size_t end = std::min(script.find(';', start), script.size());
        s->steps.push_back(script.substr(start, end - start));
        start = end + 1;
    }
    const auto before = window.onFrame;
    window.onFrame = [s, before](World& world) {
        if (before) before(world);
        Input& input = Input::Of(world);
        // Comes before the player check, so a tapped key is lifted even if the player has gone.
        // Returning here keeps the next step off the frame of the release.
        if (s->tapped != KeyCode::None) {
            input.Apply(InputEvent::OfKey(InputEvent::Type::KeyUp, s->tapped));
            s->tapped = KeyCode::None;
            return;
        }
        Player* player = Player::localPlayer(world);
        if (!player) return;
        // Runs ahead of the settling, moving and waiting checks, so window changes are logged on
        // those frames too.
        LogStationWindowChanges(world, "pointer: ", s->stations);
        if (s->settle-- > 0) return;
        if (s->approaching) {
            Approach(world, *player, *s);
            return;
        }
        if (s->moveFrames > 0) {
            // The counter drops before it is used, so t runs from 1/6 to exactly 1 in six frames.
            // A move from x 640 to 700 sends 650, 660, 670, 680, 690 and 700.
            const float t = 1.0f - static_cast<float>(--s->moveFrames) / kMoveFrames;
            s->position = s->from + (s->to - s->from) * t;
            input.Apply(InputEvent::OfPointer(InputEvent::Type::MouseMove, s->position));
            return;
        }
        if (s->waitUntil >= 0) {
            // Once the time is reached the wait is cleared and the next step runs on this same
            // frame.
            if (world.time().time() < s->waitUntil) return;
            s->waitUntil = -1;
        }
        if (s->next < s->steps.size()) Run(world, *s, s->steps[s->next++]);
    };
    const auto exit = window.onExit;
    window.onExit = [exit](World& world) {
        if (exit) exit(world);
        LogState(world);
    };
}

}  // namespace survival
