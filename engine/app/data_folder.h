#pragma once
// The persistent per-application data folder (where "Database.sqlite" and the client
// preferences live).

#include <filesystem>
#include <optional>
#include <string>

namespace survival::app {

/// $XDG_DATA_HOME/survival, or ~/.local/share/survival when XDG_DATA_HOME is unset or empty.
std::filesystem::path DefaultDataFolder();

/// The folder to use: `requested` when given, else the default. Creates it when missing;
/// nullopt (with `error` set) when it cannot be created or is not a folder.
[[nodiscard]] std::optional<std::filesystem::path> PrepareDataFolder(const std::string& requested,
                                                                     std::string& error);

}  // namespace survival::app
