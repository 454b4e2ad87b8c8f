/*
 * Wraps OpenSSL randomness, SHA-256 and PBKDF2 into string-based helpers for the service.
 * randomBytes is the single source of randomness: it feeds the hex, token and digit helpers and
 * the salt used by hashPassword. hashPassword writes a four-field dollar-separated record;
 * verifyPassword splits that record, parses it and recomputes the hash with the stored salt and
 * iteration count, then compares through constantTimeEquals. decodeBase64Strict stands apart and
 * accepts only canonical padded Base64. A failing OpenSSL call throws std::runtime_error, while
 * malformed input yields false or nullopt.
 */
#include "service_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace pemo::service::crypto {

std::string randomBytes(std::size_t n)
{
    std::string out(n, '\0');
    // A zero length skips the OpenSSL call and returns an empty string.
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

std::string toHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // The high nibble comes first, so byte 0xa5 becomes "a5".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0f]);
    }
    return out;
}

std::string randomHex(std::size_t n) { return toHex(randomBytes(n)); }

std::string randomToken(std::size_t n)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const std::string bytes = randomBytes(n);
    std::string out;
    // Bits are collected in buffer and cut into 6-bit groups. The mask keeps only the live low
    // bits, so older bits shifted out of the word do no harm. Example: the default 32 bytes are
    // 256 bits, which give 42 full characters with 4 bits left over.
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(buffer >> bits) & 0x3f]);
        }
    }
    // The leftover bits are shifted up and zero-filled into one last character. No '=' is added,
    // so 32 bytes give 43 characters.
    if (bits > 0)
        out.push_back(alphabet[(buffer << (6 - bits)) & 0x3f]);
    return out;
}

std::string randomDigits(int digits)
{
    std::string out;
    while (static_cast<int>(out.size()) < digits) {
        // Rejection sampling keeps every digit equally likely.
        for (unsigned char c : randomBytes(16)) {
            // 250 is a multiple of 10, so each digit comes from exactly 25 byte values, and bytes
            // 250 to 255 are dropped. The size check stops a batch from overshooting, and the
            // outer loop draws further 16-byte batches until enough digits are kept.
            if (c < 250 && static_cast<int>(out.size()) < digits)
                out.push_back(static_cast<char>('0' + c % 10));
        }
    }
    return out;
}

std::string sha256Hex(std::string_view data)
{
    // length receives the real digest size, 32 for SHA-256, so the result is 64 hex characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(std::string_view(reinterpret_cast<const char *>(digest.data()), length));
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // A length mismatch returns at once, so only the length can affect timing.
    if (a.size() != b.size())
        return false;
    // Two empty views count as equal without calling CRYPTO_memcmp on pointers that may be null.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kSaltBytes = 16;

std::string pbkdf2(std::string_view password, std::string_view salt, int iterations)
{
    // 32 bytes, the SHA-256 output size. verifyPassword relies on this size matching the stored
    // hash.
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

std::optional<std::string> fromHex(std::string_view hex)
{
    // Each byte needs two digits, so an odd length is refused.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // The end check demands that both characters were consumed. For example, "a-" parses only
        // 'a' and is rejected. Upper-case digits are also accepted.
        if (ec != std::errc() || end != hex.data() + i + 2)
            return std::nullopt;
        out.push_back(static_cast<char>(value));
    }
    return out;
}

} // namespace

std::string hashPassword(std::string_view password, int iterations)
{
    // A fresh salt on every call means the same password never yields the same record twice.
    const std::string salt = randomBytes(kSaltBytes);
    // The iteration count is stored with the hash, so verification uses the cost that was in force
    // at hashing time.
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + toHex(salt) + "$"
        + toHex(pbkdf2(password, salt, iterations));
}

bool verifyPassword(std::string_view password, std::string_view stored)
{
    // pbkdf2-sha256$ITER$SALT$HASH
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Every '$' closes a field, empty ones included. For example, "a$$b" splits into 3 parts, and
    // a trailing '$' adds an empty last part.
    while (true) {
        const std::size_t dollar = stored.find('$', start);
        parts.push_back(stored.substr(start, dollar == std::string_view::npos ? std::string_view::npos : dollar - start));
        if (dollar == std::string_view::npos)
            break;
        start = dollar + 1;
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        return false;
    int iterations = 0;
    auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // Trailing text such as "10x" is refused, and so is a count of zero or less.
    if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations <= 0)
        return false;
    const auto salt = fromHex(parts[2]);
    const auto hash = fromHex(parts[3]);
    if (!salt || !hash)
        return false;
    // The recomputed hash is always 32 bytes, so a stored hash of any other length fails the size
    // check.
    return constantTimeEquals(pbkdf2(password, *salt, iterations), *hash);
}

std::optional<std::string> decodeBase64Strict(std::string_view text)
{
    // An empty string is refused, and so is any length that cannot be split into 4-character
    // groups.
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    auto valueOf = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // '=' is allowed only in the final group, and only in its third or fourth position.
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
            } else if (padding > 0 || (v[k] = valueOf(c)) < 0) {
                return std::nullopt; // bad character, or data after padding
            }
        }
        const unsigned triple = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
        // Padding bits must be zero, as in canonical encodings.
        if ((padding == 1 && (v[2] & 0x3)) || (padding == 2 && (v[1] & 0xf)))
            return std::nullopt;
        out.push_back(static_cast<char>((triple >> 16) & 0xff));
        // Each '=' drops one output byte: two produce one byte, and one produces two bytes.
        if (padding < 2)
            out.push_back(static_cast<char>((triple >> 8) & 0xff));
        if (padding < 1)
            out.push_back(static_cast<char>(triple & 0xff));
    }
    return out;
}

} // namespace pemo::service::crypto
