#pragma once

#include "core/api/api_client.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

// A logo as it travels to the service.
struct LogoUpload
{
    QString base64;   // the file's bytes, standard Base64 with padding, no line breaks
    QString fileName; // "logo.png" when empty
    QString mimeType; // "image/png" when empty
};

// Who is logged in: the token (inside the client), the user and the company of the last account
// answer. Lives in memory only; nothing of it is written to disk.
class AuthSession final : public QObject
{
    Q_OBJECT

public:
    using Json = nlohmann::ordered_json;

    static AuthSession &instance();

    // Base URL for the process-wide session: --api-url, else PEMO_API_URL, else the build default.
    static QString configuredBaseUrl(const QStringList &arguments);
    // Recreates the process-wide session's client on another base URL, logged out. Called by
    // main() before the first screen and by tests that start their own service.
    static void configure(const QString &baseUrl);

    ApiClient &client() { return *m_client; }
    bool isLoggedIn() const;

    const std::optional<Json> &user() const { return m_user; }
    const std::optional<Json> &company() const { return m_company; }

    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> verifyEmail(QString code, QString email);
    QCoro::Task<Json> resendVerification(QString email);
    // "register" is a reserved word in C++.
    QCoro::Task<Json> registerAccount(QString businessType, QString companyName, QString email, QString fullName,
                                      std::optional<LogoUpload> logo, QString password);
    QCoro::Task<void> logout();
    QCoro::Task<Json> updateCompanyProfile(QString businessType, std::optional<LogoUpload> logo, QString companyName);

    // The fixed "device_name" of this desktop client.
    static QString deviceName();

Q_SIGNALS:
    // The token, the user or the company changed.
    void changed();

private:
    class ChangeNotice;

    explicit AuthSession(const QString &baseUrl);
    void setSession(const Json &answer);

    std::unique_ptr<ApiClient> m_client;
    // Counts configure() calls, so that an answer from a replaced client is not stored.
    quint64 m_generation = 0;
    std::optional<Json> m_user;
    std::optional<Json> m_company;
};
