#pragma once
// Walking bots in child processes of the real program, a fixed number per process. Each
// process writes its output to a file, so a full pipe never stalls a bot while the server
// is being measured.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace survival::bench {

struct BotLaunch {
    std::string program;
    std::string address;  // HOST:PORT
    int firstBot = 0;
    int count = 0;
    int botsPerProcess = 50;
    double playSeconds = 60;
    /// Seconds between two logins of one process's bots.
    double loginInterval = 1.5;
    double flowTimeout = 60;
    std::filesystem::path logFolder;
    /// The scene the bots load (the server's).
    std::string scene = "World";
    /// Only log in (accounts "login_N", no character) and leave after `playSeconds`.
    bool loginOnly = false;
};

/// What the bots printed at exit, summed over the bots that printed their line.
struct BotTotals {
    int bots = 0;
    long long moves = 0;
    long long resets = 0;
    long long cheats = 0;
    long long refused = 0;
};

class BotFleet {
  public:
    explicit BotFleet(const BotLaunch& launch);
    /// Kills the processes still running.
    ~BotFleet();
    BotFleet(const BotFleet&) = delete;
    BotFleet& operator=(const BotFleet&) = delete;

    /// False when a process could not be started.
    bool started() const { return started_; }
    int processCount() const { return static_cast<int>(processes_.size()); }
    /// Asks every process to finish (its bots print their summaries on the way out).
    void RequestStop();
    /// Reaps the processes that ended; true once none is left running.
    bool AllExited();
    /// Processes that ended with a non-zero exit code.
    int failedCount() const;
    /// Seconds of CPU (user and system) the running processes have used so far.
    double CpuSeconds() const;
    /// Parses the summary lines of every process's output.
    BotTotals Totals() const;
    /// The last lines of the first process's output, for the report of a failed start.
    std::string OutputTail(std::size_t lines) const;

  private:
    struct Child {
        pid_t pid = -1;
        std::filesystem::path log;
        bool exited = false;
        int exitCode = 0;
    };
    std::vector<Child> processes_;
    bool started_ = true;
};

/// Reads one summary line "bot NAME: moves=M resets=R cheats=C refused=F" into `totals`;
/// false (totals unchanged) for any other line.
bool AddSummaryLine(const std::string& line, BotTotals& totals);

}  // namespace survival::bench
