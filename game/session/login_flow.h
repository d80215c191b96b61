#pragma once
// Drives the character flow from a script instead of the screens: after the login's list
// arrives it deletes, creates and selects as asked, each step after the previous one's answer.
// Bots, tests and the window (until its login screens exist) use it.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "game/session/session_manager.h"

namespace survival {

class LoginFlow {
  public:
    struct Step {
        enum Kind { Delete, Create, Select } kind;
        int index = 0;     // list index, or class index for Create
        std::string name;  // Create only
    };
    enum class Outcome { Running, Completed, Failed };

    /// "CLASSINDEX:NAME" as a create step; nullopt when malformed.
    static std::optional<Step> ParseCreate(const std::string& text);

    /// Listens to `manager` (which must outlive the flow) and runs `steps` in order.
    LoginFlow(SessionManager& manager, std::deque<Step> steps);

    Outcome outcome() const { return outcome_; }
    /// The first error text that ended the flow, empty otherwise.
    const std::string& error() const { return error_; }

    /// Called on every state change, character list and error (for printing).
    std::function<void(NetworkState)> onState;
    std::function<void(const CharactersAvailableMsg&)> onList;
    std::function<void(const std::string&)> onError;

  private:
    void Next();

    SessionManager& manager_;
    std::deque<Step> steps_;
    Outcome outcome_ = Outcome::Running;
    std::string error_;
    bool waitingForList_ = true;  // the login's list first
    bool waitingForWorld_ = false;
};

}  // namespace survival
