#pragma once
// Drives the real program's window like a player: an Xvfb screen of its own, real key and
// pointer events through xdotool, and F12 screenshots whose words file tells what the screen
// shows. Every wait is bounded and waits on the program's own output.

#include <gtest/gtest.h>
#include <algorithm>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ui/front_end_layout.h"
#include "tests/support/process.h"

namespace survival::test {

inline const Vec2 kScreen{1280, 720};

/// Where the middle of a control of a centred panel lies on the 1280 x 720 window.
inline Vec2 On(Vec2 panel, const ScreenRect& control, Vec2 offset = {0, 0}) {
    return front_end::Centre(kScreen, panel, control) + offset;
}

/// An X screen of the window's size; the window, centred, then covers it exactly.
class XScreen {
  public:
    XScreen() {
        // Xvfb picks a free display number itself and writes it out once it listens
        // (-displayfd), so screens started side by side on this machine never race for one.
        auto server = std::make_unique<Process>(
            XVFB, std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x720x24",
                                           "-nolisten", "tcp"});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (std::size_t seen = 0; display_.empty() && std::chrono::steady_clock::now() < end;) {
            if (!server->WaitForLine("", std::chrono::milliseconds(100), seen)) {
                if (server->WaitForExit(std::chrono::milliseconds(0))) break;
                continue;
            }
            for (; seen < server->lines().size() && display_.empty(); ++seen) {
                const std::string& line = server->lines()[seen];
                if (!line.empty() && std::all_of(line.begin(), line.end(), ::isdigit))
                    display_ = ":" + line;
            }
        }
        if (display_.empty())
            output_ = server->output();
        else
            server_ = std::move(server);
    }
    /// ":N", or empty when no screen started.
    const std::string& display() const { return display_; }
    std::string output() const { return server_ ? server_->output() : output_; }

  private:
    std::unique_ptr<Process> server_;
    std::string display_;
    std::string output_;
};

/// What one screenshot showed.
struct Look {
    std::vector<std::string> words;
    std::filesystem::path picture;
    bool Has(const std::string& text) const {
        for (const std::string& w : words)
            if (w.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Joined() const {
        std::string all;
        for (const std::string& w : words)
            all += w + " | ";
        return all;
    }
};

class WindowDriver {
  public:
    /// `program` draws on `display`.
    WindowDriver(Process& program, std::string display)
        : program_(program), display_(std::move(display)) {}

    void Click(Vec2 at) { Xdotool({"mousemove", Number(at.x), Number(at.y), "click", "1"}); }
    void MoveTo(Vec2 at) { Xdotool({"mousemove", Number(at.x), Number(at.y)}); }
    void Type(const std::string& text) { Xdotool({"type", "--delay", "30", text}); }
    void Key(const std::string& key) { Xdotool({"key", key}); }

    /// Presses F12 and reads what the screenshot saw; also waits until the program has drawn
    /// a frame after everything sent before.
    Look See() {
        const std::size_t from = program_.lines().size();
        Key("F12");
        Look look;
        if (!program_.WaitForLine("screenshot saved: ", std::chrono::seconds(30), from)) {
            ADD_FAILURE() << "no screenshot came\n" << program_.output();
            return look;
        }
        for (std::size_t i = from; i < program_.lines().size(); ++i) {
            const std::string& line = program_.lines()[i];
            const auto at = line.find("screenshot saved: ");
            if (at != std::string::npos)
                look.picture = line.substr(at + std::string("screenshot saved: ").size());
        }
        auto words = look.picture;
        std::ifstream in(words.replace_extension(".txt"));
        for (std::string line; std::getline(in, line);)
            look.words.push_back(line);
        return look;
    }
    /// Looks again and again until `done` holds for what is seen (bounded by `timeout`).
    Look SeeUntil(const std::function<bool(const Look&)>& done, std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        Look look = See();
        while (!done(look) && std::chrono::steady_clock::now() < end)
            look = See();
        return look;
    }
    /// Keeps a copy of the last picture for people to look at.
    void Keep(const Look& look, const std::string& name) {
        std::error_code error;
        std::filesystem::create_directories(SURVIVAL_SCREENSHOT_DIR, error);
        std::filesystem::copy_file(look.picture,
                                   std::filesystem::path(SURVIVAL_SCREENSHOT_DIR) / (name + ".png"),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }

  private:
    static std::string Number(float v) { return std::to_string(static_cast<int>(v)); }
    void Xdotool(std::vector<std::string> arguments) {
        ASSERT_FALSE(std::string(XDOTOOL).empty())
            << "xdotool is missing (the Debian package xdotool, scripts/install-deps)";
        Process tool(XDOTOOL, arguments, {"DISPLAY=" + display_});
        const auto code = tool.WaitForExit(std::chrono::seconds(20));
        ASSERT_EQ(code, 0) << "xdotool " << arguments.front() << ": " << tool.output();
    }

    Process& program_;
    std::string display_;
};

}  // namespace survival::test
