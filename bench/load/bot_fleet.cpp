/*
 * Starts copies of a program as child processes, each running a batch of bots, and gathers what
 * they report. The constructor builds one command line per batch and spawns it with the output
 * going to a log of its own. After that the child list is the shared state: AllExited marks the
 * children it has reaped, and signalling, CPU and failure counts rely on that mark. For complete
 * results call RequestStop, poll AllExited until it returns true, then read failedCount and
 * Totals.
 */
#include "bench/load/bot_fleet.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

extern char** environ;

namespace survival::bench {

namespace {

pid_t Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open of standard output, since the actions run in the order they were added;
    // errors then land in the same log.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // argv needs writable char pointers, so it points into this copy, which must stay alive and
    // unchanged until posix_spawn returns.
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (auto& argument : copy)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, and takes argv[0] as a path
    // without searching PATH. Forcing -1 on failure gives the caller one value to test.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// utime + stime of a process in seconds; 0 once it is gone.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it are plain numbers.
    const auto end = text.rfind(')');
    if (end == std::string::npos) return 0;
    // Skips the parenthesis and the space after it, so the first field read is number 3, the
    // process state.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Fields 3..13 come before utime (14) and stime (15).
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

bool AddSummaryLine(const std::string& line, BotTotals& totals) {
    const auto start = line.find("bot ");
    if (start == std::string::npos) return false;
    const auto colon = line.find(": moves=", start);
    if (colon == std::string::npos) return false;
    long long moves = 0;
    long long resets = 0;
    long long cheats = 0;
    long long refused = 0;
    // All four numbers must parse before totals is touched, so a line cut short adds nothing.
    if (std::sscanf(line.c_str() + colon, ": moves=%lld resets=%lld cheats=%lld refused=%lld",
                    &moves, &resets, &cheats, &refused) != 4)
        return false;
    ++totals.bots;
    totals.moves += moves;
    totals.resets += resets;
    totals.cheats += cheats;
    totals.refused += refused;
    return true;
}

BotFleet::BotFleet(const BotLaunch& launch) {
    for (int first = launch.firstBot; first < launch.firstBot + launch.count;
         first += launch.botsPerProcess) {
        // The last process takes the remainder: 120 bots from 0 at 50 per process give batches of
        // 50, 50 and 20, starting at 0, 50 and 100.
        const int count = std::min(launch.botsPerProcess, launch.firstBot + launch.count - first);
        Child child;
        child.log = launch.logFolder / ("bots_" + std::to_string(first) + ".log");
        std::vector<std::string> arguments = {
            launch.program, "--log-level", "warning", "--scene", launch.scene, "bot", "--connect",
            launch.address, "--password", "secret", "--count", std::to_string(count), "--first-bot",
            std::to_string(first),
            // One process, several threads: its bots share their lane choices.
            "--login-interval", std::to_string(launch.loginInterval), "--threads",
            std::to_string(std::max(1, count / 10)), "--timeout",
            std::to_string(launch.flowTimeout)};
        const std::vector<std::string> flow =
            launch.loginOnly
                ? std::vector<std::string>{"--account", "login", "--stay",
                                           std::to_string(launch.playSeconds)}
                : std::vector<std::string>{
                      "--account", "load", "--create", "0:load",
                      "--select",  "0",    "--play",   std::to_string(launch.playSeconds)};
        arguments.insert(arguments.end(), flow.begin(), flow.end());
        child.pid = Spawn(arguments, child.log);
        if (child.pid <= 0) {
            started_ = false;
            break;
        }
        processes_.push_back(child);
    }
}

BotFleet::~BotFleet() {
    for (auto& child : processes_) {
        // The system may have reused the pid of a reaped child, so it must not be signalled.
        if (child.exited) continue;
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
}

void BotFleet::RequestStop() {
    for (const auto& child : processes_)
        if (!child.exited) kill(child.pid, SIGTERM);
}

bool BotFleet::AllExited() {
    bool all = true;
    for (auto& child : processes_) {
        if (child.exited) continue;
        int status = 0;
        // WNOHANG keeps this a poll. The loop goes on past a running child, so that later ones
        // that have ended are reaped in the same call.
        if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
            child.exited = true;
            // A child ended by a signal gets the shell's convention, SIGKILL (9) giving 137, so
            // failedCount counts it as failed.
            child.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else {
            all = false;
        }
    }
    return all;
}

int BotFleet::failedCount() const {
    return static_cast<int>(std::count_if(processes_.begin(), processes_.end(), [](const Child& c) {
        return c.exited && c.exitCode != 0;
    }));
}

// A child drops out of the sum once AllExited has reaped it, so the figure can fall between two
// calls.
double BotFleet::CpuSeconds() const {
    double total = 0;
    for (const auto& child : processes_)
        if (!child.exited) total += ProcessCpuSeconds(child.pid);
    return total;
}

BotTotals BotFleet::Totals() const {
    BotTotals totals;
    for (const auto& child : processes_) {
        std::ifstream file(child.log);
        std::string line;
        while (std::getline(file, line))
            AddSummaryLine(line, totals);
    }
    return totals;
}

std::string BotFleet::OutputTail(std::size_t lines) const {
    if (processes_.empty()) return {};
    std::ifstream file(processes_.front().log);
    std::deque<std::string> tail;
    std::string line;
    while (std::getline(file, line)) {
        tail.push_back(line);
        if (tail.size() > lines) tail.pop_front();
    }
    std::string text;
    for (const auto& kept : tail)
        text += "  " + kept + "\n";
    return text;
}

}  // namespace survival::bench
