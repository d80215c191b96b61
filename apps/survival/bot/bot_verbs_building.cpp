/*
 * Gives bots verbs to place, turn and walk into structures and to work doors, plus a printer that
 * lists structures. Each factory checks its arguments without a world and returns a task that
 * looks up the player when it is stepped. Build, rotate and door send a command once and then
 * watch this client's world for the result, so success means the change was seen here, not merely
 * requested. Pass sends no command: it steers through the input axes frame by frame and reports
 * where the walk ended.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>

#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_interaction.h"
#include "game/player/player_movement.h"
#include "game/stations/door.h"
#include "game/stations/player_construction.h"
#include "game/stations/structure.h"

namespace survival {

namespace {

// Seconds of world time that `SendAndWait` allows between sending and seeing the result.
constexpr double kReplyTimeout = 3;

// The whole text must be the number: "1.5m" and "" are refused. `from_chars` also accepts "inf"
// and "nan", which is why the finite check is needed.
std::optional<float> ParseFloat(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Streams keep six significant digits by default, so 1234.567 prints as 1234.57.
std::string Text(const Vec3& v) {
    std::ostringstream line;
    line << v.x << "," << v.y << "," << v.z;
    return line.str();
}

// Tagged objects without a `Structure` component are left out, and the order is the one the
// world's tag search gives.
std::vector<Structure*> StructuresOf(World& world) {
    std::vector<Structure*> found;
    for (GameObject* object : world.FindObjectsWithTag("Structure"))
        if (Structure* s = object->GetComponent<Structure>()) found.push_back(s);
    return found;
}

/// A task that sends once, then waits on the world until `done` holds.
std::unique_ptr<BotTask> SendAndWait(std::function<std::optional<std::string>(BotContext&)> send,
                                     std::function<std::optional<std::string>(BotContext&)> done,
                                     std::string timeoutText) {
    // Doubles as the "not sent yet" flag while negative. It sits behind a shared pointer because
    // the lambda's own copies are const and the value must last from one step to the next.
    auto deadline = std::make_shared<double>(-1);
    return MakeBotTask([=](BotContext& context, BotTask& task) {
        const double now = context.world.time().time();
        if (*deadline < 0) {
            *deadline = now + kReplyTimeout;
            // Runs on the first step only, since the deadline is already set. A refusal ends the
            // task before `done` is ever asked.
            if (auto error = send(context)) {
                task.failure = *error;
                return BotTask::Status::Failed;
            }
        }
        // Asked in the same step as the send, so a state that already holds finishes at once. It
        // also comes before the deadline test: after a send at 10, a result first seen in a step
        // at 13.1 still counts, while a step at 13 without one fails.
        if (auto line = done(context)) {
            context.print(*line);
            return BotTask::Status::Done;
        }
        if (now < *deadline) return BotTask::Status::Running;
        task.failure = timeoutText;
        return BotTask::Status::Failed;
    });
}

// Accepts whole numbers from 0 to 99, also written as "2.0"; "1.5" fails because its floor is 1.
// The range is checked before the cast so the conversion always fits.
std::optional<int32_t> ParseSlot(const std::string& text) {
    const auto parsed = ParseFloat(text);
    if (!parsed || *parsed < 0 || *parsed >= 100 || std::floor(*parsed) != *parsed)
        return std::nullopt;
    return static_cast<int32_t>(*parsed);
}

/// A trailing hotbar slot selects it first (until the hotbar has a verb of its own for that).
void SelectSlot(PlayerHotbar& hotbar, const std::optional<int32_t>& slot) {
    // Without a slot the current selection stays as it is.
    if (!slot) return;
    hotbar.CallCommand<&PlayerHotbar::CmdSelect>(*slot);
    hotbar.selection = *slot;  // predicted, so the item is known before the server answers
}

std::unique_ptr<BotTask> Build(const BotAction& action, std::string& error) {
    std::vector<std::string> args = action.args;
    std::optional<int32_t> slot;
    // An even count can only mean a trailing slot: "ahead 3" or "1 0 2 5". Once it is removed, one
    // or three arguments remain for the checks below.
    if (args.size() == 2 || args.size() == 4) {
        slot = ParseSlot(args.back());
        args.pop_back();
        // Emptying the list makes a bad slot fail the target check below, so it gets the same
        // usage error.
        if (!slot) args.clear();
    }
    std::optional<Vec3> point;
    if (args.size() == 3) {
        const auto x = ParseFloat(args[0]), y = ParseFloat(args[1]), z = ParseFloat(args[2]);
        if (x && y && z) point = Vec3{*x, *y, *z};
    }
    if (!point && !(args.size() == 1 && args[0] == "ahead")) {
        error = "build takes X Y Z or ahead, then optionally a hotbar SLOT";
        return nullptr;
    }
    // Carries the structure count from the send lambda to the done lambda, which hold separate
    // copies of the pointer to one value.
    auto before = std::make_shared<std::size_t>(0);
    auto aim = std::make_shared<Vec3>();
    return SendAndWait(
        [=](BotContext& context) -> std::optional<std::string> {
            Player* player = context.localPlayer();
            auto* construction = player ? player->GetComponent<PlayerConstruction>() : nullptr;
            PlayerHotbar* hotbar = player ? player->hotbar() : nullptr;
            if (!construction || !hotbar) return "no structure item is selected";
            SelectSlot(*hotbar, slot);
            // Must follow `SelectSlot`, whose local write lets this lookup answer for the new slot
            // in the same step.
            if (!construction->GetCurrentStructure()) return "no structure item is selected";
            // Ahead: the ground in front of the feet where the preview meets it.
            const StructureItem& item = *construction->GetCurrentStructure();
            const Vec3 feet = player->transform().position();
            const float height = player->look()->lookOrigin().y - feet.y;
            // The preview distance is the slanted side of a right triangle and the eye height its
            // upright side, so this is the base along the ground. Distance 2.5 and height 1.5 give
            // sqrt(6.25 - 2.25) = 2. When the eye is higher than the distance, the max keeps the
            // root valid and the target falls at the feet.
            const float reach = std::sqrt(
                std::max(item.previewDistance * item.previewDistance - height * height, 0.0f));
            *aim = point ? *point : feet + player->transform().forward() * reach;
            *before = StructuresOf(context.world).size();
            // The count above is taken before this command goes out, so that a new structure shows
            // as growth. A point given by the script is sent as written, with no range check here.
            hotbar->CallCommand<&PlayerHotbar::CmdUseItem>(hotbar->selection.get(), *aim);
            return std::nullopt;
        },
        [=](BotContext& context) -> std::optional<std::string> {
            const auto now = StructuresOf(context.world);
            // Growth of the count is the sign of success. It also proves the list is not empty, so
            // `back()` below is valid.
            if (now.size() <= *before) return std::nullopt;
            const Structure* placed = now.back();
            return "built " + placed->name() + " at " + Text(placed->transform().position());
        },
        "nothing was built");
}

std::unique_ptr<BotTask> Rotate(const BotAction& action, std::string& error) {
    const std::optional<int32_t> slot =
        action.args.size() == 1 ? ParseSlot(action.args[0]) : std::nullopt;
    // An absent slot and a malformed one both parse to nullopt, so the argument count has to tell
    // them apart.
    if (action.args.size() > 1 || (action.args.size() == 1 && !slot)) {
        error = "rotate takes an optional hotbar SLOT";
        return nullptr;
    }
    auto wanted = std::make_shared<int32_t>(0);
    return SendAndWait(
        [=](BotContext& context) -> std::optional<std::string> {
            Player* player = context.localPlayer();
            auto* construction = player ? player->GetComponent<PlayerConstruction>() : nullptr;
            if (player && player->hotbar()) SelectSlot(*player->hotbar(), slot);
            const StructureItem* item =
                construction ? construction->GetCurrentStructure() : nullptr;
            if (!item) return "no structure item is selected";
            // The next rotation wraps around: with 4 rotations, index 3 leads to 0. An index of 5
            // is first brought into range as 1 and leads to 2. With a single rotation, index 0
            // leads to 0 and the wait ends at once.
            const auto count = static_cast<int32_t>(item->availableRotations.size());
            *wanted = (construction->rotationIndex.get() % count + 1) % count;
            // The index is not written locally, unlike the hotbar selection, so the wait below
            // sees the change only when it arrives in the component.
            construction->CallCommand<&PlayerConstruction::CmdSetRotationIndex>(*wanted);
            return std::nullopt;
        },
        [=](BotContext& context) -> std::optional<std::string> {
            auto* construction = context.localPlayer()->GetComponent<PlayerConstruction>();
            if (construction->rotationIndex.get() != *wanted) return std::nullopt;
            return "rotation: " + std::to_string(*wanted);
        },
        "the rotation did not change");
}

// Measures straight-line distance in all three dimensions to the door's own position. Returns
// nullptr when the world has no door; on a tie the first one found stays.
Door* NearestDoor(BotContext& context, const Vec3& from) {
    Door* nearest = nullptr;
    float best = 0;
    for (Door* door : context.world.FindObjectsOfType<Door>()) {
        const float d = glm::distance(from, door->transform().position());
        // The null test takes the first door whatever its distance, since `best` starts at 0 and
        // nothing could be below it.
        if (!nearest || d < best) nearest = door, best = d;
    }
    return nearest;
}

std::unique_ptr<BotTask> UseDoor(const BotAction& action, std::string& error) {
    if (action.args.size() != 1 || (action.args[0] != "open" && action.args[0] != "close")) {
        error = "door takes open or close";
        return nullptr;
    }
    const bool open = action.args[0] == "open";
    // Remembers the door that was picked, so the wait checks that one even if another becomes the
    // nearest.
    auto target = std::make_shared<Ref<GameObject>>();
    return SendAndWait(
        [=](BotContext& context) -> std::optional<std::string> {
            Player* player = context.localPlayer();
            PlayerInteraction* interaction = player ? player->interaction() : nullptr;
            const ILookSource* look = player ? player->look() : nullptr;
            // A missing player leaves `look` null and so `door` null, which ends in the same
            // refusal as a world without doors.
            Door* door = look ? NearestDoor(context, look->lookOrigin()) : nullptr;
            if (!door || !interaction) return "no door in sight";
            *target = Ref<GameObject>(door->gameObject());
            // The interact command carries a point, not the wanted state, so nothing is sent to a
            // door that already has it. The done check then succeeds in this same step.
            if (door->open.get() == open) return std::nullopt;
            // Aim at the middle of the leaf: the server repeats the ray from its own view.
            const Collider* leaf = door->GetComponent<Collider>();
            const Vec3 at = leaf ? leaf->bounds().center : door->transform().position();
            interaction->CallCommand<&PlayerInteraction::CmdInteract>(at);
            return std::nullopt;
        },
        [=](BotContext&) -> std::optional<std::string> {
            GameObject* object = target->Get();
            Door* door = object ? object->GetComponent<Door>() : nullptr;
            // A door that can no longer be found counts as not there yet, so the task runs on to
            // its timeout.
            if (!door || door->open.get() != open) return std::nullopt;
            return std::string("door: ") + (open ? "open" : "closed");
        },
        "the door did not " + action.args[0]);
}

// Releases the two axes that `Pass` drives. A finished task gets no further step, so it must do
// this before it returns Done.
void Stand(ScriptedInput& input) {
    input.HoldAxis("Horizontal2", 0);
    input.HoldAxis("Vertical", 0);
}

/// This client's structures stop colliding (ghost) or collide again.
void SetStructuresSolid(World& world, bool solid) {
    // Affects the structures present at the moment of the call, including colliders on their child
    // objects.
    for (Structure* s : StructuresOf(world))
        for (Collider* collider : s->gameObject().GetComponentsInChildren<Collider>(true))
            collider->SetEnabled(solid);
}

// Leaves out the height and rounds to one decimal: x 3.14 and z -2.06 become "3.1,-2.1".
std::string Flat(const Vec3& v) {
    std::ostringstream line;
    line << std::round(v.x * 10) / 10 << "," << std::round(v.z * 10) / 10;
    return line.str();
}

/// Walks straight at a point, turning first, through whatever structures are in the way; with
/// `ghost` this client does not see them (a claim the server must refuse). It passes or is
/// stopped; either is an answer, so only a missing player fails it.
std::unique_ptr<BotTask> Pass(const BotAction& action, std::string& error) {
    // Two or three arguments are valid, and a third must be exactly "ghost"; with fewer than two,
    // `x` and `z` stay empty and fail the check below.
    const bool ghost = action.args.size() == 3 && action.args[2] == "ghost";
    const auto x = action.args.size() >= 2 ? ParseFloat(action.args[0]) : std::nullopt;
    const auto z = action.args.size() >= 2 ? ParseFloat(action.args[1]) : std::nullopt;
    if (!x || !z || (action.args.size() == 3 && !ghost) || action.args.size() > 3) {
        error = "pass takes X Z, then optionally ghost";
        return nullptr;
    }
    // Lives across steps. A negative `started` marks the first step, `nearest` is the closest
    // distance credited as progress, and `route` is the movement's last seen value, used to notice
    // resets.
    struct State {
        double started = -1;
        double lastProgress = 0;
        double giveUpAt = 0;
        float nearest = 0;
        uint8_t route = 0;
        int resets = 0;
    };
    auto state = std::make_shared<State>();
    const Vec3 target{*x, 0, *z};
    return MakeBotTask([=](BotContext& context, BotTask& task) {
        Player* player = context.localPlayer();
        auto* movement = player ? player->GetComponent<PlayerMovement>() : nullptr;
        if (!movement) {
            task.failure = "no player to walk";
            return BotTask::Status::Failed;
        }
        const double now = context.world.time().time();
        const Vec3 at = player->transform().position();
        Vec3 to = target - at;
        // Height is dropped so that slopes and steps do not count as distance left to walk.
        to.y = 0;
        const float distance = glm::length(to);
        // The starting distance sets the time limit: 10 units away allows 10 / 2 + 4 = 9 seconds.
        if (state->started < 0) {
            state->started = state->lastProgress = now;
            state->nearest = distance;
            // Walking speed well below the real one, and time to turn.
            state->giveUpAt = now + distance / 2 + 4;
            state->route = movement->route;
            if (ghost) SetStructuresSolid(context.world, false);
        }
        // A changed route is taken as one send-back by the server, and the new value becomes the
        // one to compare with.
        if (movement->route != state->route) {
            state->route = movement->route;
            ++state->resets;
        }
        // Progress needs a gain of more than 0.2 over the best so far, so jitter against a wall
        // does not restart the two seconds. From 3.0, reaching 2.9 changes nothing and 2.7 does.
        // Slow gains still add up, because `nearest` moves only when progress is credited.
        if (distance < state->nearest - 0.2f) {
            state->nearest = distance;
            state->lastProgress = now;
        }
        const bool arrived = distance < 0.3f;
        // No nearer for two seconds, out of time, or sent back by the server again and again:
        // something stops it here.
        if (arrived || now - state->lastProgress > 2 || now > state->giveUpAt ||
            state->resets >= 3) {
            Stand(context.input);
            // Undoes the first step's change, so later actions meet solid structures again.
            if (ghost) SetStructuresSolid(context.world, true);
            context.print(std::string(arrived ? "passed" : "stopped") + " at " + Flat(at) +
                          " resets=" + std::to_string(state->resets));
            return BotTask::Status::Done;
        }
        const Vec3 forward = player->transform().forward();
        // Both headings are measured from +z towards +x, so a body facing +z with its target along
        // +x is off by 90 degrees.
        const float error = math::DeltaAngle(std::atan2(forward.x, forward.z) * math::kRad2Deg,
                                             std::atan2(to.x, to.z) * math::kRad2Deg);
        // Turning is proportional within 30 degrees and full beyond, and walking waits until the
        // error is under 20. An error of 90 gives turn 1 and no walking; 15 gives turn 0.5 while
        // walking.
        context.input.HoldAxis("Horizontal2", std::clamp(error / 30.0f, -1.0f, 1.0f));
        context.input.HoldAxis("Vertical", std::fabs(error) < 20 ? 1.0f : 0.0f);
        return BotTask::Status::Running;
    });
}

// Without structures the line is just "structures:", which differs from nullopt for no player. A
// structure with a door among its components or children gets its state appended, as in
// "Name@1,0,2(open)".
std::optional<std::string> PrintStructures(BotContext& context) {
    if (!context.localPlayer()) return std::nullopt;
    std::ostringstream line;
    line << "structures:";
    for (const Structure* s : StructuresOf(context.world)) {
        line << " " << s->name() << "@" << Text(s->transform().position());
        if (const Door* door = s->GetComponentInChildren<Door>())
            line << (door->open.get() ? "(open)" : "(closed)");
    }
    return line.str();
}

}  // namespace

// The factories are plain functions without state of their own, so every call yields an
// independent task.
void AddBuildingBotVerbs(BotVerbs& verbs) {
    verbs.Add("build", "X Y Z|ahead [SLOT]", Build);
    verbs.Add("rotate", "[SLOT]", Rotate);
    verbs.Add("pass", "X Z [ghost]", Pass);
    verbs.Add("door", "open|close", UseDoor);
    verbs.AddPrinter("structures", PrintStructures);
}

}  // namespace survival
