#include "core/api/api_client.h"
#include "core/api/api_exception.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <QCoroNetworkReply>

#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Json = ApiClient::Json;

// Everything one request needs, copied out of the client when the call starts, so that the call
// never reads the client again: the process-wide client may be replaced while a call waits.
struct RequestPlan
{
    QString baseUrl;
    std::optional<QString> accessToken;
    std::chrono::milliseconds connectTimeout;
    QByteArray method;
    QString path;
    std::optional<Json> body;
};

// Text form of a JSON value: a string as it is, anything else as its JSON text.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Refuses, before anything is sent, an address that would carry the bearer token in the clear.
QUrl checkedUrl(const QString &baseUrl, const QString &path)
{
    const QUrl url(baseUrl + path);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "https"_L1 && scheme != "http"_L1))
        throw std::runtime_error("Dirección del servidor no válida: " + (baseUrl + path).toStdString());
    if (scheme == "http"_L1 && !isLoopbackHost(url.host()))
        throw ApiException(u"La dirección del servidor debe usar https."_s);
    return url;
}

// True when the reply carries an HTTP answer whose status decides the outcome, as opposed to a
// fault of the transport. Qt reports 4xx/5xx answers as content and server errors, except 400
// and 418 (an invalid operation) and 407 (proxy authentication).
bool isHttpAnswer(QNetworkReply::NetworkError error)
{
    const int e = static_cast<int>(error);
    return error == QNetworkReply::NoError || (e >= 201 && e <= 299) || (e >= 401 && e <= 499)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
}

bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// Owns the manager and the reply of one call and closes both however the call ends.
struct ReplyGuard
{
    QNetworkAccessManager *manager = nullptr;
    QPointer<QNetworkReply> reply;

    ReplyGuard() = default;
    ReplyGuard(const ReplyGuard &) = delete;
    ReplyGuard &operator=(const ReplyGuard &) = delete;

    ~ReplyGuard()
    {
        if (reply) {
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
        }
        if (manager)
            manager->deleteLater();
    }
};

QCoro::Task<Json> performRequest(RequestPlan plan)
{
    const QUrl url = checkedUrl(plan.baseUrl, plan.path);

    QNetworkRequest request(url);
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("content-type", "application/json; charset=utf-8");
    if (plan.accessToken && !plan.accessToken->isEmpty())
        request.setRawHeader("authorization", "Bearer " + plan.accessToken->toUtf8());
    // The token must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QByteArray payload;
    if (plan.body)
        payload = QByteArray::fromStdString(plan.body->dump());
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());

    ReplyGuard guard;
    guard.manager = new QNetworkAccessManager;
    // The manager's own operations, not custom verbs: only those report when the request is out.
    if (plan.method == "GET")
        guard.reply = guard.manager->get(request);
    else if (plan.method == "DELETE")
        guard.reply = guard.manager->deleteResource(request);
    else if (plan.method == "PUT")
        guard.reply = guard.manager->put(request, payload);
    else if (plan.method == "POST")
        guard.reply = guard.manager->post(request, payload);
    else
        guard.reply = guard.manager->sendCustomRequest(request, plan.method, payload);
    QNetworkReply *const reply = guard.reply;

    // The connection timeout covers connecting and sending the request only; once the request is
    // out, the answer may take as long as the server needs. The timer is the receiver of every
    // connection below, so they end with it.
    bool timedOut = false;
    bool certificateRefused = false;
    bool requestSent = false;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    const auto connected = [&connectTimer, &requestSent](bool sent) {
        connectTimer.stop();
        requestSent = requestSent || sent;
    };
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, [connected] { connected(true); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, [connected] { connected(true); });
    QObject::connect(reply, &QNetworkReply::readyRead, &connectTimer, [connected] { connected(true); });
    QObject::connect(reply, &QNetworkReply::encrypted, &connectTimer, [connected] { connected(false); });
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, &connectTimer, [reply, &certificateRefused] {
        // Never ignored: the certificate must pass the system trust store. Abort once the signal
        // has returned, so the network stack is not re-entered from its own notification.
        certificateRefused = true;
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    connectTimer.start(plan.connectTimeout);

    if (reply->isRunning())
        co_await reply;
    connectTimer.stop();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);

    if (timedOut)
        throw ApiException::connectionFailed();
    if (certificateRefused || error == QNetworkReply::SslHandshakeFailedError)
        throw ApiException::tlsFailed();
    if (!statusAttribute.isValid() || !isHttpAnswer(error)) {
        if (isConnectionFailure(error))
            throw ApiException::connectionFailed();
        // A connection closed before the request went out never reached the server.
        if (error == QNetworkReply::RemoteHostClosedError && !requestSent)
            throw ApiException::connectionFailed();
        throw std::runtime_error("Error de comunicación con el servidor: " + reply->errorString().toStdString());
    }

    const QByteArray bytes = reply->readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw InvalidUtf8Error("La respuesta del servidor no es UTF-8 válido.");

    Json decoded = ApiClient::decode(text);
    const int status = statusAttribute.toInt();
    if (status >= 200 && status < 300)
        co_return decoded;

    const auto member = [&decoded](const char *key) -> std::optional<QString> {
        const auto it = decoded.find(key);
        if (it == decoded.end() || it->is_null())
            return std::nullopt;
        return textOf(*it);
    };
    QString message = member("message").value_or(u"Error HTTP "_s + QString::number(status));
    std::optional<QString> code = member("code");
    throw ApiException(std::move(message), status, std::move(code), std::move(decoded));
}

} // namespace

ApiClient::ApiClient(const QString &baseUrl) : m_baseUrl(normalize(baseUrl)) {}

QCoro::Task<ApiClient::Json> ApiClient::get(QString path) const
{
    return request(u"GET"_s, std::move(path), std::nullopt);
}

QCoro::Task<ApiClient::Json> ApiClient::post(QString path, Json body) const
{
    return request(u"POST"_s, std::move(path), std::move(body));
}

QCoro::Task<ApiClient::Json> ApiClient::put(QString path, Json body) const
{
    return request(u"PUT"_s, std::move(path), std::move(body));
}

QCoro::Task<ApiClient::Json> ApiClient::del(QString path) const
{
    return request(u"DELETE"_s, std::move(path), std::nullopt);
}

// Not a coroutine itself: it hands a copy of what the call needs to one, so the client may go
// away while the call is in flight.
QCoro::Task<ApiClient::Json> ApiClient::request(QString method, QString path, std::optional<Json> body) const
{
    return performRequest(RequestPlan{m_baseUrl, m_accessToken, m_connectTimeout, method.toLatin1(),
                                      std::move(path), std::move(body)});
}

ApiClient::Json ApiClient::decode(const QString &text)
{
    if (text.isEmpty())
        return Json::object();
    Json parsed = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object())
        return parsed;
    Json wrapped = Json::object();
    if (parsed.is_discarded())
        wrapped["raw"] = text.toStdString();
    else
        wrapped["data"] = std::move(parsed);
    return wrapped;
}

QString ApiClient::normalize(const QString &url)
{
    QString result = url.trimmed();
    while (result.endsWith(u'/'))
        result.chop(1);
    return result;
}
