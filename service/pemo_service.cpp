#include "pemo_service.h"

#include <stdexcept>

namespace pemo::service {

struct Service::Impl {
    Options options;
};

Service::Service(Options options) : m_impl(std::make_unique<Impl>()) { m_impl->options = std::move(options); }
Service::~Service() { stop(); }
void Service::start() { throw std::runtime_error("not implemented yet"); }
void Service::stop() {}
int Service::port() const { return 0; }
std::string Service::baseUrl() const { return {}; }
std::filesystem::path Service::outboxDir() const { return m_impl->options.dataDir / "outbox"; }
std::optional<std::string> Service::lastVerificationCode(const std::string &) const { return std::nullopt; }
void Service::createVerifiedAccount(const Account &) {}
Account Service::demoAccount() const { return {}; }
int Service::requestCount(const std::string &, const std::string &) const { return 0; }

} // namespace pemo::service
