#pragma once

#include <QString>

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

// The program's only way to the service: one HTTP request per call, JSON in and out, bearer token.
// Every call answers a JSON object (see decode()) or throws ApiException, InvalidUtf8Error or
// another std::exception for faults of the HTTP layer.
class ApiClient final
{
public:
    using Json = nlohmann::ordered_json;

    explicit ApiClient(const QString &baseUrl);

    QString baseUrl() const { return m_baseUrl; }

    std::optional<QString> accessToken() const { return m_accessToken; }
    void setAccessToken(std::optional<QString> token) { m_accessToken = std::move(token); }

    // Time allowed to connect, until the request has been sent. 25 seconds unless a test says otherwise.
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

    QCoro::Task<Json> get(QString path) const;
    QCoro::Task<Json> post(QString path, Json body) const;
    QCoro::Task<Json> put(QString path, Json body) const;
    QCoro::Task<Json> del(QString path) const;

    // Empty text: {}; a JSON object: itself; other JSON: {"data": value}; not JSON: {"raw": text}.
    static Json decode(const QString &text);
    // Trims white space and drops every trailing "/".
    static QString normalize(const QString &url);

private:
    QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body) const;

    QString m_baseUrl;
    std::optional<QString> m_accessToken;
    std::chrono::milliseconds m_connectTimeout{std::chrono::seconds(25)};
};
