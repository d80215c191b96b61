/*
 * Runs a child program with its output on a pipe, and finds free UDP ports for tests. The
 * constructor spawns the child, ReadSome moves pipe data into finished lines plus an unfinished
 * tail, and both wait methods call it while they wait. Nothing reads the pipe between waits, so a
 * child that writes a lot can stall on a full pipe until the next wait. The exit code is stored
 * once the child has been reaped, and later calls rely on it.
 */
#include "tests/support/process.h"

#include <algorithm>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

extern char** environ;

namespace survival::test {

Process::Process(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& extraEnvironment) {
    int pipeEnds[2];
    // On failure the process id and descriptor both stay -1, which the other methods take as no
    // child.
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // These pointers refer into the strings of args, so args must be complete before they are
    // taken and must outlive the spawn; the same goes for env and envp.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // An extra variable replaces an inherited one of the same name (the first one counts).
    auto overridden = [&](std::string_view entry) {
        // The key keeps its '=', so "PATH=/bin" is compared as "PATH=" and an extra "PATHS=x" does
        // not replace it.
        const auto key = entry.substr(0, entry.find('=') + 1);
        for (const auto& extra : extraEnvironment)
            if (extra.compare(0, key.size(), key) == 0) return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    // Software GL starts a thread per core in every window; the windows of tests running side
    // by side would starve each other.
    if (std::none_of(env.begin(), env.end(),
                     [](const std::string& e) { return e.rfind("LP_NUM_THREADS=", 0) == 0; }))
        env.emplace_back("LP_NUM_THREADS=2");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // posix_spawn returns an error number and may leave the id unspecified, so it is reset to -1.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the pipe would never report end of output.
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
}

Process::~Process() {
    // Once an exit code is known the child has been reaped and its id may belong to another
    // process, so it is not signalled.
    if (pid_ > 0 && !exitCode_) {
        kill(pid_, SIGKILL);
        WaitForExit(std::chrono::seconds(5));
    }
    if (output_ >= 0) close(output_);
}

bool Process::ReadSome(std::chrono::milliseconds timeout) {
    pollfd fd{output_, POLLIN, 0};
    // A time-out counts as "more may come", not as the end.
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) return n < 0 && errno == EAGAIN;
    partial_.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    // With "ab\ncd" in the buffer, "ab" becomes a line and "cd" waits for its newline.
    while ((newline = partial_.find('\n')) != std::string::npos) {
        lines_.push_back(partial_.substr(0, newline));
        partial_.erase(0, newline + 1);
    }
    return true;
}

bool Process::WaitForLine(const std::string& text, std::chrono::milliseconds timeout,
                          std::size_t fromLine) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Kept across rounds, so each line is searched only once.
    std::size_t checked = fromLine;
    for (;;) {
        for (; checked < lines_.size(); ++checked)
            if (lines_[checked].find(text) != std::string::npos) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!ReadSome(std::min(left, std::chrono::milliseconds(50))) && partial_.empty()) {
            for (; checked < lines_.size(); ++checked)
                if (lines_[checked].find(text) != std::string::npos) return true;
            return false;
        }
    }
}

void Process::Signal(int signal) {
    if (pid_ > 0 && !exitCode_) kill(pid_, signal);
}

std::optional<int> Process::WaitForExit(std::chrono::milliseconds timeout) {
    if (exitCode_) return exitCode_;
    if (pid_ <= 0) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG keeps the loop turning so that the pipe is drained too; a child blocked on a
        // full pipe could not exit.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A child killed by SIGKILL (9) gives 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // Collects what the child wrote before exiting. The poll ends the loop when nothing is
            // waiting, even if a grandchild still holds the pipe open.
            while (ReadSome(std::chrono::milliseconds(0)) && output_ >= 0) {
                pollfd fd{output_, POLLIN, 0};
                if (poll(&fd, 1, 0) <= 0) break;
            }
            if (!partial_.empty()) lines_.push_back(std::exchange(partial_, {}));
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        ReadSome(std::chrono::milliseconds(10));
    }
}

std::string Process::output() const {
    std::string all;
    for (const auto& line : lines_)
        all += line + "\n";
    return all + partial_;
}

int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose, and getsockname reads the choice back. Closing the socket
    // releases the port, so it is not reserved for the caller.
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace survival::test
