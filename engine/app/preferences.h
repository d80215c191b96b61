#pragma once
// A small store of named client preferences ("LastServer"), kept as a JSON file in the data
// folder. Values are strings, whole numbers or floats.

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace survival::app {

class Preferences {
  public:
    /// Reads `file` when it exists; an unreadable or malformed file starts empty (and logs).
    explicit Preferences(std::filesystem::path file);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    /// Writes the file (through a temporary file, so a crash never leaves half a file).
    [[nodiscard]] bool Save() const;

  private:
    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace survival::app
