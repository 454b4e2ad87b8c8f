#include "pemo_service.h"

#include "demo_seed.h"
#include "service_crypto.h"
#include "service_db.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pemo::service {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Every route sits under this prefix, and the base URL ends with it; handle refuses paths that do
// not start with it.
constexpr std::string_view kBasePath = "/wp-json/pemovadi/v1";
// Set as the server's payload limit; larger bodies are refused by the HTTP layer with 413, and the
// error handler turns that into a JSON answer.
constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;
// The client screens accept logos up to 3 MiB; the service takes the same.
constexpr std::size_t kMaxLogoBytes = 3 * 1024 * 1024;
// A byte limit for required texts after trimming and for module and record ids, which are refused
// above it; device names are cut to it instead.
constexpr std::size_t kMaxTextLength = 200;
// Applies to the password as typed, untrimmed.
constexpr std::size_t kMaxPasswordLength = 1024;
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::int64_t kMicrosPerSecond = 1000 * 1000;
constexpr std::int64_t kCodeLifetime = 30 * 60 * kMicrosPerSecond;
// Thirty days is 2,592,000,000,000 microseconds, far beyond 32 bits, so every lifetime is kept as
// a 64-bit count.
constexpr std::int64_t kTokenLifetime = 30LL * 24 * 3600 * kMicrosPerSecond;
constexpr std::int64_t kAttemptWindow = 15 * 60 * kMicrosPerSecond;
// Once this many attempts of one kind for one e-mail fall within kAttemptWindow, checkRateLimit
// answers 429; for example, the sixth login within 15 minutes after five failures is refused
// before its password is checked.
constexpr int kMaxAttempts = 5;
constexpr int kPasswordIterations = 600000;
// Used in place of kPasswordIterations when the options ask for fast hashing in tests.
constexpr int kTestPasswordIterations = 1000;
constexpr const char *kDemoEmail = "demo@pemovadimor.local";

// A refusal: answered as {"code": ..., "message": ...} with the given status.
struct HttpError : std::exception
{
    // allow is filled only for a 405 answer, and handle copies it into the Allow header.
    HttpError(int s, std::string c, std::string m) : status(s), code(std::move(c)), message(std::move(m)) {}
    const char *what() const noexcept override { return message.c_str(); }
    int status;
    std::string code;
    std::string message;
    std::string allow; // for 405
};

HttpError badRequest(std::string code, std::string message) { return {400, std::move(code), std::move(message)}; }
HttpError notFound(std::string message) { return {404, "pemo_not_found", std::move(message)}; }

// Wall-clock microseconds since the epoch, used for expiries, attempt windows and the saved_at
// sort keys.
std::int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Local time as YYYY-MM-DDTHH:MM:SS.mmm, the form the client writes.
std::string localIso(std::int64_t micros)
{
    // Whole seconds go to localtime_r, and the milliseconds come from the remainder; for example,
    // 1,700,000,000,123,456 microseconds ends in .123.
    const std::time_t seconds = static_cast<std::time_t>(micros / kMicrosPerSecond);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(micros % kMicrosPerSecond / 1000));
    return buffer;
}

// Strips only spaces, tabs, CR and LF; text made only of these gives an empty string.
std::string trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 valid for tolower, which changes only ASCII
    // letters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Checks UTF-8 byte by byte. Lead bytes C0, C1 and F5 to FF are refused outright. A lead of E0 or
// F0 with too small a second byte is an overlong form, ED with a second byte above 9F would encode
// a surrogate, and F4 above 8F goes past U+10FFFF.
bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        int extra = 0;
        if (c < 0x80) extra = 0;
        else if (c >= 0xc2 && c <= 0xdf) extra = 1;
        else if (c >= 0xe0 && c <= 0xef) extra = 2;
        else if (c >= 0xf0 && c <= 0xf4) extra = 3;
        else return false;
        // Refuses a sequence cut short by the end of the text; for example, a lone C3 byte at the
        // end gives i + 1 >= size.
        if (extra > 0 && i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
                return false;
        }
        if (extra == 2) {
            const unsigned char d = s[i + 1];
            if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d > 0x9f))
                return false;
        } else if (extra == 3) {
            const unsigned char d = s[i + 1];
            if ((c == 0xf0 && d < 0x90) || (c == 0xf4 && d > 0x8f))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// Strict percent-decoding of one path segment or query value; "+" stays "+" in paths.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A % must be followed by two hex digits; "%4" at the end or "%zz" gives nullopt and
            // is never kept as literal text.
            if (i + 2 >= text.size())
                return std::nullopt;
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                return -1;
            };
            const int hi = hex(text[i + 1]);
            const int lo = hex(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // For example, "%2F" gives 2 × 16 + 15 = 47, a "/" that stays inside its segment.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    // The check runs after decoding, so encoded bytes cannot bring invalid UTF-8 into an id or
    // query value.
    if (!validUtf8(out))
        return std::nullopt;
    return out;
}

// Keeps letters, digits and -_.~ and writes every other byte as uppercase %XX; for example, "@"
// becomes %40 and a space becomes %20.
std::string percentEncode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0f]);
        }
    }
    return out;
}

// The path as sent, still percent-encoded, without its query.
std::string_view rawPath(const httplib::Request &req)
{
    const std::string_view target = req.target;
    // req.target still holds the query, so it is cut at the first '?'; a target without one is
    // returned whole.
    return target.substr(0, target.find('?'));
}

// The raw path for a log line: control bytes written as %XX, so that a request cannot forge or
// garble log lines.
std::string loggablePath(const httplib::Request &req)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : rawPath(req)) {
        // Only bytes below 0x20 and 0x7f are escaped; other bytes, including non-ASCII, are logged
        // as sent.
        if (c < 0x20 || c == 0x7f) {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0f]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// ---- JSON members ---------------------------------------------------------------------------

const Json *member(const Json &object, std::string_view key)
{
    // A key set to null counts as absent, so clients may send null for any optional field.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// First of the keys that is present and not null.
const Json *firstOf(const Json &object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (const Json *value = member(object, key))
            return value;
    }
    return nullptr;
}

HttpError wrongType(std::string_view key, std::string_view expected)
{
    // Answered as 400 pemo_invalid_field, naming the key and the expected type.
    return badRequest("pemo_invalid_field", "El campo «" + std::string(key) + "» debe ser " + std::string(expected) + ".");
}

// Gives nullopt for an absent or null key; any other non-string value is refused with 400 rather
// than ignored. An empty string is returned as it is.
std::optional<std::string> optionalText(const Json &body, std::string_view key)
{
    const Json *value = member(body, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw wrongType(key, "texto");
    return value->get<std::string>();
}

// A required text: present, a string, not blank. Trimmed unless keepAsTyped.
std::string requiredText(const Json &body, std::string_view key, std::string_view label, bool keepAsTyped = false)
{
    // Text made only of whitespace counts as missing.
    const auto value = optionalText(body, key);
    if (!value || trim(*value).empty())
        throw badRequest("pemo_missing_field", "Falta el dato obligatorio: " + std::string(label) + ".");
    // Passwords are kept as typed, so leading and trailing spaces are part of them. The length
    // limit is checked in bytes after this step.
    std::string result = keepAsTyped ? *value : trim(*value);
    const std::size_t limit = keepAsTyped ? kMaxPasswordLength : kMaxTextLength;
    if (result.size() > limit)
        throw badRequest("pemo_field_too_long", "El dato «" + std::string(label) + "» es demasiado largo.");
    return result;
}

// An id read from a chain of keys: texts as they are, numbers as their decimal text.
std::string idFrom(const Json &body, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const Json *value = member(body, key);
        if (!value)
            continue;
        // The first present, non-null key decides; for example, {"id": 42} gives "42". Floats,
        // booleans, arrays and objects are refused with 400 even if a later key holds a usable id.
        if (value->is_string())
            return value->get<std::string>();
        if (value->is_number_integer() || value->is_number_unsigned())
            return value->dump();
        throw wrongType(key, "texto");
    }
    return {};
}

// Gives 0 for null or absent values and for anything it cannot read whole. Integers are returned
// as they are, and strings are trimmed and must be fully numeric; for example, " 7 " gives 7,
// while "7a", 3.5 and true give 0.
int lenientInt(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<int>();
    if (value->is_string()) {
        try {
            std::size_t used = 0;
            const std::string text = trim(value->get<std::string>());
            const long n = std::stol(text, &used);
            if (used == text.size())
                return static_cast<int>(n);
        } catch (...) {
        }
    }
    return 0;
}

// Lowercases ASCII letters only, so e-mail lookups ignore ASCII case; every stored address and
// every lookup goes through this.
std::string normalizeEmail(const std::string &email) { return lower(trim(email)); }

bool plausibleEmail(const std::string &email)
{
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const auto dot = email.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= email.size())
        return false;
    return std::none_of(email.begin(), email.end(),
                        [](unsigned char c) { return c <= ' ' || c == '<' || c == '>' || c == '"' || c == '\\'; });
}

// ---- logos ----------------------------------------------------------------------------------

struct Logo
{
    // bytes are the decoded picture; mime comes from sniffing the bytes, not from what the client
    // declared.
    std::string bytes;
    std::string mime;
};

// The picture's real type from its first bytes; only these four formats are served.
std::optional<std::string> sniffImage(std::string_view bytes)
{
    auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (starts("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (starts("\xff\xd8\xff"))
        return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a"))
        return "image/gif";
    if (bytes.size() >= 12 && starts("RIFF") && bytes.substr(8, 4) == "WEBP")
        return "image/webp";
    return std::nullopt;
}

// Gives nullopt when logo_base64 is absent, null or empty. The encoded length is checked first,
// against (3,145,728 / 3 + 1) × 4 = 4,194,308 characters, so oversized input is refused before any
// decoding. The decoded size is then checked again.
std::optional<Logo> readLogo(const Json &body)
{
    const auto base64 = optionalText(body, "logo_base64");
    optionalText(body, "logo_filename"); // type check only; the name is not kept
    const auto declared = optionalText(body, "logo_mime_type");
    if (!base64 || base64->empty())
        return std::nullopt;
    if (base64->size() > (kMaxLogoBytes / 3 + 1) * 4)
        throw badRequest("pemo_logo_too_large", "El logo es demasiado grande. El máximo es 3 MB.");
    const auto bytes = crypto::decodeBase64Strict(*base64);
    if (!bytes)
        throw badRequest("pemo_invalid_logo", "El logo no es válido. Elige otra imagen.");
    if (bytes->size() > kMaxLogoBytes)
        throw badRequest("pemo_logo_too_large", "El logo es demasiado grande. El máximo es 3 MB.");
    const auto mime = sniffImage(*bytes);
    // The declared type only has to begin with image/; the stored type comes from the bytes. For
    // example, PNG bytes declared as image/jpeg are kept as image/png, while text/plain is
    // refused.
    if (!mime || (declared && !declared->empty() && lower(trim(*declared)).rfind("image/", 0) != 0))
        throw badRequest("pemo_invalid_logo", "El logo debe ser una imagen PNG, JPG, GIF o WebP.");
    return Logo{*bytes, *mime};
}

// ---- paths ----------------------------------------------------------------------------------

enum class Endpoint {
    // One value per route; allowedMethods and dispatch both switch on it.
    Login, Register, VerifyEmail, Resend, Logout, VerifyLink, CompanyProfile, Logo,
    Modules, Module, ModuleRecords, Records, Record,
};

struct Route
{
    Endpoint endpoint;
    // Holds the decoded segment matched by "*", and stays empty for routes without one.
    std::string id;
};

// The segment count must match exactly, and "*" matches any non-empty segment. For example,
// builder/modules/m1/records gives ModuleRecords with id m1, while a trailing slash adds an empty
// segment that "*" refuses, so the path answers 404.
std::optional<Route> matchRoute(const std::vector<std::string> &s)
{
    auto is = [&](std::initializer_list<std::string_view> fixed) {
        if (s.size() != fixed.size())
            return false;
        std::size_t i = 0;
        for (std::string_view part : fixed) {
            if (part != "*" && s[i] != part)
                return false;
            if (part == "*" && s[i].empty())
                return false;
            ++i;
        }
        return true;
    };
    if (is({"auth", "login"})) return Route{Endpoint::Login, {}};
    if (is({"auth", "register"})) return Route{Endpoint::Register, {}};
    if (is({"auth", "verify-email"})) return Route{Endpoint::VerifyEmail, {}};
    if (is({"auth", "resend-verification"})) return Route{Endpoint::Resend, {}};
    if (is({"auth", "logout"})) return Route{Endpoint::Logout, {}};
    if (is({"auth", "verify-link"})) return Route{Endpoint::VerifyLink, {}};
    if (is({"company", "profile"})) return Route{Endpoint::CompanyProfile, {}};
    if (is({"company", "logo", "*"})) return Route{Endpoint::Logo, s[2]};
    if (is({"builder", "modules"})) return Route{Endpoint::Modules, {}};
    if (is({"builder", "modules", "*"})) return Route{Endpoint::Module, s[2]};
    if (is({"builder", "modules", "*", "records"})) return Route{Endpoint::ModuleRecords, s[2]};
    if (is({"builder", "records"})) return Route{Endpoint::Records, {}};
    if (is({"builder", "records", "*"})) return Route{Endpoint::Record, s[2]};
    return std::nullopt;
}

// HEAD has already been turned into GET before this lookup, so GET routes also answer HEAD. The
// order of the list becomes the order in the Allow header.
std::vector<std::string> allowedMethods(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::Login:
    case Endpoint::Register:
    case Endpoint::VerifyEmail:
    case Endpoint::Resend:
    case Endpoint::Logout: return {"POST"};
    case Endpoint::VerifyLink:
    case Endpoint::Logo:
    case Endpoint::Records: return {"GET"};
    case Endpoint::CompanyProfile: return {"GET", "PUT"};
    case Endpoint::Modules: return {"GET", "POST"};
    case Endpoint::Module:
    case Endpoint::Record: return {"GET", "PUT", "DELETE"};
    case Endpoint::ModuleRecords: return {"GET", "POST", "DELETE"};
    }
    return {};
}

struct Session
{
    // Taken from the token's user row; every builder query filters by companyId, so a session sees
    // only its own company's data.
    std::int64_t userId = 0;
    std::int64_t companyId = 0;
    // Kept so that logout removes exactly the token used for this request.
    std::string tokenHash;
};

struct UserRow
{
    std::int64_t id = 0;
    std::int64_t companyId = 0;
    std::string email, fullName, passwordHash;
    bool verified = false;
};

// Creates or truncates the file with mode 0600. fchmod applies 0600 again because open's mode
// affects only new files. Short writes are retried until everything is written, and a failed or
// zero-byte write throws.
void writePrivateFile(const std::filesystem::path &file, std::string_view content)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + file.string());
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + file.string());
        }
        written += std::size_t(n);
    }
    ::fchmod(fd, 0600);
    ::close(fd);
}

// A file that cannot be opened reads as an empty string; ensureDemo relies on this when no login
// file exists yet.
std::string readFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Value of the line "Label: value" in a small text file, if any.
std::optional<std::string> lineValue(const std::string &text, std::string_view label)
{
    std::istringstream in(text);
    std::string line;
    const std::string prefix = std::string(label) + ": ";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0)
            return trim(line.substr(prefix.size()));
    }
    return std::nullopt;
}

} // namespace

// ---- implementation -------------------------------------------------------------------------

struct Service::Impl
{
    Options options;
    // Set once in the constructor; every hash created and every dummy hash uses this count.
    int hashIterations = kPasswordIterations;
    std::unique_ptr<Database> db;
    // Guards db and every statement prepared from it.
    mutable std::mutex dbMutex;
    std::unique_ptr<httplib::Server> server;
    // Runs the accept loop; stop() joins it.
    std::thread thread;
    int port = 0;
    std::string baseUrl;
    // Guards only requests, separate from dbMutex, so counting a request never waits on the
    // database.
    mutable std::mutex requestsMutex;
    // How often each method and raw path was asked for: grows with distinct paths, not with traffic.
    std::map<std::pair<std::string, std::string>, int> requests;
    // Numbers outbox files, so two mails written in the same microsecond still get distinct,
    // ordered names.
    std::atomic<std::uint64_t> outboxSequence{0};
    // Filled by ensureDemo when the demo option is on, and empty otherwise.
    Account demo;
    std::once_flag dummyHashOnce;
    // A password hash for a fixed text, computed once on the first login; unknown e-mails are
    // checked against it.
    std::string dummyHash;

    void openDatabase();
    void handle(const httplib::Request &req, httplib::Response &res);
    void dispatch(const Route &route, const std::string &method, const httplib::Request &req, httplib::Response &res);
    void log(const httplib::Request &req, const httplib::Response &res) const;

    // account
    Json login(const Json &body);
    Json registerAccount(const Json &body);
    Json verifyEmail(const Json &body);
    Json resend(const Json &body);
    Json logout(const Session &session);
    void verifyLink(const httplib::Request &req, httplib::Response &res);
    Json companyProfile(const Session &session, const Json *body);
    void serveLogo(const std::string &key, httplib::Response &res);

    // builder
    Json listModules(const Session &session);
    Json getModule(const Session &session, const std::string &id);
    std::pair<int, Json> saveModule(const Session &session, const Json &body, std::string pathId);
    Json deleteModule(const Session &session, const std::string &id);
    Json listRecords(const Session &session, const std::optional<std::string> &moduleId);
    Json getRecord(const Session &session, const std::string &id);
    std::pair<int, Json> saveRecord(const Session &session, const Json &body, const std::optional<std::string> &pathModule,
                                    const std::optional<std::string> &pathId);
    Json deleteRecord(const Session &session, const std::string &id);
    Json clearRecords(const Session &session, const std::string &moduleId);

    // helpers, called with dbMutex held unless named otherwise
    Session authenticate(const httplib::Request &req);
    std::optional<UserRow> findUser(const std::string &email);
    Json userJson(std::int64_t userId);
    Json companyJson(std::int64_t companyId);
    std::string issueToken(std::int64_t userId, const std::string &deviceName);
    Json sessionAnswer(std::int64_t userId, const std::string &token);
    int recentAttempts(const std::string &email, std::string_view kind);
    void recordAttempt(const std::string &email, std::string_view kind);
    void clearAttempts(const std::string &email, std::string_view kind);
    void checkRateLimit(const std::string &email, std::string_view kind);
    void sendVerification(const UserRow &user);
    bool moduleExists(std::int64_t companyId, const std::string &id);
    std::int64_t createAccount(const Account &account, const std::string &passwordHash, bool verified,
                               const std::optional<Logo> &logo);
    void ensureDemo();
};

// Only stores the options; nothing is opened until start().
Service::Service(Options options) : m_impl(std::make_unique<Impl>())
{
    m_impl->options = std::move(options);
    if (m_impl->options.fastPasswordHashForTests)
        m_impl->hashIterations = kTestPasswordIterations;
}

// Stops a running server; stop() does nothing if start() never succeeded.
Service::~Service() { stop(); }

// Creates the data and outbox folders and opens the database, then creates any missing tables;
// every statement uses IF NOT EXISTS, so running it again is harmless.
void Service::Impl::openDatabase()
{
    std::filesystem::create_directories(options.dataDir);
    std::filesystem::create_directories(options.dataDir / "outbox");
    // The outbox holds codes and links in plain text, so it is made owner-only.
    std::filesystem::permissions(options.dataDir / "outbox", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::filesystem::path file = options.dataDir / "pemo-service.sqlite3";
    db = std::make_unique<Database>(file);
    // Password and token hashes live here: owner only. SQLite gives its side files the same mode.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    // WAL journal mode, full sync on commit and foreign-key checks for this connection; SQLite
    // enforces REFERENCES only when foreign_keys is on.
    db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    // Modules and records are keyed by company plus the client's id, so different companies can
    // reuse the same ids. The attempts table holds one row per counted attempt.
    db->exec(R"sql(
CREATE TABLE IF NOT EXISTS companies (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  business_type TEXT NOT NULL,
  logo_key TEXT UNIQUE,
  logo_mime TEXT,
  logo_bytes BLOB
);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  full_name TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  verified INTEGER NOT NULL DEFAULT 0,
  company_id INTEGER NOT NULL REFERENCES companies(id)
);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  device_name TEXT,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS verifications (
  user_id INTEGER PRIMARY KEY REFERENCES users(id),
  code_hash TEXT NOT NULL,
  link_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS attempts (
  email TEXT NOT NULL,
  kind TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS attempts_by_email ON attempts(email, kind, at);
CREATE TABLE IF NOT EXISTS modules (
  company_id INTEGER NOT NULL REFERENCES companies(id),
  module_id TEXT NOT NULL,
  sort_order INTEGER NOT NULL,
  saved_at INTEGER NOT NULL,
  json TEXT NOT NULL,
  PRIMARY KEY (company_id, module_id)
);
CREATE TABLE IF NOT EXISTS records (
  company_id INTEGER NOT NULL REFERENCES companies(id),
  record_id TEXT NOT NULL,
  module_id TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  saved_at INTEGER NOT NULL,
  json TEXT NOT NULL,
  PRIMARY KEY (company_id, record_id)
);
CREATE INDEX IF NOT EXISTS records_by_module ON records(company_id, module_id);
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql");
}

// The order matters: database, server, handlers, bind, base URL, demo seeding and only then the
// accept loop. That way no request arrives before the demo data exists.
void Service::start()
{
    Impl &d = *m_impl;
    // A second start() while running throws; after stop() the server is gone, so start() may run
    // again.
    if (d.server)
        throw std::runtime_error("the service is already running");
    if (d.options.dataDir.empty())
        throw std::runtime_error("a data folder is required");
    d.openDatabase();

    // TLS is used only when both files are given; with just one of them the service uses plain
    // HTTP.
    const bool tls = !d.options.tlsCertFile.empty() && !d.options.tlsKeyFile.empty();
    if (tls) {
        auto server = std::make_unique<httplib::SSLServer>(d.options.tlsCertFile.c_str(), d.options.tlsKeyFile.c_str());
        if (!server->is_valid())
            throw std::runtime_error("cannot load the TLS certificate or key");
        d.server = std::move(server);
    } else {
        d.server = std::make_unique<httplib::Server>();
    }
    httplib::Server &server = *d.server;
    server.set_payload_max_length(kMaxBodyBytes);
    // One request per connection, answered with "Connection: close": no idle keep-alive
    // connection can hold a worker, so stop() returns at once.
    server.set_keep_alive_max_count(1);
    // The lambdas hold a reference to Impl, which lives as long as the Service; stop() joins the
    // server thread before anything is destroyed.
    auto handler = [&d](const httplib::Request &req, httplib::Response &res) { d.handle(req, res); };
    // Every path goes to handle(), including decoded paths with line breaks, which "." skips.
    const char *const anyPath = "[\\s\\S]*";
    server.Get(anyPath, handler);
    server.Post(anyPath, handler);
    server.Put(anyPath, handler);
    server.Delete(anyPath, handler);
    server.Patch(anyPath, handler);
    server.Options(anyPath, handler);
    // Refusals of the HTTP layer itself (413, malformed requests) get the same JSON shape.
    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // Leaves any body a handler already set; only empty refusals from the HTTP layer get the
        // JSON form.
        if (!res.body.empty())
            return;
        std::string code = "pemo_http_error";
        std::string message = "No se pudo procesar la solicitud.";
        if (res.status == 413) {
            code = "pemo_payload_too_large";
            message = "La solicitud es demasiado grande (máximo 8 MB).";
        } else if (res.status == 404) {
            code = "pemo_not_found";
            message = "La ruta solicitada no existe.";
        }
        res.set_content(Json{{"code", code}, {"message", message}}.dump(), "application/json; charset=utf-8");
    });
    server.set_logger([&d](const httplib::Request &req, const httplib::Response &res) { d.log(req, res); });

    // A port of 0 or below means any free port, whose number is read back into d.port.
    if (d.options.port > 0) {
        if (!server.bind_to_port("127.0.0.1", d.options.port)) {
            // The server is dropped on failure, so stop() then does nothing and a later start()
            // can try again.
            d.server.reset();
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(d.options.port));
        }
        d.port = d.options.port;
    } else {
        d.port = server.bind_to_any_port("127.0.0.1");
        if (d.port <= 0) {
            d.server.reset();
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
    }
    d.baseUrl = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(d.port) + std::string(kBasePath);

    if (d.options.demo)
        d.ensureDemo();

    // The lambda's server reference stays valid because stop() joins this thread before it resets
    // the server.
    d.thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() only reaches a server that has entered its accept loop.
    while (!server.is_running())
        std::this_thread::sleep_for(1ms);
}

// Stops the accept loop, waits for the thread, then destroys the server; the database stays open.
// It can be called more than once.
void Service::stop()
{
    Impl &d = *m_impl;
    if (!d.server)
        return;
    d.server->stop();
    if (d.thread.joinable())
        d.thread.join();
    d.server.reset();
}

// Stays 0 until start() has bound a port.
int Service::port() const { return m_impl->port; }

std::string Service::baseUrl() const { return m_impl->baseUrl; }

std::filesystem::path Service::outboxDir() const { return m_impl->options.dataDir / "outbox"; }

// Reads every file in the outbox and keeps the code of the last one addressed to the normalized
// e-mail. It gives nullopt when no such mail exists or the folder is missing, because the
// error_code form does not throw.
std::optional<std::string> Service::lastVerificationCode(const std::string &email) const
{
    const std::string wanted = normalizeEmail(email);
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(outboxDir(), error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    // Names start with a zero-padded time and sequence number, so name order is sending order.
    std::sort(files.begin(), files.end());
    std::optional<std::string> code;
    for (const auto &file : files) {
        const std::string text = readFile(file);
        // sendVerification writes the stored address, which is already normalized, so the
        // comparison is exact.
        if (lineValue(text, "Para") == wanted) {
            if (auto found = lineValue(text, "Código"))
                code = found;
        }
    }
    return code;
}

// Opens the database if start() has not already done so, and hashes the password before taking the
// lock. The account is marked verified without any mail, and a duplicate e-mail throws a
// runtime_error rather than an HttpError.
void Service::createVerifiedAccount(const Account &account)
{
    Impl &d = *m_impl;
    if (!d.db)
        d.openDatabase();
    const std::string hash = crypto::hashPassword(account.password, d.hashIterations);
    std::lock_guard lock(d.dbMutex);
    Account normalized = account;
    normalized.email = normalizeEmail(account.email);
    if (d.findUser(normalized.email))
        throw std::runtime_error("an account with this e-mail already exists");
    d.createAccount(normalized, hash, true, std::nullopt);
}

Account Service::demoAccount() const { return m_impl->demo; }

// Adds up the counts for one method over every raw, still-encoded path below the base that starts
// with pathPrefix; for example, "/builder/records" also counts "/builder/records/r1". HEAD
// requests are counted as GET.
int Service::requestCount(const std::string &method, const std::string &pathPrefix) const
{
    std::lock_guard lock(m_impl->requestsMutex);
    int count = 0;
    for (const auto &[request, times] : m_impl->requests)
        if (request.first == method && request.second.rfind(pathPrefix, 0) == 0)
            count += times;
    return count;
}

// ---- request handling -----------------------------------------------------------------------

void Service::Impl::log(const httplib::Request &req, const httplib::Response &res) const
{
    if (!options.logRequests)
        return;
    // Method, path without its query (which may carry a link token) and status; never bodies or headers.
    std::ostringstream line;
    // Uses the escaped raw path, so a decoded line break cannot split the log line.
    line << req.method << ' ' << loggablePath(req) << ' ' << res.status << '\n';
    std::clog << line.str() << std::flush;
}

// All failures end here: HttpError keeps its status, JSON access errors become 400, and anything
// else becomes 500.
void Service::Impl::handle(const httplib::Request &req, httplib::Response &res)
{
    auto answer = [&res](int status, const Json &body) {
        res.status = status;
        // The replace handler writes invalid UTF-8 as U+FFFD instead of throwing while the answer
        // is built.
        res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
    };
    try {
        // Work on the raw target so that an encoded "/" inside an id stays inside its segment.
        const std::string_view path = rawPath(req);
        // Refuses paths such as /wp-json/pemovadi/v1x; the bare base path passes here, has no
        // segments and then gets 404 from matchRoute.
        if (path.substr(0, kBasePath.size()) != kBasePath
            || (path.size() > kBasePath.size() && path[kBasePath.size()] != '/'))
            throw notFound("La ruta solicitada no existe.");
        std::vector<std::string> segments;
        std::string_view rest = path.substr(kBasePath.size());
        {
            // Counted as sent, still percent-encoded, so that tests can check a client's encoding.
            std::lock_guard lock(requestsMutex);
            // Counted before decoding and before route matching, so unknown routes and badly
            // encoded paths under the base are counted as well.
            ++requests[{req.method == "HEAD" ? std::string("GET") : req.method, std::string(rest)}];
        }
        while (!rest.empty()) {
            rest.remove_prefix(1); // the "/"
            const std::size_t slash = rest.find('/');
            const std::string_view raw = rest.substr(0, slash);
            // Splitting happens on raw slashes before decoding, and "+" stays "+"; for example,
            // records/a%2Fb gives the single id a/b.
            const auto decoded = percentDecode(raw, false);
            if (!decoded)
                throw badRequest("pemo_invalid_path", "La dirección de la solicitud no es válida.");
            segments.push_back(*decoded);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        }
        const std::string method = req.method == "HEAD" ? std::string("GET") : req.method;
        const auto route = matchRoute(segments);
        if (!route)
            throw notFound("La ruta solicitada no existe.");
        const auto allowed = allowedMethods(route->endpoint);
        // PATCH and OPTIONS are in no allowed list, so they always end here with 405 and the Allow
        // header.
        if (std::find(allowed.begin(), allowed.end(), method) == allowed.end()) {
            HttpError error(405, "pemo_method_not_allowed", "Método no permitido para esta ruta.");
            for (const auto &m : allowed)
                error.allow += (error.allow.empty() ? "" : ", ") + m;
            throw error;
        }
        dispatch(*route, method, req, res);
    } catch (const HttpError &error) {
        if (!error.allow.empty())
            res.set_header("Allow", error.allow);
        answer(error.status, Json{{"code", error.code}, {"message", error.message}});
    } catch (const Json::exception &) {
        answer(400, Json{{"code", "pemo_invalid_json"}, {"message", "El contenido de la solicitud no es válido."}});
    } catch (const std::exception &error) {
        std::cerr << "pemo-service: internal error on " << req.method << ' ' << loggablePath(req) << ": " << error.what() << '\n';
        answer(500, Json{{"code", "pemo_internal_error"}, {"message", "Ocurrió un error en el servidor. Inténtalo de nuevo."}});
    }
}

namespace {

// Deeply nested JSON would exhaust the stack of the recursive writer; nobody needs more than this.
constexpr int kMaxJsonDepth = 64;

// Counts brackets outside strings and skips escaped quotes; for example, "[[[" inside a string
// does not count, while 65 nested arrays fail. It does not validate the JSON, which parse does
// afterwards.
bool nestingWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

Json parseBody(const httplib::Request &req)
{
    // A blank body counts as an empty object, so a POST without a body behaves like {}.
    if (trim(req.body).empty())
        return Json::object();
    if (!nestingWithin(req.body, kMaxJsonDepth))
        throw badRequest("pemo_invalid_json", "El cuerpo de la solicitud tiene demasiados niveles.");
    // Parsing without exceptions marks bad syntax as discarded, which gives this function's own
    // message.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded())
        throw badRequest("pemo_invalid_json", "El cuerpo de la solicitud no es un JSON válido.");
    // A top-level array, string or number is refused, because every handler reads the body as an
    // object.
    if (!body.is_object())
        throw badRequest("pemo_invalid_json", "El cuerpo de la solicitud debe ser un objeto JSON.");
    return body;
}

} // namespace

// The first switch handles routes that need no session. For every other route the token is checked
// under the lock before the body is parsed, so a bad token gets 401 even when the body is
// malformed.
void Service::Impl::dispatch(const Route &route, const std::string &method, const httplib::Request &req,
                             httplib::Response &res)
{
    auto reply = [&res](int status, const Json &body) {
        res.status = status;
        res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
    };
    switch (route.endpoint) {
    case Endpoint::Login: return reply(200, login(parseBody(req)));
    // Registration answers 201; the other account routes answer 200.
    case Endpoint::Register: return reply(201, registerAccount(parseBody(req)));
    case Endpoint::VerifyEmail: return reply(200, verifyEmail(parseBody(req)));
    case Endpoint::Resend: return reply(200, resend(parseBody(req)));
    case Endpoint::VerifyLink: return verifyLink(req, res);
    case Endpoint::Logo: return serveLogo(route.id, res);
    default: break;
    }

    Session session;
    {
        std::lock_guard lock(dbMutex);
        session = authenticate(req);
    }
    // Only POST and PUT bodies are read; bodies sent with GET and DELETE are ignored.
    const Json body = (method == "POST" || method == "PUT") ? parseBody(req) : Json::object();
    auto replyPair = [&](const std::pair<int, Json> &result) { reply(result.first, result.second); };

    switch (route.endpoint) {
    case Endpoint::Logout: return reply(200, logout(session));
    // A null body pointer means read the profile, and a body means update it.
    case Endpoint::CompanyProfile: return reply(200, companyProfile(session, method == "PUT" ? &body : nullptr));
    case Endpoint::Modules:
        if (method == "GET")
            return reply(200, listModules(session));
        return replyPair(saveModule(session, body, {}));
    case Endpoint::Module:
        if (method == "GET")
            return reply(200, getModule(session, route.id));
        if (method == "PUT")
            return replyPair(saveModule(session, body, route.id));
        return reply(200, deleteModule(session, route.id));
    case Endpoint::ModuleRecords:
        if (method == "GET")
            return reply(200, listRecords(session, route.id));
        if (method == "POST")
            return replyPair(saveRecord(session, body, route.id, std::nullopt));
        return reply(200, clearRecords(session, route.id));
    case Endpoint::Records: return reply(200, listRecords(session, std::nullopt));
    case Endpoint::Record:
        if (method == "GET")
            return reply(200, getRecord(session, route.id));
        if (method == "PUT")
            return replyPair(saveRecord(session, body, std::nullopt, route.id));
        return reply(200, deleteRecord(session, route.id));
    default: break;
    }
    throw notFound("La ruta solicitada no existe.");
}

// ---- account --------------------------------------------------------------------------------

Session Service::Impl::authenticate(const httplib::Request &req)
{
    // Expects "Bearer <token>" with the scheme in any case. The token is hashed with SHA-256 and
    // looked up among unexpired rows, and the stored hash is then compared in constant time.
    const HttpError unauthorized(401, "pemo_unauthorized", "Tu sesión no es válida o expiró. Inicia sesión de nuevo.");
    const std::string header = trim(req.get_header_value("Authorization"));
    // "Bearer" alone or with only spaces after it is at most seven characters once trimmed, and is
    // refused.
    if (header.size() <= 7 || lower(header.substr(0, 7)) != "bearer ")
        throw unauthorized;
    const std::string token = trim(header.substr(7));
    if (token.empty())
        throw unauthorized;
    const std::string hash = crypto::sha256Hex(token);
    auto stmt = db->prepare(
        "SELECT t.token_hash, u.id, u.company_id FROM tokens t JOIN users u ON u.id = t.user_id "
        "WHERE t.token_hash = ? AND t.expires_at > ?");
    stmt.bindAll(hash, nowMicros());
    if (!stmt.step() || !crypto::constantTimeEquals(stmt.text(0), hash))
        throw unauthorized;
    return Session{stmt.integer(1), stmt.integer(2), hash};
}

std::optional<UserRow> Service::Impl::findUser(const std::string &email)
{
    // Matches the stored address exactly, so callers must pass an address already normalized.
    auto stmt = db->prepare("SELECT id, company_id, email, full_name, password_hash, verified FROM users WHERE email = ?");
    stmt.bindAll(email);
    if (!stmt.step())
        return std::nullopt;
    return UserRow{stmt.integer(0), stmt.integer(1), stmt.text(2), stmt.text(3), stmt.text(4), stmt.integer(5) != 0};
}

Json Service::Impl::userJson(std::int64_t userId)
{
    auto stmt = db->prepare("SELECT id, full_name, email, verified FROM users WHERE id = ?");
    stmt.bindAll(userId);
    // Gives JSON null when the user is missing, rather than throwing.
    if (!stmt.step())
        return nullptr;
    return Json{{"id", stmt.integer(0)},
                {"full_name", stmt.text(1)},
                {"email", stmt.text(2)},
                {"email_verified", stmt.integer(3) != 0}};
}

Json Service::Impl::companyJson(std::int64_t companyId)
{
    auto stmt = db->prepare("SELECT id, name, business_type, logo_key FROM companies WHERE id = ?");
    stmt.bindAll(companyId);
    if (!stmt.step())
        return nullptr;
    Json logoUrl = nullptr;
    // logo_url is set only when a logo key exists, and points at the logo route with the key
    // percent-encoded.
    if (!stmt.isNull(3))
        logoUrl = baseUrl + "/company/logo/" + percentEncode(stmt.text(3));
    return Json{{"id", stmt.integer(0)}, {"name", stmt.text(1)}, {"business_type", stmt.text(2)}, {"logo_url", logoUrl}};
}

std::string Service::Impl::issueToken(std::int64_t userId, const std::string &deviceName)
{
    // The plain token goes back to the client once; only its SHA-256 hash is stored, for 30 days,
    // with the device name cut to kMaxTextLength bytes.
    const std::string token = crypto::randomToken(32);
    auto stmt = db->prepare("INSERT INTO tokens (token_hash, user_id, device_name, expires_at) VALUES (?, ?, ?, ?)");
    stmt.bindAll(crypto::sha256Hex(token), userId, deviceName.substr(0, kMaxTextLength), nowMicros() + kTokenLifetime);
    stmt.run();
    return token;
}

Json Service::Impl::sessionAnswer(std::int64_t userId, const std::string &token)
{
    auto stmt = db->prepare("SELECT company_id FROM users WHERE id = ?");
    stmt.bindAll(userId);
    // A missing user gives company id 0, which companyJson answers with null.
    const std::int64_t companyId = stmt.step() ? stmt.integer(0) : 0;
    return Json{{"access_token", token}, {"token_type", "Bearer"}, {"user", userJson(userId)}, {"company", companyJson(companyId)}};
}

int Service::Impl::recentAttempts(const std::string &email, std::string_view kind)
{
    auto stmt = db->prepare("SELECT COUNT(*) FROM attempts WHERE email = ? AND kind = ? AND at > ?");
    // Counts the rows for this e-mail and kind newer than 15 minutes ago.
    stmt.bindAll(email, kind, nowMicros() - kAttemptWindow);
    return stmt.step() ? int(stmt.integer(0)) : 0;
}

void Service::Impl::recordAttempt(const std::string &email, std::string_view kind)
{
    // Every new attempt first removes all rows older than the window, for every e-mail, so the
    // table keeps only rows that still count.
    auto cleanup = db->prepare("DELETE FROM attempts WHERE at <= ?");
    cleanup.bindAll(nowMicros() - kAttemptWindow);
    cleanup.run();
    auto stmt = db->prepare("INSERT INTO attempts (email, kind, at) VALUES (?, ?, ?)");
    stmt.bindAll(email, kind, nowMicros());
    stmt.run();
}

// Called after a success, so earlier failures stop counting toward the limit.
void Service::Impl::clearAttempts(const std::string &email, std::string_view kind)
{
    auto stmt = db->prepare("DELETE FROM attempts WHERE email = ? AND kind = ?");
    stmt.bindAll(email, kind);
    stmt.run();
}

void Service::Impl::checkRateLimit(const std::string &email, std::string_view kind)
{
    if (recentAttempts(email, kind) >= kMaxAttempts)
        throw HttpError(429, "pemo_too_many_attempts", "Demasiados intentos. Espera unos minutos e inténtalo de nuevo.");
}

// Makes a new six-digit code and link token. INSERT OR REPLACE keyed by user_id drops any earlier
// pair, so only the latest mail works. The code's hash is taken over "id:code", which ties it to
// this user.
void Service::Impl::sendVerification(const UserRow &user)
{
    const std::string code = crypto::randomDigits(6);
    const std::string linkToken = crypto::randomToken(24);
    auto stmt = db->prepare(
        "INSERT OR REPLACE INTO verifications (user_id, code_hash, link_hash, expires_at) VALUES (?, ?, ?, ?)");
    stmt.bindAll(user.id, crypto::sha256Hex(std::to_string(user.id) + ":" + code), crypto::sha256Hex(linkToken),
                 nowMicros() + kCodeLifetime);
    stmt.run();

    // The link token goes into the query unencoded; verifyLink percent-decodes the value before
    // hashing it.
    const std::string link = baseUrl + "/auth/verify-link?email=" + percentEncode(user.email) + "&token=" + linkToken;
    std::ostringstream mail;
    mail << "Para: " << user.email << "\n"
         << "Asunto: Confirma tu correo\n"
         << "Código: " << code << "\n"
         << "Enlace: " << link << "\n\n"
         << "Hola " << user.fullName << ":\n\n"
         << "Tu código de verificación es " << code << ".\n"
         << "También puedes confirmar tu correo abriendo este enlace:\n" << link << "\n\n"
         << "El código y el enlace vencen en 30 minutos.\n";

    std::string safeName;
    for (unsigned char c : user.email)
        safeName.push_back(std::isalnum(c) || c == '.' || c == '-' || c == '@' ? char(c) : '_');
    char prefix[48];
    // Writes 20 zero-padded microseconds, then a 6-digit sequence, so sorting by name gives the
    // order in which the mails were written, as lastVerificationCode assumes.
    std::snprintf(prefix, sizeof prefix, "%020lld-%06llu-", static_cast<long long>(nowMicros()),
                  static_cast<unsigned long long>(++outboxSequence % 1000000));
    writePrivateFile(options.dataDir / "outbox" / (prefix + safeName + ".txt"), mail.str());
}

// Inserts the company first, because the user row references it, then the user. It returns the
// user's id; the caller provides the lock and any transaction.
std::int64_t Service::Impl::createAccount(const Account &account, const std::string &passwordHash, bool verified,
                                          const std::optional<Logo> &logo)
{
    auto company = db->prepare("INSERT INTO companies (name, business_type, logo_key, logo_mime, logo_bytes) VALUES (?, ?, ?, ?, ?)");
    // bindAll fills only the first two parameters, so the logo parameters 3 to 5 are bound by
    // index below.
    company.bindAll(account.companyName, account.businessType);
    if (logo) {
        // A new random key per logo; the key appears in the logo URL.
        company.bind(3, crypto::randomHex(16)).bind(4, logo->mime).bindBlob(5, logo->bytes);
    } else {
        company.bindNull(3).bindNull(4).bindNull(5);
    }
    company.run();
    const std::int64_t companyId = db->lastInsertId();
    auto user = db->prepare("INSERT INTO users (email, full_name, password_hash, verified, company_id) VALUES (?, ?, ?, ?, ?)");
    user.bindAll(account.email, account.fullName, passwordHash, verified ? 1 : 0, companyId);
    user.run();
    return db->lastInsertId();
}

Json Service::Impl::login(const Json &body)
{
    const std::string email = normalizeEmail(requiredText(body, "email", "correo"));
    const std::string password = requiredText(body, "password", "contraseña", true);
    const std::string device = optionalText(body, "device_name").value_or("");

    std::optional<UserRow> user;
    {
        std::lock_guard lock(dbMutex);
        // The limit is checked before the password, so once it is reached even the right password
        // gets 429 until the window passes.
        checkRateLimit(email, "login");
        user = findUser(email);
    }
    // The slow hash runs outside the lock, and also for unknown e-mails so both cost the same.
    std::call_once(dummyHashOnce, [this] { dummyHash = crypto::hashPassword("pemo-unknown-account", hashIterations); });
    // verifyPassword runs before the user test, so unknown e-mails pay the same hashing cost as
    // known ones.
    const bool ok = crypto::verifyPassword(password, user ? user->passwordHash : dummyHash) && user;

    // The lock is taken again after hashing; the user read earlier is used as it was.
    std::lock_guard lock(dbMutex);
    if (!ok) {
        recordAttempt(email, "login");
        throw HttpError(401, "pemo_invalid_credentials", "Correo o contraseña incorrectos.");
    }
    // A correct password clears the failures even for an unverified account, which then gets 403
    // and no token.
    clearAttempts(email, "login");
    if (!user->verified)
        throw HttpError(403, "pemo_email_not_verified",
                        "Tu correo aún no está verificado. Escribe el código que te enviamos o abre el enlace del correo.");
    return sessionAnswer(user->id, issueToken(user->id, device));
}

// Validates every field and the logo, and hashes the password, before taking the lock. The
// account, its company and its verification row are written in one transaction. The answer holds
// no token; the user must verify first.
Json Service::Impl::registerAccount(const Json &body)
{
    Account account;
    account.fullName = requiredText(body, "full_name", "nombre completo");
    account.email = normalizeEmail(requiredText(body, "email", "correo"));
    account.password = requiredText(body, "password", "contraseña", true);
    account.companyName = requiredText(body, "company_name", "nombre del negocio");
    account.businessType = requiredText(body, "business_type", "tipo de negocio");
    // device_name is only type-checked here; registration issues no token to name.
    optionalText(body, "device_name");
    if (!plausibleEmail(account.email))
        throw badRequest("pemo_invalid_email", "El correo no es válido.");
    if (account.password.size() < kMinPasswordLength)
        throw badRequest("pemo_weak_password", "La contraseña debe tener mínimo 6 caracteres.");
    const auto logo = readLogo(body);
    const std::string hash = crypto::hashPassword(account.password, hashIterations);

    std::lock_guard lock(dbMutex);
    // The check and the insert run under the same lock, so two registrations for one address
    // cannot both pass this point.
    if (findUser(account.email))
        throw HttpError(409, "pemo_email_exists", "Ya existe una cuenta con este correo. Inicia sesión.");
    Transaction transaction(*db);
    const std::int64_t userId = createAccount(account, hash, false, logo);
    // Read back to get the new row as a UserRow with its id, which sendVerification needs.
    const auto user = findUser(account.email);
    sendVerification(*user);
    transaction.commit();

    auto stmt = db->prepare("SELECT company_id FROM users WHERE id = ?");
    stmt.bindAll(userId);
    stmt.step();
    return Json{{"message", "Cuenta creada. Te enviamos un código de verificación a tu correo."},
                {"user", userJson(userId)},
                {"company", companyJson(stmt.integer(0))}};
}

// Shares the "code" attempt limit with verifyLink. Unknown addresses and wrong or expired codes
// give the same 422 and are counted, while an already verified address gets 409 without being
// counted. The code is trimmed by requiredText.
Json Service::Impl::verifyEmail(const Json &body)
{
    const std::string email = normalizeEmail(requiredText(body, "email", "correo"));
    const std::string code = requiredText(body, "code", "código");
    const std::string device = optionalText(body, "device_name").value_or("");

    std::lock_guard lock(dbMutex);
    checkRateLimit(email, "code");
    const auto user = findUser(email);
    if (user && user->verified)
        throw HttpError(409, "pemo_already_verified", "Este correo ya está verificado. Inicia sesión con tu contraseña.");
    bool ok = false;
    if (user) {
        auto stmt = db->prepare("SELECT code_hash FROM verifications WHERE user_id = ? AND expires_at > ?");
        stmt.bindAll(user->id, nowMicros());
        ok = stmt.step() && crypto::constantTimeEquals(stmt.text(0), crypto::sha256Hex(std::to_string(user->id) + ":" + code));
    }
    if (!ok) {
        recordAttempt(email, "code");
        throw HttpError(422, "pemo_invalid_code", "El código no es válido o ya venció. Pide uno nuevo.");
    }
    // Marking the user verified, dropping the code, clearing attempts and issuing the token are
    // committed together.
    Transaction transaction(*db);
    auto verify = db->prepare("UPDATE users SET verified = 1 WHERE id = ?");
    verify.bindAll(user->id);
    verify.run();
    auto remove = db->prepare("DELETE FROM verifications WHERE user_id = ?");
    remove.bindAll(user->id);
    remove.run();
    clearAttempts(email, "code");
    Json answer = sessionAnswer(user->id, issueToken(user->id, device));
    transaction.commit();
    answer["message"] = "Correo verificado.";
    return answer;
}

// Parses the raw query itself, with "+" read as a space. Pairs without "=" and unknown keys are
// ignored, and a repeated key keeps its last value. A bad percent-escape gives 400.
void Service::Impl::verifyLink(const httplib::Request &req, httplib::Response &res)
{
    const std::string_view target = req.target;
    const auto question = target.find('?');
    std::optional<std::string> email, token;
    if (question != std::string_view::npos) {
        std::string_view query = target.substr(question + 1);
        while (!query.empty()) {
            const auto amp = query.find('&');
            const std::string_view pair = query.substr(0, amp);
            const auto eq = pair.find('=');
            if (eq != std::string_view::npos) {
                const std::string_view key = pair.substr(0, eq);
                const auto value = percentDecode(pair.substr(eq + 1), true);
                if (!value)
                    throw badRequest("pemo_invalid_link", "El enlace no es válido.");
                if (key == "email")
                    email = normalizeEmail(*value);
                else if (key == "token")
                    token = *value;
            }
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        }
    }
    if (!email || !token || email->empty() || token->empty())
        throw badRequest("pemo_invalid_link", "El enlace no es válido.");

    std::lock_guard lock(dbMutex);
    checkRateLimit(*email, "code");
    const auto user = findUser(*email);
    // An address that is already verified counts as success, so opening the link a second time
    // still shows the page.
    bool ok = user && user->verified;
    if (user && !user->verified) {
        auto stmt = db->prepare("SELECT link_hash FROM verifications WHERE user_id = ? AND expires_at > ?");
        stmt.bindAll(user->id, nowMicros());
        ok = stmt.step() && crypto::constantTimeEquals(stmt.text(0), crypto::sha256Hex(*token));
        if (ok) {
            Transaction transaction(*db);
            auto verify = db->prepare("UPDATE users SET verified = 1 WHERE id = ?");
            verify.bindAll(user->id);
            verify.run();
            auto remove = db->prepare("DELETE FROM verifications WHERE user_id = ?");
            remove.bindAll(user->id);
            remove.run();
            clearAttempts(*email, "code");
            transaction.commit();
        }
    }
    if (!ok) {
        recordAttempt(*email, "code");
        throw HttpError(422, "pemo_invalid_link", "El enlace no es válido o ya venció. Pide un código nuevo.");
    }
    // Answered as an HTML page rather than JSON, because the link is opened in a browser.
    res.status = 200;
    res.set_content(
        "<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>Correo verificado</title></head>"
        "<body style=\"font-family:sans-serif;text-align:center;padding:48px\"><h1>Correo verificado</h1>"
        "<p>Ya puedes volver a la aplicación e iniciar sesión.</p></body></html>",
        "text/html; charset=utf-8");
}

Json Service::Impl::resend(const Json &body)
{
    const std::string email = normalizeEmail(requiredText(body, "email", "correo"));
    std::lock_guard lock(dbMutex);
    // Every resend is recorded before anything else, so five resends within 15 minutes are allowed
    // and the sixth gets 429.
    checkRateLimit(email, "resend");
    recordAttempt(email, "resend");
    const auto user = findUser(email);
    if (user && !user->verified) {
        Transaction transaction(*db);
        sendVerification(*user);
        transaction.commit();
    }
    // The same answer whether or not the address has a pending account.
    return Json{{"message", "Te enviamos un nuevo código. Revisa tu correo."}};
}

Json Service::Impl::logout(const Session &session)
{
    std::lock_guard lock(dbMutex);
    // Removes only the token of this session; the user's other tokens stay valid.
    auto stmt = db->prepare("DELETE FROM tokens WHERE token_hash = ?");
    stmt.bindAll(session.tokenHash);
    stmt.run();
    return Json{{"message", "Sesión cerrada."}};
}

Json Service::Impl::companyProfile(const Session &session, const Json *body)
{
    // A GET reads the profile under the lock. A PUT requires name and business_type, and validates
    // the logo before locking.
    if (!body) {
        std::lock_guard lock(dbMutex);
        return Json{{"user", userJson(session.userId)}, {"company", companyJson(session.companyId)}};
    }
    const std::string name = requiredText(*body, "name", "nombre del negocio");
    const std::string type = requiredText(*body, "business_type", "tipo de negocio");
    const auto logo = readLogo(*body);
    std::lock_guard lock(dbMutex);
    auto stmt = db->prepare("UPDATE companies SET name = ?, business_type = ? WHERE id = ?");
    stmt.bindAll(name, type, session.companyId);
    stmt.run();
    // Without a logo in the body, the stored logo and its key stay as they are.
    if (logo) {
        // A new key per picture, so that a cached old logo is never shown for the new one.
        auto update = db->prepare("UPDATE companies SET logo_key = ?, logo_mime = ?, logo_bytes = ? WHERE id = ?");
        update.bind(1, crypto::randomHex(16)).bind(2, logo->mime).bindBlob(3, logo->bytes).bind(4, session.companyId);
        update.run();
    }
    return Json{{"message", "Perfil actualizado."}, {"company", companyJson(session.companyId)}};
}

// Needs no session; whoever has the key gets the picture. Each upload makes a new key, so the
// one-day private cache never serves an old picture under it.
void Service::Impl::serveLogo(const std::string &key, httplib::Response &res)
{
    std::lock_guard lock(dbMutex);
    auto stmt = db->prepare("SELECT logo_mime, logo_bytes FROM companies WHERE logo_key = ?");
    stmt.bindAll(key);
    if (!stmt.step())
        throw notFound("El logo no existe.");
    res.status = 200;
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "private, max-age=86400");
    res.set_content(stmt.text(1), stmt.text(0).c_str());
}

// ---- builder --------------------------------------------------------------------------------

namespace {

void requireArrayOrNull(const Json &body, std::string_view key)
{
    // Null counts as absent, so only present non-list values are refused.
    if (const Json *value = member(body, key); value && !value->is_array())
        throw wrongType(key, "una lista");
}

void requireTextOrNull(const Json &body, std::string_view key)
{
    if (const Json *value = member(body, key); value && !value->is_string())
        throw wrongType(key, "texto");
}

// The saved module in the client's form: id under both keys first, order under both keys.
Json normalizedModule(const Json &body, const std::string &id)
{
    // The module's lists and texts are type-checked before anything is copied; other keys pass
    // through unchecked.
    for (std::string_view key : {"fields", "statuses", "automations"})
        requireArrayOrNull(body, key);
    for (std::string_view key : {"name", "title", "description", "icon"})
        requireTextOrNull(body, key);
    Json out = Json::object();
    out["id"] = id;
    out["module_key"] = id;
    // The id aliases from the body are dropped, so the id given to this function wins over any id
    // in the body.
    for (const auto &[key, value] : body.items()) {
        if (key != "id" && key != "module_key" && key != "moduleId")
            out[key] = value;
    }
    // "order" wins over "sort_order" when both are set; for example, {"order": "3"} stores 3 under
    // both keys.
    const int order = lenientInt(firstOf(body, {"order", "sort_order"}));
    out["order"] = order;
    out["sort_order"] = order;
    return out;
}

std::string timestampText(const Json &body, std::string_view camel, std::string_view snake)
{
    // The camelCase key wins over the snake_case one. A wrong type is reported under the camelCase
    // name, and an absent value gives empty text.
    const Json *value = firstOf(body, {camel, snake});
    if (!value)
        return {};
    if (!value->is_string())
        throw wrongType(camel, "una fecha en texto");
    return trim(value->get<std::string>());
}

} // namespace

bool Service::Impl::moduleExists(std::int64_t companyId, const std::string &id)
{
    auto stmt = db->prepare("SELECT 1 FROM modules WHERE company_id = ? AND module_id = ?");
    stmt.bindAll(companyId, id);
    return stmt.step();
}

Json Service::Impl::listModules(const Session &session)
{
    std::lock_guard lock(dbMutex);
    // Ties in sort_order keep the order in which the modules were first saved.
    auto stmt = db->prepare("SELECT json FROM modules WHERE company_id = ? ORDER BY sort_order, saved_at");
    stmt.bindAll(session.companyId);
    Json items = Json::array();
    while (stmt.step())
        items.push_back(Json::parse(stmt.text(0)));
    return Json{{"items", std::move(items)}};
}

Json Service::Impl::getModule(const Session &session, const std::string &id)
{
    std::lock_guard lock(dbMutex);
    auto stmt = db->prepare("SELECT json FROM modules WHERE company_id = ? AND module_id = ?");
    stmt.bindAll(session.companyId, id);
    if (!stmt.step())
        throw notFound("El módulo no existe.");
    return Json{{"item", Json::parse(stmt.text(0))}};
}

std::pair<int, Json> Service::Impl::saveModule(const Session &session, const Json &body, std::string pathId)
{
    // An id in the path wins over ids in the body, and with neither present a random mod_ id is
    // made. A POST with an id that already exists overwrites that module and answers 200 instead
    // of 201.
    std::string id = pathId.empty() ? idFrom(body, {"id", "module_key", "moduleId"}) : std::move(pathId);
    if (id.empty())
        id = "mod_" + crypto::randomHex(8);
    if (id.size() > kMaxTextLength)
        throw badRequest("pemo_field_too_long", "El identificador del módulo es demasiado largo.");
    const Json item = normalizedModule(body, id);

    std::lock_guard lock(dbMutex);
    const bool existed = moduleExists(session.companyId, id);
    auto stmt = db->prepare(
        "INSERT INTO modules (company_id, module_id, sort_order, saved_at, json) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (company_id, module_id) DO UPDATE SET sort_order = excluded.sort_order, json = excluded.json");
    // item["order"] was set by lenientInt, so it always reads as an int.
    stmt.bindAll(session.companyId, id, item["order"].get<int>(), nowMicros(), item.dump());
    stmt.run();
    return {existed ? 200 : 201, Json{{"message", "Módulo guardado."}, {"item", item}}};
}

Json Service::Impl::deleteModule(const Session &session, const std::string &id)
{
    std::lock_guard lock(dbMutex);
    if (!moduleExists(session.companyId, id))
        throw notFound("El módulo no existe.");
    // The module's records are deleted first, in the same transaction as the module itself.
    Transaction transaction(*db);
    auto records = db->prepare("DELETE FROM records WHERE company_id = ? AND module_id = ?");
    records.bindAll(session.companyId, id);
    records.run();
    auto module = db->prepare("DELETE FROM modules WHERE company_id = ? AND module_id = ?");
    module.bindAll(session.companyId, id);
    module.run();
    transaction.commit();
    return Json{{"message", "Módulo eliminado."}};
}

Json Service::Impl::listRecords(const Session &session, const std::optional<std::string> &moduleId)
{
    std::lock_guard lock(dbMutex);
    if (moduleId && !moduleExists(session.companyId, *moduleId))
        throw notFound("El módulo no existe.");
    // "?2 IS NULL" lets one statement serve both the module list and the all-records list.
    auto stmt = db->prepare(
        "SELECT json FROM records WHERE company_id = ?1 AND (?2 IS NULL OR module_id = ?2) "
        "ORDER BY updated_at DESC, saved_at DESC");
    // bindAll fills only ?1; ?2 is bound below, either to the module id or to NULL.
    stmt.bindAll(session.companyId);
    if (moduleId)
        stmt.bind(2, *moduleId);
    else
        stmt.bindNull(2);
    Json items = Json::array();
    while (stmt.step())
        items.push_back(Json::parse(stmt.text(0)));
    return Json{{"items", std::move(items)}};
}

Json Service::Impl::getRecord(const Session &session, const std::string &id)
{
    std::lock_guard lock(dbMutex);
    auto stmt = db->prepare("SELECT json FROM records WHERE company_id = ? AND record_id = ?");
    stmt.bindAll(session.companyId, id);
    if (!stmt.step())
        throw notFound("El registro no existe.");
    return Json{{"item", Json::parse(stmt.text(0))}};
}

std::pair<int, Json> Service::Impl::saveRecord(const Session &session, const Json &body,
                                               const std::optional<std::string> &pathModule,
                                               const std::optional<std::string> &pathId)
{
    if (const Json *values = member(body, "values"); values && !values->is_object())
        throw wrongType("values", "un objeto");
    requireTextOrNull(body, "status");
    // An id in the path wins, and without one a random rec_ id is made. A POST under a module with
    // an existing id updates that record.
    std::string id = pathId ? *pathId : idFrom(body, {"id", "record_key", "recordId"});
    if (id.empty())
        id = "rec_" + crypto::randomHex(8);
    if (id.size() > kMaxTextLength)
        throw badRequest("pemo_field_too_long", "El identificador del registro es demasiado largo.");
    // A module from the path or the body wins; on an update without one, the stored module is
    // kept. A different module moves the record.
    std::string moduleId = pathModule ? *pathModule : idFrom(body, {"moduleId", "module_id", "module_key"});
    std::string createdAt = timestampText(body, "createdAt", "created_at");
    std::string updatedAt = timestampText(body, "updatedAt", "updated_at");

    std::lock_guard lock(dbMutex);
    auto existing = db->prepare("SELECT module_id, json FROM records WHERE company_id = ? AND record_id = ?");
    existing.bindAll(session.companyId, id);
    const bool existed = existing.step();
    Json previous = existed ? Json::parse(existing.text(1)) : Json::object();
    if (moduleId.empty() && existed)
        moduleId = existing.text(0);
    if (moduleId.empty())
        throw badRequest("pemo_missing_field", "Falta el módulo del registro.");
    if (!moduleExists(session.companyId, moduleId))
        throw notFound("El módulo no existe.");

    // The limit applies only to new records, and updates always pass; for example, with a limit of
    // 100 and 100 records stored, a new record gets 403.
    if (!existed && options.maxRecords) {
        auto count = db->prepare("SELECT COUNT(*) FROM records WHERE company_id = ?");
        count.bindAll(session.companyId);
        if (count.step() && count.integer(0) >= *options.maxRecords)
            throw HttpError(403, "pemo_record_limit",
                            "Alcanzaste el límite de registros de tu cuenta. Elimina registros para guardar nuevos.");
    }

    const std::string now = localIso(nowMicros());
    // createdAt comes from the body first, then from the stored record, then from now.
    if (createdAt.empty())
        createdAt = existed ? timestampText(previous, "createdAt", "created_at") : now;
    if (createdAt.empty())
        createdAt = now;
    if (updatedAt.empty())
        updatedAt = now;

    // The canonical keys are written under every spelling the clients read, and status defaults to
    // pendiente when absent or null.
    Json item = Json::object();
    item["id"] = id;
    item["record_key"] = id;
    item["moduleId"] = moduleId;
    item["module_id"] = moduleId;
    item["module_key"] = moduleId;
    const Json *values = member(body, "values");
    item["values"] = values ? *values : Json::object();
    const Json *status = member(body, "status");
    item["status"] = status ? *status : Json("pendiente");
    item["createdAt"] = createdAt;
    item["created_at"] = createdAt;
    item["updatedAt"] = updatedAt;
    item["updated_at"] = updatedAt;
    static const std::vector<std::string_view> handled = {"id", "record_key", "recordId", "moduleId", "module_id",
                                                          "module_key", "values", "status", "createdAt",
                                                          "created_at", "updatedAt", "updated_at"};
    // Every other body key is copied as it is; the handled keys are skipped, so extra data cannot
    // overwrite the canonical values.
    for (const auto &[key, value] : body.items()) {
        if (std::find(handled.begin(), handled.end(), key) == handled.end())
            item[key] = value;
    }

    auto stmt = db->prepare(
        "INSERT INTO records (company_id, record_id, module_id, updated_at, saved_at, json) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (company_id, record_id) DO UPDATE SET module_id = excluded.module_id, "
        "updated_at = excluded.updated_at, saved_at = excluded.saved_at, json = excluded.json");
    stmt.bindAll(session.companyId, id, moduleId, updatedAt, nowMicros(), item.dump());
    stmt.run();
    return {existed ? 200 : 201, Json{{"message", "Registro guardado."}, {"item", item}}};
}

Json Service::Impl::deleteRecord(const Session &session, const std::string &id)
{
    std::lock_guard lock(dbMutex);
    auto stmt = db->prepare("DELETE FROM records WHERE company_id = ? AND record_id = ?");
    stmt.bindAll(session.companyId, id);
    stmt.run();
    // Nothing deleted means the id was not found for this company, so the answer is 404.
    if (db->changes() == 0)
        throw notFound("El registro no existe.");
    return Json{{"message", "Registro eliminado."}};
}

Json Service::Impl::clearRecords(const Session &session, const std::string &moduleId)
{
    std::lock_guard lock(dbMutex);
    if (!moduleExists(session.companyId, moduleId))
        throw notFound("El módulo no existe.");
    auto stmt = db->prepare("DELETE FROM records WHERE company_id = ? AND module_id = ?");
    stmt.bindAll(session.companyId, moduleId);
    stmt.run();
    // deleted is the number of rows removed, 0 for a module that had no records.
    return Json{{"message", "Registros eliminados."}, {"deleted", db->changes()}};
}

// ---- demo account ---------------------------------------------------------------------------

void Service::Impl::ensureDemo()
{
    // The password comes from PEMO_DEMO_PASSWORD if set, then from the login file, and otherwise
    // is generated and written to the file later.
    const std::filesystem::path loginFile = options.dataDir / "demo-login.txt";
    demo.email = kDemoEmail;
    demo.fullName = "Cuenta demo";
    demo.companyName = "Salón Jardín Aurora";
    demo.businessType = "Eventos / salón";

    bool writeLoginFile = false;
    if (const char *fromEnv = std::getenv("PEMO_DEMO_PASSWORD"); fromEnv && *fromEnv) {
        demo.password = fromEnv;
    } else if (auto stored = lineValue(readFile(loginFile), "Contraseña"); stored && !stored->empty()) {
        demo.password = *stored;
    } else {
        demo.password = crypto::randomToken(12);
        writeLoginFile = true;
    }

    std::optional<UserRow> user;
    {
        std::lock_guard lock(dbMutex);
        user = findUser(demo.email);
    }
    // The stored hash is checked outside the lock. A missing account is created; an existing one
    // with another password is given the new hash and marked verified.
    if (!user || !crypto::verifyPassword(demo.password, user->passwordHash)) {
        const std::string hash = crypto::hashPassword(demo.password, hashIterations);
        std::lock_guard lock(dbMutex);
        if (user) {
            // The password changed (environment) or was lost: reset it to the one we print.
            auto stmt = db->prepare("UPDATE users SET password_hash = ?, verified = 1 WHERE id = ?");
            stmt.bindAll(hash, user->id);
            stmt.run();
        } else {
            createAccount(demo, hash, true, std::nullopt);
        }
        // Read again so that user holds the company id of the created or updated account.
        user = findUser(demo.email);
    }
    // The file is written only for a newly generated password, after the account already holds it.
    if (writeLoginFile)
        writePrivateFile(loginFile, "Correo: " + demo.email + "\nContraseña: " + demo.password + "\n");

    std::lock_guard lock(dbMutex);
    // The marker row means seeding happens once per database; deleting the demo data later does
    // not bring it back.
    auto seeded = db->prepare("SELECT 1 FROM meta WHERE key = 'demo_seeded'");
    if (seeded.step())
        return;
    const DemoData data = buildDemoData();
    if (data.modules.empty())
        return; // no template yet; try again on the next start
    Transaction transaction(*db);
    const std::int64_t companyId = user->companyId;
    // Modules go through the same normalization as saveModule, and INSERT OR REPLACE overwrites
    // any module with the same id.
    for (const Json &module : data.modules) {
        const std::string id = idFrom(module, {"id", "module_key"});
        const Json item = normalizedModule(module, id);
        auto stmt = db->prepare(
            "INSERT OR REPLACE INTO modules (company_id, module_id, sort_order, saved_at, json) VALUES (?, ?, ?, ?, ?)");
        stmt.bindAll(companyId, id, item["order"].get<int>(), nowMicros(), item.dump());
        stmt.run();
    }
    // Records are stored as built, without saveRecord's normalization, with updated_at taken from
    // the record itself.
    for (const Json &record : data.records) {
        const std::string id = idFrom(record, {"id", "record_key"});
        auto stmt = db->prepare(
            "INSERT OR REPLACE INTO records (company_id, record_id, module_id, updated_at, saved_at, json) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        stmt.bindAll(companyId, id, idFrom(record, {"moduleId", "module_id"}), timestampText(record, "updatedAt", "updated_at"),
                     nowMicros(), record.dump());
        stmt.run();
    }
    // The marker is written in the same transaction, so seeding that fails part-way is never
    // marked as done.
    db->exec("INSERT INTO meta (key, value) VALUES ('demo_seeded', '1')");
    transaction.commit();
}

} // namespace pemo::service
