/*
 * Converts keys to and from names through a table generated from the enum's own list, so index and
 * value always agree.
 */
#include "engine/input/key_code.h"

#include <array>

namespace survival {

namespace {
constexpr std::array<std::string_view, static_cast<std::size_t>(KeyCode::Count)> kNames = {
#define SURVIVAL_KEY_NAME(name) #name,
    SURVIVAL_KEY_CODES(SURVIVAL_KEY_NAME)
#undef SURVIVAL_KEY_NAME
};
}  // namespace

std::string_view KeyName(KeyCode key) {
    // A negative value becomes a huge index here, so one comparison covers both ends.
    const auto index = static_cast<std::size_t>(key);
    return index < kNames.size() ? kNames[index] : kNames[0];
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

KeyCode MouseButtonKey(int button) {
    if (button < 0 || button > 4) return KeyCode::None;
    // Needs Mouse0 to Mouse4 to stay consecutive.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace survival
