#pragma once
// The game's log: one line per event at information, warning or error level.
// Texts are the system's own and are passed through unchanged.

#include <string_view>

namespace survival::log {

enum class Level { Debug, Info, Warning, Error, Off };

void Debug(std::string_view text);
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);

/// Sets the lowest level that is written.
void SetLevel(Level level);
/// Parses "debug", "info", "warning", "error" or "off"; false when unknown.
[[nodiscard]] bool ParseLevel(std::string_view name, Level& level);

}  // namespace survival::log
