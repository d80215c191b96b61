// survival: the dedicated server, the client, the host (both at once) or scripted bots.

#include <csignal>
#include <iostream>

#include <CLI/CLI.hpp>

#include "apps/survival/bot_mode.h"
#include "apps/survival/options.h"
#include "apps/survival/server_mode.h"
#ifdef SURVIVAL_HAS_CLIENT
#include "apps/survival/window_mode.h"
#endif
#include "engine/app/frame_loop.h"
#include "engine/app/huge_pages.h"
#include "engine/app/version.h"
#include "engine/core/log.h"

namespace {

// Signal handlers may only touch a lock-free atomic, so the one quit flag of the process
// lives here.
survival::app::QuitFlag quitFlag;

// Just raises the flag. Stopping and saving happen later in ordinary code, when the server's frame
// loop sees the request, because neither could run inside a signal handler.
void OnSignal(int) {
    quitFlag.Request();
}

void InstallSignalHandlers() {
    // The braces zero the whole structure, including sa_flags. Without SA_RESTART there, a
    // blocking system call interrupted by one of these signals can return early with EINTR instead
    // of resuming.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // No further signals are held back while the handler runs; the one being handled is blocked by
    // default.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace survival;
    // Takes the raw arguments and comes first, before the options and the parser below make their
    // own heap allocations.
    app::UseHugePagesForHeap(argv);
    Options options;
    CLI::App cli{"survival: a networked survival world (server, client, host or bots)"};
    cli.set_version_flag("--version", std::string(app::Version()));
    // Exactly one mode must be named. The dispatch at the end relies on this: once server and bot
    // are ruled out, the mode is client or host.
    cli.require_subcommand(1);
    // Lets a shared option follow the mode, as in `survival server --port 7000`: what the
    // subcommand does not know goes up to this parser. CLI11 copies the setting into subcommands
    // as they are created, so it has to come before the add_subcommand calls.
    cli.fallthrough();
    // The range also protects the server's later cast to a 16-bit port: 65535 still fits, while
    // 65536 would wrap to 0.
    cli.add_option("--port", options.port, "UDP port of the server")->check(CLI::Range(1, 65535));
    cli.add_option("--data", options.dataFolder,
                   "folder of Database.sqlite and preferences (default $XDG_DATA_HOME/survival)");
    cli.add_option("--content", options.contentFolder, "content folder")->capture_default_str();
    // The option's handle is kept because the text alone cannot tell `--scene World` from the
    // default of the same name; it is asked for its count after parsing.
    auto* scene = cli.add_option("--scene", options.scene,
                                 "scene to load (a window without it starts at the splash)")
                      ->capture_default_str();
    // Accepted as free text here and checked after parsing, where a wrong name gets its own
    // message and exit code.
    cli.add_option("--log-level", options.logLevel, "debug, info, warning, error or off")
        ->capture_default_str();

    auto* server = cli.add_subcommand("server", "run a dedicated server");
    server
        ->add_option("--max-per-address", options.maxPerAddress,
                     "most connections from one address at once")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    server->add_option("--max-connections", options.maxConnections, "most connections at once")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    server
        ->add_option("--login-timeout", options.loginTimeout,
                     "seconds a connection may take to log in")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    auto* client = cli.add_subcommand("client", "open a window and connect to a server");
    auto* host = cli.add_subcommand("host", "open a window and run a server in the same world");
    auto* bot = cli.add_subcommand("bot", "run headless scripted clients");
    // Zero is the stored value for "keep the scene's setting". The check refuses an explicit 0, so
    // that value can only mean the flag was absent. The default is described in the help text,
    // since a printed 0 would mislead.
    server
        ->add_option("--save-interval", options.saveInterval,
                     "seconds between two saves of everything (default: the scene's setting)")
        ->check(CLI::PositiveNumber);
    server->add_flag("--no-monsters", options.noMonsters,
                     "keep the monsters still (their behaviour switched off)");
    // Both modes bind these flags to the same fields. As one run parses a single mode, the two
    // registrations cannot overwrite each other. A flag added in this loop is refused by server
    // and bot.
    for (auto* windowed : {client, host}) {
        windowed->add_option("--screenshot", options.screenshot,
                             "write a PNG after --frames frames and exit");
        windowed->add_option("--frames", options.frames, "frames to render before the screenshot");
        windowed->add_option("--walk", options.walk,
                             "walk the local player forward for SECONDS (scripted input)");
        windowed->add_option("--build", options.buildSlot,
                             "select hotbar SLOT once in the world (to look at building)");
        windowed->add_option("--pitch", options.pitch, "look down DEGREES once in the world");
        windowed->add_flag("--place", options.place, "use the selected item once, after --build");
        windowed->add_flag("--touch", options.touch,
                           "on-screen touch controls, the mouse acting as a finger");
        windowed->add_option(
            "--touch-script", options.touchScript,
            "touch the controls: \"joystick X Y SECONDS; tap BUTTON; look DX DY\"");
        windowed->add_option("--press", options.press,
                             "press KEY,KEY,... one a second in the world (scripted input)");
        windowed->add_option("--pointer", options.pointer,
                             "move, press and release the pointer and keys: \"key Tab; move "
                             "@InventorySlot#1; down; move 640 150; up\" (scripted input)");
        windowed->add_option("--chat", options.chat,
                             "type TEXT into the chat window, send it and click its line "
                             "(scripted input)");
    }
    // The stored default of -1 fails the check, so a user cannot type it and it keeps meaning "not
    // given". `--min-players 0` passes and turns rounds off; leaving the flag out keeps what the
    // scene says.
    for (auto* serving : {server, host}) {
        serving
            ->add_option("--min-players", options.minPlayers,
                         "players online before a round starts, 0 for no rounds (default: the "
                         "scene's setting)")
            ->check(CLI::NonNegativeNumber);
        serving
            ->add_option("--round-length", options.roundLength,
                         "seconds over which a round's zone shrinks (default: the scene's "
                         "setting)")
            ->check(CLI::PositiveNumber);
    }
    for (auto* connecting : {client, bot}) {
        connecting->add_option("--connect", options.connect, "server address HOST:PORT")
            ->capture_default_str();
    }
    // The login flags are shared by the modes that have a player. The dedicated server has none,
    // so it rejects them.
    for (auto* player : {client, host, bot}) {
        player->add_option("--account", options.account,
                           "account name (the window then logs in without its screens)");
        player->add_option("--password", options.password, "password");
        player->add_option("--create", options.create, "create a character CLASSINDEX:NAME");
        player->add_option("--select", options.selectIndex, "select the character at INDEX");
    }
    bot->add_option("--count", options.count, "bots in this process")->check(CLI::PositiveNumber);
    // As with the player count, -1 marks an absent flag and cannot be typed. Zero is therefore a
    // usable first number: `--first-bot 0` differs from no flag.
    bot->add_option("--first-bot", options.firstBot,
                    "number of this process's first bot (for accounts, names and lanes)")
        ->check(CLI::NonNegativeNumber);
    bot->add_option("--login-interval", options.loginInterval,
                    "seconds between the logins of this process's bots")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    // Zero is allowed because it is the automatic choice: one thread per 20 bots.
    bot->add_option("--threads", options.threads, "threads for the bots (default: one per 20)")
        ->check(CLI::NonNegativeNumber);
    bot->add_option("--play", options.play,
                    "seconds to play in the world: walk, run, turn and jump");
    bot->add_option("--cheat", options.cheat,
                    "also send moves the server must refuse: speed, teleport, dead-move or fly");
    bot->add_option("--do", options.doScript,
                    "actions to run in the world, separated by ';' (see the README)");
    bot->add_option("--delete", options.deleteIndex, "delete the character at INDEX");
    bot->add_option("--stay", options.stay, "seconds to stay connected after the flow completed");
    bot->add_option("--watch", options.watch,
                    "seconds to stay in the world printing the player objects that come and go");
    bot->add_option("--timeout", options.timeout, "seconds the flow may take")
        ->capture_default_str();
    bot->add_option("--client-version", options.clientVersion,
                    "version to claim at login (for tests)");

    // The macro returns from main when parsing stops, with the exit code CLI11 chooses. That
    // covers mistakes as well as --help and --version, so everything below runs with a complete,
    // checked set of options.
    CLI11_PARSE(cli, argc, argv);
    // The count is meaningful only after parsing; before it, this would be false even with the
    // flag given.
    options.sceneGiven = scene->count() > 0;

    log::Level level;
    // `level` has no value until ParseLevel succeeds, so the failure path must return before
    // SetLevel. The message goes straight to cerr because the log is not configured yet.
    if (!log::ParseLevel(options.logLevel, level)) {
        std::cerr << "unknown log level: " << options.logLevel << "\n";
        return 2;
    }
    log::SetLevel(level);
    // Until this call Ctrl+C ends the process at once. From here on it only raises the flag, so a
    // mode has to poll that flag to stop.
    InstallSignalHandlers();

    // The mode's result becomes the exit code. RunServer uses 0 and 1, which keeps it apart from
    // the 2 and 3 returned in this function.
    if (server->parsed()) return RunServer(options, quitFlag);
    if (bot->parsed()) return RunBot(options, quitFlag);
#ifdef SURVIVAL_HAS_CLIENT
    // One bool is enough to choose between the two remaining modes: true for client, false for
    // host.
    return RunWindow(options, client->parsed());
#else
    // The client and host subcommands are registered in every build, so without window support
    // they still parse and show in the help, then end here with an error.
    log::Error(std::string("survival ") + (client->parsed() ? "client" : "host") +
               " needs the client build (SDL2 was not found)");
    return 3;
#endif
}
