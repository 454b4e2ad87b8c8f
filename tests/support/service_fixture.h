#pragma once

#include "pemo_service.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>

// An in-process stand-in service on a free loopback port, with its data in a temporary folder,
// and the process-wide session pointed at it. The session is left logged out on destruction.
class ServiceFixture
{
public:
    struct Config
    {
        bool demo = false;
        std::optional<int> maxRecords;
    };

    ServiceFixture() : ServiceFixture(Config{}) {}
    explicit ServiceFixture(Config config);
    ~ServiceFixture();

    ServiceFixture(const ServiceFixture &) = delete;
    ServiceFixture &operator=(const ServiceFixture &) = delete;

    pemo::service::Service &service() { return m_service; }
    QString baseUrl() const { return m_baseUrl; }
    QString dataDir() const { return m_dir.path(); }

    // A verified account made directly in the service, ready to log in with.
    pemo::service::Account createVerifiedAccount(const QString &email = QStringLiteral("dueno@example.com"),
                                                 const QString &password = QStringLiteral("clave-segura-1"),
                                                 const QString &fullName = QStringLiteral("Ana Pérez"),
                                                 const QString &companyName = QStringLiteral("Salón Aurora"),
                                                 const QString &businessType = QStringLiteral("Eventos"));

    // Logs the process-wide session in, waiting for the answer. Throws what the login throws.
    void loginAs(const pemo::service::Account &account);
    void loginAs(const QString &email, const QString &password);

    // Stops the service; the session keeps pointing at its now dead address.
    void stop();

private:
    QTemporaryDir m_dir;
    pemo::service::Service m_service;
    QString m_baseUrl;
};
