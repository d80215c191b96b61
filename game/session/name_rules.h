#pragma once

#include <string>

namespace survival {

/// One to `maxLength` ASCII letters, digits or underscores and nothing else.
inline bool IsAllowedName(const std::string& name, int maxLength) {
    if (name.empty() || static_cast<int>(name.size()) > maxLength) return false;
    for (unsigned char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

}  // namespace survival
