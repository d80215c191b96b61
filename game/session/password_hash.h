#pragma once

#include <string>

namespace survival {

/// PBKDF2 (HMAC-SHA1, 10000 iterations) of the UTF-8 text with the UTF-8 salt, as 40
/// upper-case hexadecimal digits. The client sends this instead of the password.
std::string PBKDF2Hash(const std::string& text, const std::string& salt);

}  // namespace survival
