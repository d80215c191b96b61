/*
 * Derives a 20-byte key, the length of one SHA-1 digest, with OpenSSL and writes it as text.
 */
#include "game/session/password_hash.h"

#include <openssl/evp.h>

namespace survival {

std::string PBKDF2Hash(const std::string& text, const std::string& salt) {
    unsigned char key[20];
    PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(text.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), 10000, EVP_sha1(), sizeof key, key);
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : key) {
        // High four bits first: 0xA7 becomes "A7" and 0x07 becomes "07", so the length never
        // varies.
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

}  // namespace survival
