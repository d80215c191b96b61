#pragma once
// A bot's `--do` script: semicolon-separated actions, each a verb with arguments, run one after
// another once the bot is in the world. Every gameplay subsystem adds its verbs in a file of its
// own (`bot_verbs_<subsystem>.cpp`) and lists its Add function in bot_verbs.cpp.
//
//     survival bot ... --do "wait 1; print stats; say hello there"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace survival {

class Player;
class ScriptedInput;
class World;

/// One action as written: `verb arg arg ...`; `rest` is everything after the verb, verbatim
/// (trimmed), for verbs whose argument is free text.
struct BotAction {
    std::string verb;
    std::vector<std::string> args;
    std::string rest;
};

/// Splits on ';' and whitespace; empty actions are skipped.
std::vector<BotAction> ParseBotScript(const std::string& script);

/// What a running action may use: the bot's own world, its input and its output.
struct BotContext {
    World& world;
    ScriptedInput& input;
    /// Prints one line of the bot's output (labelled as the bot's other lines).
    std::function<void(const std::string&)> print;

    /// The bot's own player, once it has spawned; nullptr before.
    Player* localPlayer() const;
};

/// An action in progress. `Step` runs once a frame (before the world ticks) until it is done.
class BotTask {
  public:
    enum class Status { Running, Done, Failed };
    virtual ~BotTask() = default;
    virtual Status Step(BotContext& context) = 0;
    /// Why it failed (printed as "action failed: " + failure).
    std::string failure;

  protected:
    Status Fail(std::string why) {
        failure = std::move(why);
        return Status::Failed;
    }
};

/// Makes the task of one action, or returns nullptr with `error` set for bad arguments.
using BotVerbFactory =
    std::function<std::unique_ptr<BotTask>(const BotAction& action, std::string& error)>;

/// The verbs a script may use, by name.
class BotVerbs {
  public:
    /// `usage` is the verb's argument line for the help text ("SLOT", "NAME TEXT").
    void Add(const std::string& verb, const std::string& usage, BotVerbFactory factory);
    const BotVerbFactory* Find(const std::string& verb) const;
    /// One "verb usage" line per verb, in name order.
    std::vector<std::string> Usage() const;

    /// What `print WHAT` shows: one stable line of the client's replicated view, or nullopt
    /// when there is nothing to show (no player yet).
    using Printer = std::function<std::optional<std::string>(BotContext& context)>;
    void AddPrinter(const std::string& what, Printer printer);
    const Printer* FindPrinter(const std::string& what) const;

  private:
    struct Entry {
        std::string usage;
        BotVerbFactory factory;
    };
    std::map<std::string, Entry> verbs_;
    std::map<std::string, Printer> printers_;
};

/// Every verb of the game.
const BotVerbs& AllBotVerbs();

/// A task that runs `step` each frame until it returns Done or Failed.
std::unique_ptr<BotTask> MakeBotTask(std::function<BotTask::Status(BotContext&, BotTask&)> step);
/// A task that finishes at once with what `once` answers (nullopt: done; text: failed with it).
std::unique_ptr<BotTask> MakeInstantTask(
    std::function<std::optional<std::string>(BotContext&)> once);

/// Runs a parsed script action by action; a failed action prints "action failed: TEXT" and the
/// script goes on with the next one.
class BotScriptRunner {
  public:
    explicit BotScriptRunner(std::vector<BotAction> actions, const BotVerbs& verbs = AllBotVerbs());
    /// Checks every verb and its arguments before anything runs; the first problem, or nullopt.
    std::optional<std::string> Validate() const;
    void Step(BotContext& context);
    bool finished() const { return next_ >= actions_.size() && !current_; }
    int failures() const { return failures_; }

  private:
    std::vector<BotAction> actions_;
    const BotVerbs& verbs_;
    std::size_t next_ = 0;
    std::unique_ptr<BotTask> current_;
    int failures_ = 0;
};

}  // namespace survival
