#pragma once
// One bot: its own world with the game's scene, the scripted login and character flow, and
// once in the world, optionally a pilot that plays. Many of them share a process and a clock.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "apps/survival/bot/bot_pilot.h"
#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/remote_player_follower.h"
#include "apps/survival/options.h"
#include "engine/core/world.h"
#include "game/session/login_flow.h"

namespace survival {

class ClientTransport;
class ScriptedInput;
class SessionManager;

/// Where the bots of a process print: one line at a time, whichever thread runs them.
struct BotOutput {
    std::mutex mutex;
};

struct BotSetup {
    std::string account;
    /// Character name for the create step ("" keeps the options' own).
    std::string character;
    int number = 0;
    /// Printed before every line of this bot; empty for a bot alone in its process.
    std::string label;
    /// Shared by the bots of a process.
    std::shared_ptr<BotLanes> lanes;
    std::shared_ptr<BotOutput> output;
    /// Makes the connection to the server; unset, the bot connects over UDP to the options'
    /// address.
    std::function<std::unique_ptr<ClientTransport>()> transport;
    /// Prints nothing (bots inside a load test's own process).
    bool quiet = false;
};

class BotClient {
  public:
    BotClient(std::shared_ptr<const Content> content, const Options& options, BotSetup setup);
    ~BotClient();

    /// Loads the scene and connects; false (logged) when that fails.
    bool Start(const std::shared_ptr<Clock>& clock);
    /// One frame of `dt` seconds.
    void Frame(float dt);
    /// The flow failed, or it completed, the script ran and the bot stayed as long as it was
    /// asked to.
    bool done() const;
    /// The flow completed and no action of the script failed.
    bool completed() const;
    /// Disconnects and lets the goodbye go out.
    void Stop();
    /// The pilot's counts, when it played.
    std::optional<BotStats> stats() const;
    const BotSetup& setup() const { return setup_; }

  private:
    void Print(const std::string& line) const;
    void WatchPlayers();

    const Options& options_;
    BotSetup setup_;
    World world_;
    SessionManager* manager_ = nullptr;
    std::shared_ptr<ScriptedInput> input_;
    std::unique_ptr<LoginFlow> flow_;
    std::unique_ptr<BotPilot> pilot_;
    std::unique_ptr<RemotePlayerFollower> follower_;
    std::unique_ptr<BotScriptRunner> script_;
    std::unique_ptr<BotContext> context_;
    double stayUntil_ = -1;
    double deadline_ = 0;
    bool timedOut_ = false;
    std::map<uint32_t, std::string> seen_;
};

}  // namespace survival
