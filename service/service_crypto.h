#pragma once

#include <optional>
#include <string>
#include <string_view>

// Small wrappers over OpenSSL for the stand-in service: randomness, digests, password hashing,
// strict Base64 and constant-time comparison.
namespace pemo::service::crypto {

// n random bytes from the OpenSSL generator; throws std::runtime_error if it fails.
std::string randomBytes(std::size_t n);
// Random bytes as lower-case hex (2 * n characters).
std::string randomHex(std::size_t n);
// Random bytes as unpadded base64url text, for bearer tokens and link tokens.
std::string randomToken(std::size_t n = 32);
// A decimal code of the given number of digits, uniformly distributed.
std::string randomDigits(int digits);

std::string sha256Hex(std::string_view data);
std::string toHex(std::string_view bytes);

// Equality that takes the same time whatever the contents (lengths are not secret).
bool constantTimeEquals(std::string_view a, std::string_view b);

// Salted PBKDF2-HMAC-SHA256, stored as "pbkdf2-sha256$ITERATIONS$SALT_HEX$HASH_HEX".
std::string hashPassword(std::string_view password, int iterations);
bool verifyPassword(std::string_view password, std::string_view stored);

// Standard Base64 with padding, no white space and no data-URL prefix; anything else is refused.
std::optional<std::string> decodeBase64Strict(std::string_view text);

} // namespace pemo::service::crypto
