#pragma once
// How `survival client` and `survival host` start their window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ui/location_chooser.h"

namespace survival {

class Content;
class World;

enum class ClientMode {
    /// Connects to a server elsewhere.
    Client,
    /// Runs the server and its own client in one world.
    Host,
};

struct ClientOptions {
    ClientMode mode = ClientMode::Client;
    /// Client: the server as HOST:PORT.
    std::string connect;
    /// Host: the port to listen on.
    uint16_t port = 7777;
    /// The scene to show.
    std::string scene = "World";
    /// Starts at the splash and the lobby instead, whose level selection picks the world
    /// scene among `locations`.
    bool frontEnd = false;
    std::vector<Location> locations;
    /// Loaded content with every component type registered (the server's and the client's).
    /// When null, `contentDir` is loaded with the engine's presentation components plus what
    /// `registerComponents` adds.
    std::shared_ptr<const Content> content;
    std::filesystem::path contentDir;
    std::function<void(class ComponentRegistry&)> registerComponents;
    /// Where the database (host), the server list and the preferences live.
    std::filesystem::path dataDir;

    /// Non-empty: render `frames` frames, write this PNG and exit.
    std::filesystem::path screenshot;
    int frames = 1;
    int width = 1280;
    int height = 720;
    bool vsync = true;
    /// On-screen touch controls with the mouse as a finger (they also come on by themselves
    /// where the window has a touch screen).
    bool touch = false;

    /// Logs in without the screens when `account` is set (the bot's flags, for tests).
    std::string account;
    std::string password;
    /// "CLASSINDEX:NAME" to create a character first; empty for none.
    std::string create;
    /// The character to enter the world with; -1 for none.
    int selectIndex = -1;

    /// Called once the world holds the scene, before the network starts and before the first
    /// frame (main may add systems or objects here).
    std::function<void(World&)> onWorldReady;
    /// Called each frame after the input is read and before the world ticks (scripted input).
    std::function<void(World&)> onFrame;
    /// Called once when the window closes, before the network stops.
    std::function<void(World&)> onExit;
};

}  // namespace survival
