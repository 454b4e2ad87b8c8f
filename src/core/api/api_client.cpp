// Placeholder until the client lands: every call fails as if the service were unreachable.
#include "core/api/api_client.h"
#include "core/api/api_exception.h"

ApiClient::ApiClient(const QString &baseUrl) : m_baseUrl(normalize(baseUrl)) {}

QCoro::Task<ApiClient::Json> ApiClient::get(QString path) const { return request(QStringLiteral("GET"), path, std::nullopt); }
QCoro::Task<ApiClient::Json> ApiClient::post(QString path, Json body) const { return request(QStringLiteral("POST"), path, body); }
QCoro::Task<ApiClient::Json> ApiClient::put(QString path, Json body) const { return request(QStringLiteral("PUT"), path, body); }
QCoro::Task<ApiClient::Json> ApiClient::del(QString path) const { return request(QStringLiteral("DELETE"), path, std::nullopt); }

QCoro::Task<ApiClient::Json> ApiClient::request(QString, QString, std::optional<Json>) const
{
    throw ApiException::connectionFailed();
    co_return Json::object();
}

ApiClient::Json ApiClient::decode(const QString &) { return Json::object(); }
QString ApiClient::normalize(const QString &url) { return url.trimmed(); }
