/*
 * Runs a service in-process for tests and ties the process-wide AuthSession to it. The constructor
 * builds options from a temporary folder and the Config, starts the service, reads back its
 * address and configures the session with it. Accounts are then made directly in the service and
 * logged in through the session, and the destructor stops the service before resetting the
 * session.
 */
#include "support/service_fixture.h"

#include "features/auth/auth_session.h"

#include "support/wait_for_task.h"

namespace {

pemo::service::Options optionsFor(const QTemporaryDir &dir, const ServiceFixture::Config &config)
{
    pemo::service::Options options;
    options.dataDir = dir.path().toStdString();
    options.port = 0;
    options.demo = config.demo;
    options.maxRecords = config.maxRecords;
    options.fastPasswordHashForTests = true;
    return options;
}

} // namespace

// m_dir is declared before m_service, so the folder already exists when optionsFor reads its path;
// swapping those two members would break this.
ServiceFixture::ServiceFixture(Config config) : m_service(optionsFor(m_dir, config))
{
    m_service.start();
    m_baseUrl = QString::fromStdString(m_service.baseUrl());
    AuthSession::configure(m_baseUrl);
}

ServiceFixture::~ServiceFixture()
{
    m_service.stop();
    // A fresh, logged-out session, so that the next test starts clean.
    AuthSession::configure(m_baseUrl);
}

pemo::service::Account ServiceFixture::createVerifiedAccount(const QString &email, const QString &password,
                                                             const QString &fullName, const QString &companyName,
                                                             const QString &businessType)
{
    const pemo::service::Account account{email.toStdString(), password.toStdString(), fullName.toStdString(),
                                         companyName.toStdString(), businessType.toStdString()};
    m_service.createVerifiedAccount(account);
    return account;
}

void ServiceFixture::loginAs(const pemo::service::Account &account)
{
    loginAs(QString::fromStdString(account.email), QString::fromStdString(account.password));
}

void ServiceFixture::loginAs(const QString &email, const QString &password)
{
    waitForTask(AuthSession::instance().login(email, password));
}

void ServiceFixture::stop()
{
    m_service.stop();
}
