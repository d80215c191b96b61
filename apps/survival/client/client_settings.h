#pragma once
// The client's settings file beside its preferences: the servers the login panel offers.
//   { "servers": [ { "name": "Local", "ip": "127.0.0.1:7777" } ] }
// A missing file is written with the default so a player can add servers to it.

#include <filesystem>
#include <vector>

#include "game/session/session_manager.h"

namespace survival {

/// The file name in the data folder.
inline constexpr const char* kClientSettingsFile = "client.json";

/// The servers listed in `file`; the default list when the file is missing (and then written)
/// or unreadable (logged). Entries without a name or an address are skipped (logged).
std::vector<ServerInfo> LoadServerList(const std::filesystem::path& file);

}  // namespace survival
