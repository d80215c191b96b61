#pragma once

#include <string_view>

namespace survival::app {

/// The version string that server and client compare at login (one build setting).
std::string_view Version();

}  // namespace survival::app
