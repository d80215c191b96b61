#pragma once
// How the server keeps an account's login hash. The hash a client sends is as good as the
// password, so it is never stored as it came: the `password` column holds
// "pbkdf2-sha256$ITERATIONS$SALT$HASH" (hex), a salted PBKDF2-HMAC-SHA256 of it with a
// random 16-byte salt per account.

#include <string>

namespace survival::password_storage {

/// Derives the stored form of `clientHash` with a fresh random salt.
std::string Protect(const std::string& clientHash, int iterations);

/// True when `clientHash` matches `stored` (compared in constant time). A stored value that
/// is not in the protected form never matches.
bool Verify(const std::string& clientHash, const std::string& stored);

}  // namespace survival::password_storage
