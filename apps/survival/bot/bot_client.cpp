/*
 * Takes one bot from loading its scene to leaving the server. Start wires login, printing, and the
 * optional pilot and script to the world before it connects; Frame then advances them together
 * until done() is true, and Stop disconnects. The login flow's outcome steers everything: pilot
 * and script act only after it completes, and the stay is counted from then. All times are world
 * time, so the clock handed to Start sets the pace.
 */
#include "apps/survival/bot/bot_client.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "apps/survival/bot/bot_verbs.h"
#include "apps/survival/game_world.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/net/enet_transport.h"
#include "engine/net/network_identity.h"
#include "game/player/player.h"
#include "game/session/login_authenticator.h"
#include "game/session/session_manager.h"

namespace survival {

namespace {

// Queues delete, then create, then select. A negative index leaves its step out, while 0 is a
// valid index; create text that does not parse adds no step.
std::deque<LoginFlow::Step> StepsFor(const Options& options, const BotSetup& setup) {
    std::deque<LoginFlow::Step> steps;
    if (options.deleteIndex >= 0)
        steps.push_back({LoginFlow::Step::Delete, options.deleteIndex, {}});
    if (!options.create.empty()) {
        if (auto create = LoginFlow::ParseCreate(options.create)) {
            // The bot's own name wins over the one in the options, so bots sharing the same
            // options can create different characters.
            if (!setup.character.empty()) create->name = setup.character;
            steps.push_back(*create);
        }
    }
    if (options.selectIndex >= 0)
        steps.push_back({LoginFlow::Step::Select, options.selectIndex, {}});
    return steps;
}

void PrintList(std::ostream& out, const CharactersAvailableMsg& list) {
    out << "characters:";
    for (std::size_t i = 0; i < list.size(); ++i)
        out << " [" << i << "] " << (*list.characters)[i].name << " ("
            << (*list.characters)[i].className << ")";
}

}  // namespace

// Only a reference to `options` is kept, so the caller's object must outlive the bot.
BotClient::BotClient(std::shared_ptr<const Content> content, const Options& options, BotSetup setup)
    : options_(options), setup_(std::move(setup)), world_(std::move(content)) {}

BotClient::~BotClient() {
    // The pilot hooks the player's movement, which goes with the world.
    pilot_.reset();
}

bool BotClient::Start(const std::shared_ptr<Clock>& clock) {
    world_.SetClock(clock);
    // A scripted bot sees the monsters walk as a player's client does; the fleets of the load
    // tests skip building the mesh.
    manager_ = LoadGameScene(world_, options_, !options_.doScript.empty());
    auto* authenticator = world_.FindObjectOfType<LoginAuthenticator>();
    if (!manager_ || !authenticator) {
        log::Error("the scene has no session manager");
        return false;
    }
    authenticator->loginAccount = setup_.account;
    authenticator->loginPassword = options_.password;
    authenticator->clientVersion = options_.clientVersion;
    input_ = std::make_shared<ScriptedInput>();
    Input::Of(world_).SetBackend(input_);
    PrintChatLines(world_, [this](const std::string& line) { Print(line); });

    // The flow and its callbacks are in place before the connection starts at the end of Start, so
    // there is no early state change for them to miss.
    flow_ = std::make_unique<LoginFlow>(*manager_, StepsFor(options_, setup_));
    flow_->onState = [this](NetworkState state) {
        Print("state: " + std::string(ToString(state)));
    };
    flow_->onList = [this](const CharactersAvailableMsg& list) {
        std::ostringstream line;
        PrintList(line, list);
        Print(line.str());
    };
    flow_->onError = [this](const std::string& text) { Print("error: " + text); };
    // A recognised cheat creates a pilot even with no play time; play time without one gives a
    // pilot that cheats with None.
    const auto cheat = ParseBotCheat(options_.cheat);
    if (options_.play > 0 || cheat) {
        pilot_ = std::make_unique<BotPilot>(world_, *input_, cheat.value_or(BotCheat::None),
                                            setup_.number, setup_.lanes);
        pilot_->print = [this](const std::string& line) { Print(line); };
        follower_ = std::make_unique<RemotePlayerFollower>(world_);
    }
    if (!options_.doScript.empty()) {
        script_ = std::make_unique<BotScriptRunner>(ParseBotScript(options_.doScript));
        context_ = std::make_unique<BotContext>(
            BotContext{world_, *input_, [this](const std::string& line) { Print(line); }});
    }
    // Limits the login flow only; a bot already in the world is not timed out.
    deadline_ = world_.time().time() + options_.timeout;
    // With a transport factory set, the address in the options is never parsed.
    if (setup_.transport) return manager_->StartClient(setup_.transport());
    const auto address = ParseServerAddress(options_.connect);
    return address && manager_->StartClient(
                          std::make_unique<EnetClientTransport>(address->first, address->second));
}

void BotClient::Frame(float dt) {
    if (done()) return;
    // Input has to be set before the tick that consumes it. `inWorld` is read before the tick too,
    // so when the flow completes during Tick, the pilot first runs on the next frame, with
    // `leavesAt` already set.
    Input::Of(world_).BeginFrame(dt);
    const bool inWorld = flow_->outcome() == LoginFlow::Outcome::Completed;
    if (pilot_ && inWorld) pilot_->Update();
    if (script_ && inWorld && context_->localPlayer()) script_->Step(*context_);
    world_.Tick(dt);
    if (follower_) follower_->Update();
    if (options_.watch > 0) WatchPlayers();
    const double now = world_.time().time();
    if (flow_->outcome() == LoginFlow::Outcome::Completed) {
        // Negative means not yet set, so the leaving time is fixed once. Entering at 12 with stay
        // 5, watch 0 and play 60 gives 72.
        if (stayUntil_ < 0) {
            stayUntil_ = now + std::max({options_.stay, options_.watch, options_.play});
            if (pilot_) pilot_->leavesAt = stayUntil_;
        }
    } else if (flow_->outcome() == LoginFlow::Outcome::Running && now > deadline_) {
        Print("error: timed out");
        timedOut_ = true;
    }
}

bool BotClient::done() const {
    // A bot without a flow, never started or failed early in Start, counts as done, so loops over
    // bots end.
    if (!flow_ || timedOut_ || flow_->outcome() == LoginFlow::Outcome::Failed) return true;
    // An unfinished script keeps the bot past `stayUntil_`.
    if (script_ && !script_->finished()) return false;
    return stayUntil_ >= 0 && world_.time().time() >= stayUntil_;
}

bool BotClient::completed() const {
    // Independent of done(): this can already be true while the bot is still staying.
    return flow_ && flow_->outcome() == LoginFlow::Outcome::Completed &&
           (!script_ || script_->failures() == 0);
}

void BotClient::Stop() {
    if (!manager_) return;
    manager_->StopClient();
    const float frame = world_.time().fixedDeltaTime();
    // Ticks the world directly, since Frame returns at once when the bot is done.
    for (int i = 0; i < 5; ++i)
        world_.Tick(frame);  // lets the disconnect go out
}

std::optional<BotStats> BotClient::stats() const {
    if (!pilot_) return std::nullopt;
    return pilot_->stats();
}

void BotClient::Print(const std::string& line) const {
    if (setup_.quiet) return;
    // Stays empty without a shared output; otherwise it holds the mutex until the line is flushed,
    // so bots on other threads cannot split it.
    std::unique_lock<std::mutex> lock;
    if (setup_.output) lock = std::unique_lock(setup_.output->mutex);
    std::cout << setup_.label << line << std::endl;
}

// Prints each player object of the world once it has a name, and again when it is gone.
void BotClient::WatchPlayers() {
    // Compared by net id with the last frame's `seen_`: going from {4, 7} to {7, 9} prints 9 as
    // spawned and 4 as vanished.
    std::map<uint32_t, std::string> present;
    for (Player* player : world_.FindObjectsOfType<Player>()) {
        const NetworkIdentity* identity = player->identity();
        const std::string& name = player->gameObject().name();
        // A player skipped here is missing from `present`, so one seen earlier is printed as
        // vanished even if its object still exists.
        if (!identity || identity->netId() == 0 || !player->isClient() || name.empty()) continue;
        present[identity->netId()] = name;
        if (!seen_.count(identity->netId()))
            Print("player spawned: " + name + " (" + player->className + ")");
    }
    for (const auto& [netId, name] : seen_)
        if (!present.count(netId)) Print("player vanished: " + name);
    seen_ = std::move(present);
}

}  // namespace survival
