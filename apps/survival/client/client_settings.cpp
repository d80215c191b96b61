/*
 * Turns a JSON settings file into the list of servers a client can offer. A missing file is first
 * created from the built-in single-entry list, and that same list is returned without reading the
 * file back. An existing file passes two gates, valid JSON and a "servers" array; failing either
 * gives the built-in list, while a bad entry costs just that entry.
 */
#include "apps/survival/client/client_settings.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace survival {

namespace {

std::vector<ServerInfo> DefaultServers() {
    return {{"Local", "127.0.0.1:7777"}};
}

void WriteDefault(const std::filesystem::path& file) {
    nlohmann::json servers = nlohmann::json::array();
    for (const ServerInfo& info : DefaultServers())
        servers.push_back({{"name", info.name}, {"ip", info.ip}});
    std::ofstream out(file);
    out << nlohmann::json{{"servers", servers}}.dump(2) << "\n";
    // If the file could not be opened, the insertions above do nothing and the stream stays
    // failed, so this test reports it; the caller still gets its defaults.
    if (!out) log::Warning("could not write " + file.string());
}

}  // namespace

std::vector<ServerInfo> LoadServerList(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) {
        WriteDefault(file);
        return DefaultServers();
    }
    nlohmann::json settings;
    try {
        std::ifstream in(file);
        // A file that exists but cannot be opened also ends in the catch below, because parsing a
        // failed stream throws a parse error.
        settings = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        log::Warning(file.string() + ": " + e.what() + "; using the default server list");
        return DefaultServers();
    }
    std::vector<ServerInfo> servers;
    // On JSON that is not an object, find returns end(), so a top-level array or number takes the
    // same fallback.
    const auto list = settings.find("servers");
    if (list == settings.end() || !list->is_array()) {
        log::Warning(file.string() + ": no \"servers\" list; using the default server list");
        return DefaultServers();
    }
    for (const auto& entry : *list) {
        // The order matters: reading a missing key of a const JSON value is undefined, so contains
        // must come before each lookup.
        const bool valid = entry.is_object() && entry.contains("name") &&
                           entry["name"].is_string() && entry.contains("ip") &&
                           entry["ip"].is_string() && !entry["ip"].get<std::string>().empty();
        if (!valid) {
            log::Warning(file.string() + ": skipping a server without a name and an ip");
            continue;
        }
        servers.push_back({entry["name"].get<std::string>(), entry["ip"].get<std::string>()});
    }
    // An empty array, or one with no valid entry, gives an empty list here, not the default one.
    return servers;
}

}  // namespace survival
