/*
 * Passes the game's log lines to spdlog's default logger and turns level names into the threshold
 * below which lines are dropped. ParseLevel only translates; SetLevel has to follow for a change
 * to take effect.
 */
#include "engine/core/log.h"

#include <spdlog/spdlog.h>

namespace survival::log {

void Debug(std::string_view text) {
    // The text goes in as an argument, not as the format string, so braces in it are printed as
    // they stand.
    spdlog::debug("{}", text);
}
void Info(std::string_view text) {
    spdlog::info("{}", text);
}
void Warning(std::string_view text) {
    spdlog::warn("{}", text);
}
void Error(std::string_view text) {
    spdlog::error("{}", text);
}

void SetLevel(Level level) {
    switch (level) {
        case Level::Debug:
            spdlog::set_level(spdlog::level::debug);
            break;
        case Level::Info:
            spdlog::set_level(spdlog::level::info);
            break;
        case Level::Warning:
            spdlog::set_level(spdlog::level::warn);
            break;
        case Level::Error:
            spdlog::set_level(spdlog::level::err);
            break;
        case Level::Off:
            spdlog::set_level(spdlog::level::off);
            break;
    }
}

// Matching is exact and in lower case; on an unknown name `level` keeps its value.
bool ParseLevel(std::string_view name, Level& level) {
    if (name == "debug")
        level = Level::Debug;
    else if (name == "info")
        level = Level::Info;
    else if (name == "warning" || name == "warn")
        level = Level::Warning;
    else if (name == "error")
        level = Level::Error;
    else if (name == "off")
        level = Level::Off;
    else
        return false;
    return true;
}

}  // namespace survival::log
