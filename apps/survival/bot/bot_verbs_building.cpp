#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>

#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/player/look_source.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_interaction.h"
#include "game/stations/door.h"
#include "game/stations/player_construction.h"
#include "game/stations/structure.h"

namespace survival {

namespace {

constexpr double kReplyTimeout = 3;

std::optional<float> ParseFloat(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Text(const Vec3& v) {
    std::ostringstream line;
    line << v.x << "," << v.y << "," << v.z;
    return line.str();
}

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
    auto deadline = std::make_shared<double>(-1);
    return MakeBotTask([=](BotContext& context, BotTask& task) {
        const double now = context.world.time().time();
        if (*deadline < 0) {
            *deadline = now + kReplyTimeout;
            if (auto error = send(context)) {
                task.failure = *error;
                return BotTask::Status::Failed;
            }
        }
        if (auto line = done(context)) {
            context.print(*line);
            return BotTask::Status::Done;
        }
        if (now < *deadline) return BotTask::Status::Running;
        task.failure = timeoutText;
        return BotTask::Status::Failed;
    });
}

std::unique_ptr<BotTask> Build(const BotAction& action, std::string& error) {
    std::vector<std::string> args = action.args;
    // A trailing slot selects it first (until the hotbar has a verb of its own for that).
    std::optional<int32_t> slot;
    if (args.size() == 2 || args.size() == 4) {
        const auto parsed = ParseFloat(args.back());
        if (parsed && *parsed >= 0 && *parsed < 100 && std::floor(*parsed) == *parsed)
            slot = static_cast<int32_t>(*parsed);
        args.pop_back();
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
    auto before = std::make_shared<std::size_t>(0);
    auto aim = std::make_shared<Vec3>();
    return SendAndWait(
        [=](BotContext& context) -> std::optional<std::string> {
            Player* player = context.localPlayer();
            auto* construction = player ? player->GetComponent<PlayerConstruction>() : nullptr;
            PlayerHotbar* hotbar = player ? player->hotbar() : nullptr;
            if (!construction || !hotbar) return "no structure item is selected";
            if (slot) {
                hotbar->CallCommand<&PlayerHotbar::CmdSelect>(*slot);
                hotbar->selection = *slot;  // predicted, for the check below
            }
            if (!construction->GetCurrentStructure()) return "no structure item is selected";
            // Ahead: the ground in front of the feet where the preview meets it.
            const StructureItem& item = *construction->GetCurrentStructure();
            const Vec3 feet = player->transform().position();
            const float height = player->look()->lookOrigin().y - feet.y;
            const float reach = std::sqrt(
                std::max(item.previewDistance * item.previewDistance - height * height, 0.0f));
            *aim = point ? *point : feet + player->transform().forward() * reach;
            *before = StructuresOf(context.world).size();
            hotbar->CallCommand<&PlayerHotbar::CmdUseItem>(hotbar->selection.get(), *aim);
            return std::nullopt;
        },
        [=](BotContext& context) -> std::optional<std::string> {
            const auto now = StructuresOf(context.world);
            if (now.size() <= *before) return std::nullopt;
            const Structure* placed = now.back();
            return "built " + placed->name() + " at " + Text(placed->transform().position());
        },
        "nothing was built");
}

std::unique_ptr<BotTask> Rotate(const BotAction& action, std::string& error) {
    if (!action.args.empty()) {
        error = "rotate takes no arguments";
        return nullptr;
    }
    auto wanted = std::make_shared<int32_t>(0);
    return SendAndWait(
        [=](BotContext& context) -> std::optional<std::string> {
            Player* player = context.localPlayer();
            auto* construction = player ? player->GetComponent<PlayerConstruction>() : nullptr;
            const StructureItem* item =
                construction ? construction->GetCurrentStructure() : nullptr;
            if (!item) return "no structure item is selected";
            const auto count = static_cast<int32_t>(item->availableRotations.size());
            *wanted = (construction->rotationIndex.get() % count + 1) % count;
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

Door* NearestDoor(BotContext& context, const Vec3& from) {
    Door* nearest = nullptr;
    float best = 0;
    for (Door* door : context.world.FindObjectsOfType<Door>()) {
        const float d = glm::distance(from, door->transform().position());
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
    auto target = std::make_shared<Ref<GameObject>>();
    return SendAndWait(
        [=](BotContext& context) -> std::optional<std::string> {
            Player* player = context.localPlayer();
            PlayerInteraction* interaction = player ? player->interaction() : nullptr;
            const ILookSource* look = player ? player->look() : nullptr;
            Door* door = look ? NearestDoor(context, look->lookOrigin()) : nullptr;
            if (!door || !interaction) return "no door in sight";
            *target = Ref<GameObject>(door->gameObject());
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
            if (!door || door->open.get() != open) return std::nullopt;
            return std::string("door: ") + (open ? "open" : "closed");
        },
        "the door did not " + action.args[0]);
}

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

void AddBuildingBotVerbs(BotVerbs& verbs) {
    verbs.Add("build", "X Y Z|ahead [SLOT]", Build);
    verbs.Add("rotate", "", Rotate);
    verbs.Add("door", "open|close", UseDoor);
    verbs.AddPrinter("structures", PrintStructures);
}

}  // namespace survival
