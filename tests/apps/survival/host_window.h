#pragma once
// Runs `survival host` under Xvfb with a screenshot and reads the picture back, for the tests
// that look at the real program's window.

#include <gtest/gtest.h>

#include <stb_image.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace survival::test {

struct HostRun {
    std::optional<int> code;
    std::string output;
    /// No display could be opened on this machine.
    bool noDisplay = false;
};

/// What a window test says when no window opens: it fails, naming what is missing.
inline constexpr const char* kNoWindow =
    "no window could be opened: the ui tests need Xvfb (package xvfb) and the Mesa GL driver "
    "(packages libgl1-mesa-dri, libglx-mesa0)";

/// `survival MODE --screenshot PICTURE --frames FRAMES` plus `arguments` under Xvfb, with its own
/// data folder; a host also gets a port of its own.
inline HostRun RunWindow(const std::string& mode, const std::filesystem::path& folder,
                         const std::filesystem::path& picture, int frames,
                         const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"-a",
                                    "-s",
                                    "-screen 0 1280x1024x24",
                                    SURVIVAL_BINARY,
                                    mode,
                                    "--screenshot",
                                    picture.string(),
                                    "--frames",
                                    std::to_string(frames),
                                    "--data",
                                    (folder / "data").string()};
    if (mode == "host") all.insert(all.end(), {"--port", std::to_string(FreeUdpPort())});
    all.insert(all.end(), arguments.begin(), arguments.end());
    Process window(XVFB_RUN, all, {"ALSOFT_DRIVERS=null", "LIBGL_ALWAYS_SOFTWARE=1"});
    HostRun run;
    run.code = window.WaitForExit(std::chrono::seconds(120 * SURVIVAL_TEST_TIME_SCALE));
    run.output = window.output();
    run.noDisplay =
        run.code && *run.code != 0 && run.output.find("cannot open a window") != std::string::npos;
    return run;
}

/// `survival host --screenshot PICTURE --frames FRAMES` plus `arguments`, with its own data folder
/// and port, logged in with a fresh character.
inline HostRun RunHost(const std::filesystem::path& folder, const std::filesystem::path& picture,
                       int frames, const std::vector<std::string>& arguments) {
    return RunWindow("host", folder, picture, frames, arguments);
}

/// Every text that follows "pointer: " + `what` on a line of `output` (the pointer script's
/// log), in order.
inline std::vector<std::string> Logged(const std::string& output, const std::string& what) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    const std::string key = "pointer: " + what;
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find(key); at != std::string::npos)
            found.push_back(line.substr(at + key.size()));
    return found;
}

/// An RGB picture read from a PNG; empty when the file is missing or broken.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    explicit Picture(const std::filesystem::path& file) {
        int channels = 0;
        unsigned char* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 3);
        if (!pixels) return;
        rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
        stbi_image_free(pixels);
    }
    bool empty() const { return rgb.empty(); }
    const unsigned char* at(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    std::size_t distinctColours() const {
        std::set<uint32_t> colours;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            colours.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        return colours.size();
    }
};

}  // namespace survival::test
