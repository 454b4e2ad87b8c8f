#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pemo::service {

struct Options {
    std::filesystem::path dataDir;      // SQLite file and outbox/ live here
    int port = 0;                       // 0: pick a free port
    std::string tlsCertFile, tlsKeyFile; // both set: serve HTTPS
    bool demo = false;                  // create the demo account once
    std::optional<int> maxRecords;      // saves beyond N records per company answer 403
    bool fastPasswordHashForTests = false; // lowers the hash cost; tests only
    bool logRequests = false;           // method, path and status of each request on stderr
};

struct Account { std::string email, password, fullName, companyName, businessType; };

class Service {
public:
    explicit Service(Options options);
    ~Service();                                  // stops and joins
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    void start();                                // binds 127.0.0.1, serves on a background thread; throws std::runtime_error on failure
    void stop();
    int port() const;
    std::string baseUrl() const;                 // "http(s)://127.0.0.1:PORT/wp-json/pemovadi/v1"
    std::filesystem::path outboxDir() const;
    std::optional<std::string> lastVerificationCode(const std::string &email) const; // from the outbox
    void createVerifiedAccount(const Account &account);   // test/demo helper, no e-mail sent
    Account demoAccount() const;                 // the --demo login
    // Requests seen so far whose method matches and whose path (below the base path, as sent, so
    // still percent-encoded) starts with prefix.
    int requestCount(const std::string &method, const std::string &pathPrefix) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pemo::service
