/*
 * Turns script text into a list of actions and runs them against a table of verbs.
 * `ParseBotScript` only splits text; a verb's factory judges the arguments, first in `Validate`
 * and again when `Step` reaches the action. The runner holds at most one task and steps it once
 * per call, so two instant actions still take two calls. `MakeBotTask` and `MakeInstantTask` let
 * verbs be written as lambdas instead of task classes.
 */
#include "apps/survival/bot/bot_script.h"

#include <sstream>

#include "game/player/player.h"

namespace survival {

namespace {

// All-blank text must return early, because `substr` throws when its start is `npos`. For "  wait
// 1 " first is 2 and last is 7, so 6 characters are kept.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Hands itself to the lambda as the second argument, so the lambda can set `failure` without being
// a task class.
class StepTask final : public BotTask {
  public:
    explicit StepTask(std::function<Status(BotContext&, BotTask&)> step) : step_(std::move(step)) {}
    Status Step(BotContext& context) override { return step_(context, *this); }

  private:
    std::function<Status(BotContext&, BotTask&)> step_;
};

}  // namespace

std::vector<BotAction> ParseBotScript(const std::string& script) {
    std::vector<BotAction> actions;
    std::istringstream parts(script);
    std::string part;
    while (std::getline(parts, part, ';')) {
        const std::string text = Trim(part);
        if (text.empty()) continue;
        BotAction action;
        std::istringstream words(text);
        words >> action.verb;
        for (std::string word; words >> word;)
            action.args.push_back(word);
        // Trimming put the verb at index 0, so its length is where the rest begins. "say hello
        // there" gives two args, while `rest` keeps the double space.
        action.rest = Trim(text.substr(action.verb.size()));
        actions.push_back(std::move(action));
    }
    return actions;
}

Player* BotContext::localPlayer() const {
    return Player::localPlayer(world);
}

void BotVerbs::Add(const std::string& verb, const std::string& usage, BotVerbFactory factory) {
    verbs_[verb] = {usage, std::move(factory)};
}

const BotVerbFactory* BotVerbs::Find(const std::string& verb) const {
    const auto found = verbs_.find(verb);
    return found == verbs_.end() ? nullptr : &found->second.factory;
}

std::vector<std::string> BotVerbs::Usage() const {
    std::vector<std::string> lines;
    for (const auto& [verb, entry] : verbs_)
        lines.push_back(entry.usage.empty() ? verb : verb + " " + entry.usage);
    return lines;
}

void BotVerbs::AddPrinter(const std::string& what, Printer printer) {
    printers_[what] = std::move(printer);
}

const BotVerbs::Printer* BotVerbs::FindPrinter(const std::string& what) const {
    const auto found = printers_.find(what);
    return found == printers_.end() ? nullptr : &found->second;
}

std::unique_ptr<BotTask> MakeBotTask(std::function<BotTask::Status(BotContext&, BotTask&)> step) {
    return std::make_unique<StepTask>(std::move(step));
}

std::unique_ptr<BotTask> MakeInstantTask(
    std::function<std::optional<std::string>(BotContext&)> once) {
    // An engaged optional means failure even when its text is empty; only nullopt is success.
    return MakeBotTask([once = std::move(once)](BotContext& context, BotTask& task) {
        if (auto failure = once(context)) {
            task.failure = std::move(*failure);
            return BotTask::Status::Failed;
        }
        return BotTask::Status::Done;
    });
}

BotScriptRunner::BotScriptRunner(std::vector<BotAction> actions, const BotVerbs& verbs)
    : actions_(std::move(actions)), verbs_(verbs) {}

std::optional<std::string> BotScriptRunner::Validate() const {
    for (const BotAction& action : actions_) {
        const BotVerbFactory* factory = verbs_.Find(action.verb);
        if (!factory) return "unknown action: " + action.verb;
        std::string error;
        // The task built here is dropped at once and `Step` builds another, so a factory must only
        // check and capture; sending belongs in the task's own step.
        if (!(*factory)(action, error)) return action.verb + ": " + error;
    }
    return std::nullopt;
}

void BotScriptRunner::Step(BotContext& context) {
    // Actions that yield no task are reported and passed over within the same call; the loop stops
    // at the first task.
    while (!current_ && next_ < actions_.size()) {
        const BotAction& action = actions_[next_++];
        std::string error;
        const BotVerbFactory* factory = verbs_.Find(action.verb);
        if (factory) current_ = (*factory)(action, error);
        if (!current_) {
            context.print("action failed: " + (factory ? action.verb + ": " + error
                                                       : "unknown action: " + action.verb));
            ++failures_;
        }
    }
    if (!current_) return;
    switch (current_->Step(context)) {
        case BotTask::Status::Running:
            return;
        case BotTask::Status::Failed:
            context.print("action failed: " + current_->failure);
            ++failures_;
            break;
        case BotTask::Status::Done:
            break;
    }
    // Reached on Done and Failed only. The failure text has to be printed before this, since it
    // lives in the task.
    current_.reset();
}

}  // namespace survival
