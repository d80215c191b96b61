/*
 * Picks the data folder from the request or the environment, then creates and checks it.
 */
#include "engine/app/data_folder.h"

#include <cstdlib>

namespace survival::app {

std::filesystem::path DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "survival";
    const char* home = std::getenv("HOME");
    // Without a usable HOME the folder goes below the current directory.
    const std::filesystem::path base =
        home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
    return base / ".local" / "share" / "survival";
}

std::optional<std::filesystem::path> PrepareDataFolder(const std::string& requested,
                                                       std::string& error) {
    const std::filesystem::path folder =
        requested.empty() ? DefaultDataFolder() : std::filesystem::path(requested);
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // This check decides, not the result of the creation, which is also false for a folder that
    // already exists.
    if (!std::filesystem::is_directory(folder, code)) {
        error = "data folder " + folder.string() + " cannot be used" +
                (code ? ": " + code.message() : "");
        return std::nullopt;
    }
    // An absolute path stays right if the working directory changes later.
    return std::filesystem::absolute(folder, code);
}

}  // namespace survival::app
