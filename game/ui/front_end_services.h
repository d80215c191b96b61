#pragma once
// What the front end needs from the program around it: starting and stopping the network and
// the client's stored preferences. The program fills it in through
// World::Registry<FrontEndServices>(); without it the buttons that need it do nothing.

#include <functional>
#include <memory>
#include <string>

#include "engine/app/preferences.h"

namespace survival {

struct FrontEndServices {
    /// The address (HOST:PORT) start-client connects to; the login panel keeps it in step
    /// with the chosen server.
    std::string networkAddress;
    /// Each returns false (logged) when the network could not start.
    std::function<bool(const std::string& address)> startClient;
    std::function<bool()> startHost;
    std::function<bool()> startServer;
    std::function<void()> stopClient;
    /// The client's preferences ("LastServer"); null keeps none.
    std::shared_ptr<app::Preferences> preferences;
};

}  // namespace survival
