#pragma once
// A child process for end-to-end tests: started with arguments, its merged output read line
// by line with time-outs, stopped with a signal. Every wait is bounded.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace survival::test {

class Process {
  public:
    /// Starts `program` with `arguments`; stdout and stderr are merged into one pipe.
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& extraEnvironment = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    /// Waits for an output line containing `text`, looking from line `fromLine` on; true when
    /// it came within `timeout`.
    bool WaitForLine(const std::string& text, std::chrono::milliseconds timeout,
                     std::size_t fromLine = 0);
    void Signal(int signal);
    /// Waits for the exit; the exit code (or 128 + signal), nullopt on time-out.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    /// Every line read so far.
    const std::vector<std::string>& lines() const { return lines_; }
    std::string output() const;

  private:
    /// Reads what is available within `timeout`; false at end of output.
    bool ReadSome(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int output_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::optional<int> exitCode_;
};

/// A UDP port on 127.0.0.1 that nothing is bound to right now.
int FreeUdpPort();

}  // namespace survival::test
