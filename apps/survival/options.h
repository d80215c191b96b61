#pragma once
// The program's command line: `survival server | client | host | bot` and their flags.

#include <string>

namespace survival {

struct Options {
    std::string mode;  // server, client, host or bot
    int port = 7777;
    std::string dataFolder;  // empty: the default data folder
    std::string contentFolder = SURVIVAL_CONTENT_DIR;
    std::string scene = "World";
    /// Whether --scene was given (a window then skips the splash and the lobby).
    bool sceneGiven = false;
    std::string logLevel = "info";
    // server
    /// Seconds between two saves of everything; 0 keeps the scene's setting.
    float saveInterval = 0;
    /// Most connections from one address at once.
    int maxPerAddress = 16;
    /// Most connections at once.
    int maxConnections = 1024;
    /// Seconds a connection may take to log in.
    float loginTimeout = 10;
    /// Players online before a round starts (0 turns rounds off); -1 keeps the scene's.
    int minPlayers = -1;
    /// Seconds over which a round's zone shrinks; 0 keeps the scene's.
    float roundLength = 0;
    bool noMonsters = false;
    // client, host and bot
    std::string connect = "127.0.0.1:7777";
    std::string screenshot;
    int frames = 0;
    /// Seconds of walking forward once the local player is in the world (scripted input).
    float walk = 0;
    /// Window: hotbar slot to select once in the world, to show what building looks like
    /// (-1: none); `pitch` degrees to look down; `place` uses the item once.
    int buildSlot = -1;
    float pitch = 0;
    bool place = false;
    /// Keys (names, comma-separated) pressed one a second once the local player is in the world
    /// (scripted input); the bag, hotbar and stats are logged at the end.
    std::string press;
    /// Pointer and key steps at interface coordinates (see window_pointer_script.h); the bag,
    /// hotbar, equipment and drops are logged at the end.
    std::string pointer;
    /// A line to type into the chat window and send; then its line is clicked (scripted input).
    std::string chat;
    /// Turns the on-screen touch controls on, the mouse acting as a finger.
    bool touch = false;
    /// Touches on those controls, one step a second once the local player is in the world:
    /// "joystick X Y SECONDS" (X, Y from -1 to 1, y up), "tap BUTTON", "look DX DY".
    std::string touchScript;
    /// bot: bots in this process; above 1 (or with firstBot) each gets "_N" after its
    /// account and character name.
    int count = 1;
    /// bot: number of the first bot of this process (-1: not numbered unless count > 1).
    int firstBot = -1;
    /// bot: seconds between the logins of this process's bots.
    double loginInterval = 1.5;
    /// bot: threads that run the bots (0: one per 20 bots).
    int threads = 0;
    /// bot: seconds to play in the world: walk, run, turn and jump.
    double play = 0;
    /// bot: "speed", "teleport", "dead-move" or "fly": also make moves the server must refuse.
    std::string cheat;
    std::string account;
    std::string password;
    std::string create;  // CLASSINDEX:NAME
    int deleteIndex = -1;
    int selectIndex = -1;
    /// bot: seconds to stay connected after the flow completed.
    double stay = 0;
    /// bot: seconds to stay in the world after the flow completed, printing every player
    /// object that spawns or vanishes there.
    double watch = 0;
    /// bot: the `--do` script, run once the bot is in the world (see bot/bot_script.h).
    std::string doScript;
    /// bot: seconds the whole flow may take before the bot gives up.
    double timeout = 30;
    /// bot: the version to claim at login (tests of version refusal); empty: our own.
    std::string clientVersion;
};

}  // namespace survival
