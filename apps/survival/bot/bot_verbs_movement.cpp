// Movement verbs: the bot walks with the real movement prediction, as a player would.

#include <charconv>
#include <cmath>

#include "apps/survival/bot/bot_pilot.h"
#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "game/player/player.h"

namespace survival {

namespace {

// Turns wider than this stop the bot to turn on the spot first.
constexpr float kTurnOnTheSpot = 20;
// Walking speed the time limit allows for, well below the real one, plus time to turn.
constexpr double kSlowestSpeed = 2;
// Added to each estimate, so that even a very short walk leaves time to turn round first.
constexpr double kTimeToTurn = 5;

// The whole text has to be a number: "12.5" passes, while "12.5x" and an empty text are refused.
// from_chars also reads "inf" and "nan", which would spoil the steering and the time limit, hence
// the finite check.
std::optional<float> ParseCoordinate(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

void AddMovementBotVerbs(BotVerbs& verbs) {
    verbs.Add(
        "walk", "X Z", [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
            // Both coordinates stay unset unless there are exactly two arguments, so a wrong count
            // and a bad number end in the same error.
            const auto x = action.args.size() == 2 ? ParseCoordinate(action.args[0]) : std::nullopt;
            const auto z = action.args.size() == 2 ? ParseCoordinate(action.args[1]) : std::nullopt;
            if (!x || !z) {
                error = "walk takes X Z";
                return nullptr;
            }
            // Shared so that the deadline survives between polls; -1 means it is not set yet.
            auto giveUpAt = std::make_shared<double>(-1);
            return MakeBotTask([target = Vec3{*x, 0, *z}, giveUpAt](BotContext& context,
                                                                    BotTask& task) {
                Player* player = context.localPlayer();
                if (!player) {
                    task.failure = "no player to walk";
                    return BotTask::Status::Failed;
                }
                const double now = context.world.time().time();
                // Only the flat distance matters: the target has y = 0, and the player's height
                // above it must not lengthen the time limit.
                Vec3 to = target - player->transform().position();
                to.y = 0;
                // Set once, on the first poll, from the distance at that moment. A target 30 units
                // away gets 30 / 2 + 5 = 20 seconds.
                if (*giveUpAt < 0) *giveUpAt = now + glm::length(to) / kSlowestSpeed + kTimeToTurn;
                bool arrived = false;
                SteerTowards(context.input, player->transform(), target, kTurnOnTheSpot, arrived);
                // Tested before the deadline, so arriving on the last poll is a success.
                if (arrived) return BotTask::Status::Done;
                if (now < *giveUpAt) return BotTask::Status::Running;
                // Releases the held input before failing, or the bot would go on walking into the
                // next verb.
                StandStill(context.input);
                task.failure = "walk: did not get there";
                return BotTask::Status::Failed;
            });
        });
}

}  // namespace survival
