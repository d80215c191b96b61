/*
 * Turns a client's login hash into a salted PBKDF2 string and checks later logins against it.
 * Protect draws a salt, derives a key and joins scheme, iteration count, salt and key with '$'.
 * Verify splits that string and repeats the derivation with the stored salt and count, so old
 * entries still match after the count for new ones changes.
 */
#include "game/persistence/password_storage.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace survival::password_storage {

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Reverses Hex, which writes lowercase only: "3f" gives 3 * 16 + 15 = 63, while "3F" is refused.
// On failure `out` may hold the bytes decoded so far.
bool Unhex(const std::string& text, std::vector<unsigned char>& out) {
    if (text.size() % 2) return false;
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]), low = value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

std::vector<unsigned char> Derive(const std::string& clientHash,
                                  const std::vector<unsigned char>& salt, int iterations) {
    std::vector<unsigned char> key(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(clientHash.data(), static_cast<int>(clientHash.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          key.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

}  // namespace

std::string Protect(const std::string& clientHash, int iterations) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a salt");
    const auto key = Derive(clientHash, salt, iterations);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
           Hex(salt.data(), salt.size()) + "$" + Hex(key.data(), key.size());
}

bool Verify(const std::string& clientHash, const std::string& stored) {
    const auto first = stored.find('$');
    const auto second = stored.find('$', first + 1);
    const auto third = stored.find('$', second + 1);
    // All three need checking: npos + 1 wraps to 0, so after a failed search the next one starts
    // over. "abc$def" gives 3, npos, 3.
    if (first == std::string::npos || second == std::string::npos || third == std::string::npos)
        return false;
    if (stored.compare(0, first, kScheme) != 0) return false;
    int iterations = 0;
    try {
        // With "pbkdf2-sha256$1000$..." the marks are at 13 and 18, so this takes 4 characters
        // from 14. stoi throws on text without a leading number or out of int range.
        iterations = std::stoi(stored.substr(first + 1, second - first - 1));
    } catch (...) {
        return false;
    }
    std::vector<unsigned char> salt, expected;
    // The length check must precede the comparison below, which reads kHashBytes bytes from both
    // buffers.
    if (iterations < 1 || !Unhex(stored.substr(second + 1, third - second - 1), salt) ||
        !Unhex(stored.substr(third + 1), expected) || expected.size() != kHashBytes)
        return false;
    const auto actual = Derive(clientHash, salt, iterations);
    return CRYPTO_memcmp(actual.data(), expected.data(), kHashBytes) == 0;
}

}  // namespace survival::password_storage
