/*
 * Plays a queue of character steps against a SessionManager and records how it ended. The
 * constructor subscribes to state changes, character lists and errors; the awaited answer clears
 * its waiting flag and calls Next, which sends one more step. An empty queue completes the flow,
 * while an error or going offline before that fails it.
 */
#include "game/session/login_flow.h"

namespace survival {

std::optional<LoginFlow::Step> LoginFlow::ParseCreate(const std::string& text) {
    const auto colon = text.find(':');
    // "2:Ann" gives class index 2 and the name "Ann"; ":Ann" has no index and is refused.
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    try {
        std::size_t used = 0;
        const int classIndex = std::stoi(text.substr(0, colon), &used);
        // stoi stops at the first character that is no digit, so "2x:Ann" uses 1 character of 2
        // and is refused. Text without a number, or one too large for int, throws and ends in the
        // catch.
        if (used != colon) return std::nullopt;
        return Step{Step::Create, classIndex, text.substr(colon + 1)};
    } catch (...) {
        return std::nullopt;
    }
}

LoginFlow::LoginFlow(SessionManager& manager, std::deque<Step> steps)
    : manager_(manager), steps_(std::move(steps)) {
    manager_.onStateChanged.AddListener([this](NetworkState state) {
        if (onState) onState(state);
        if (state == NetworkState::World && waitingForWorld_) {
            // The flag is cleared before Next, which may set a waiting flag again for the step it
            // sends.
            waitingForWorld_ = false;
            Next();
        }
        if (state == NetworkState::Offline && outcome_ == Outcome::Running)
            outcome_ = Outcome::Failed;
    });
    manager_.onCharactersAvailable.AddListener([this](const CharactersAvailableMsg& list) {
        if (onList) onList(list);
        if (waitingForList_) {
            waitingForList_ = false;
            Next();
        }
    });
    manager_.onClientError.AddListener([this](const std::string& text) {
        if (onError) onError(text);
        // SessionManager reports an error before it disconnects, so the text is kept here and the
        // later Offline finds the outcome already decided.
        if (outcome_ == Outcome::Running) {
            outcome_ = Outcome::Failed;
            error_ = text;
        }
    });
}

void LoginFlow::Next() {
    if (outcome_ != Outcome::Running) return;
    if (steps_.empty()) {
        outcome_ = Outcome::Completed;
        return;
    }
    // The step is copied because pop_front destroys the original.
    const Step step = steps_.front();
    steps_.pop_front();
    NetworkClient* client = manager_.client();
    if (!client) {
        outcome_ = Outcome::Failed;
        return;
    }
    switch (step.kind) {
        case Step::Delete:
            client->Send(CharacterDeleteMsg{step.index});
            waitingForList_ = true;
            break;
        case Step::Create:
            client->Send(CharacterCreateMsg{step.name, step.index});
            waitingForList_ = true;
            break;
        case Step::Select:
            client->Ready();
            client->Send(CharacterSelectMsg{step.index});
            waitingForWorld_ = true;
            break;
    }
}

}  // namespace survival
