/*
 * Holds preferences as one JSON object in memory, read once at construction. Setters and DeleteKey
 * change only that copy; nothing reaches the disk until Save.
 */
#include "engine/app/preferences.h"

#include <fstream>

#include "engine/core/log.h"

namespace survival::app {

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    std::ifstream in(file_);
    if (!in) return;
    try {
        auto parsed = nlohmann::json::parse(in);
        // Valid JSON that isn't an object is ignored, since the other methods look values up by
        // key.
        if (parsed.is_object()) values_ = std::move(parsed);
    } catch (const nlohmann::json::exception&) {
        log::Warning("preferences file " + file_.string() + " is malformed; starting empty");
    }
}

// True whatever the value's type, so a getter may still return its fallback.
bool Preferences::HasKey(std::string_view key) const {
    return values_.contains(key);
}

void Preferences::DeleteKey(std::string_view key) {
    values_.erase(std::string(key));
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

int Preferences::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    // A number stored with a fraction part, even 2.0, gives the fallback here, while GetFloat also
    // accepts integers.
    return it != values_.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_number() ? it->get<float>() : fallback;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = value;
}
void Preferences::SetInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
}
void Preferences::SetFloat(std::string_view key, float value) {
    values_[std::string(key)] = value;
}

bool Preferences::Save() const {
    std::error_code code;
    // An error here isn't checked, because opening the temporary file fails if the folder is
    // missing.
    std::filesystem::create_directories(file_.parent_path(), code);
    // Written beside the target and renamed over it, so a failed write leaves the old file whole.
    // The inner block closes the stream before the rename.
    const auto temporary = std::filesystem::path(file_.string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << values_.dump(2) << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file_, code);
    return !code;
}

}  // namespace survival::app
