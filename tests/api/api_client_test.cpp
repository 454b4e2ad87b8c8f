/*
 * Tests ApiClient against real loopback servers. answers_data drives one request per row through a
 * ScriptedServer, and each row checks both the decoded result or ApiException and the request the
 * server actually saw. transportFailures sets up a refused port, a port that never accepts, an
 * untrusted TLS server, a plain-http remote address and a server that hangs up inside the headers.
 * Every call is driven to its end by run, which sorts how it ended into an Outcome.
 * trustedCertificateIsAccepted changes the process-wide default SSL configuration, so it is
 * declared last among the slots.
 */
#include "api/scripted_server.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "support/wait_for_task.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <variant>

using namespace Qt::StringLiterals;
using Json = ApiClient::Json;

namespace {

// What a call ended with: its result, an ApiException, or another exception.
struct Outcome
{
    // run fills at most one of these four members, according to how the task ended.
    std::optional<Json> result;
    std::optional<ApiException> api;
    bool invalidUtf8 = false;
    std::optional<std::string> otherError;
};

// Blocks on the task through waitForTask and records how it ended. ApiException and
// InvalidUtf8Error are caught ahead of the std::exception catch-all, so each lands in its own
// member and not in otherError. An exception not derived from std::exception leaves this function
// and fails the test.
Outcome run(QCoro::Task<Json> task)
{
    Outcome outcome;
    try {
        outcome.result = waitForTask(std::move(task));
    } catch (const ApiException &e) {
        outcome.api = e;
    } catch (const InvalidUtf8Error &) {
        outcome.invalidUtf8 = true;
    } catch (const std::exception &e) {
        outcome.otherError = e.what();
    }
    return outcome;
}

// Maps the method text of a test row onto a client call. Any method other than GET, POST or PUT
// becomes DELETE, and only POST and PUT pass the body.
QCoro::Task<Json> call(const ApiClient &client, const QString &method, const QString &path, const Json &body)
{
    if (method == "GET"_L1)
        return client.get(path);
    if (method == "POST"_L1)
        return client.post(path, body);
    if (method == "PUT"_L1)
        return client.put(path, body);
    return client.del(path);
}

// A self-signed certificate for 127.0.0.1, made fresh for the test.
struct SelfSigned
{
    // Both pointers are owned here and freed in the destructor; the copy operations are deleted so
    // that they are freed only once.
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;

    SelfSigned()
    {
        key = EVP_RSA_gen(2048);
        certificate = X509_new();
        // Version value 2 is the zero-based form of X.509 v3, which the extensions below need; the
        // serial number is 1.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from one hour before now until 24 hours after now, so small clock differences
        // cannot make it not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24);
        X509_set_pubkey(certificate, key);
        X509_NAME *name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                                   -1, -1, 0);
        // Setting the issuer to the subject makes the certificate self-issued; the signature below
        // makes it self-signed as well.
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // This certificate is both issuer and subject in the extension context, which fits a
        // self-issued certificate.
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        // The IP subject alternative name lets host checks match 127.0.0.1. CA:TRUE lets the
        // certificate act as its own trust anchor once trustedCertificateIsAccepted adds it as a
        // CA.
        for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(certificate, extension, -1);
            // X509_add_ext keeps its own copy, so the extension is freed here on each pass.
            X509_EXTENSION_free(extension);
        }
        // Signing comes last, after every field and extension is in place, because any later
        // change would break the signature.
        X509_sign(certificate, key, EVP_sha256());
    }
    ~SelfSigned()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    SelfSigned(const SelfSigned &) = delete;
    SelfSigned &operator=(const SelfSigned &) = delete;

    // Writes the certificate as PEM into a memory BIO so that Qt can read the same certificate.
    // The QByteArray copies the bytes before the BIO is freed.
    QSslCertificate qtCertificate() const
    {
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, certificate);
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        QSslCertificate result(QByteArray(data, static_cast<qsizetype>(size)), QSsl::Pem);
        BIO_free(bio);
        return result;
    }
};

// A listening socket whose accept queue is full and never drained: new connections to it stay
// unanswered, as with a server that accepts nothing.
class UnansweredPort
{
public:
    UnansweredPort()
    {
        // Binding to port 0 on loopback lets the kernel choose a free port, which getsockname then
        // reads back.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // With a backlog of 0 and three filler connections that are never accepted, the queue
        // stays full. The client's own connection is then left waiting, which this test expects to
        // end with the connect-timeout message.
        for (int &filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
    }
    ~UnansweredPort()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listener);
    }
    UnansweredPort(const UnansweredPort &) = delete;
    UnansweredPort &operator=(const UnansweredPort &) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[3] = {-1, -1, -1};
    int m_port = 0;
};

// Answers every connection with the start of a header block and then hangs up.
class HalfAnswerServer
{
public:
    // Listens on a free loopback port. Each accepted socket waits until the data it has read
    // contains the blank line that ends the request headers. It then writes a status line and a
    // cut-off header name, and disconnects.
    HalfAnswerServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal can stand for several connections, so the loop drains all
            // pending ones.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Ty");
                    socket->flush();
                    socket->disconnectFromHost();
                });
                // Each socket deletes itself once disconnected; until then it belongs to the
                // server.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

} // namespace

class ApiClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeAndNormalize();
    void answers_data();
    void answers();
    void transportFailures_data();
    void transportFailures();
    void slowAnswerIsNotAConnectTimeout();
    void clientMayGoAwayWhileACallWaits();
    void trustedCertificateIsAccepted();
};

// Pins decode's rules. An empty text gives an empty object, and an object passes through
// unchanged. Any other JSON value is wrapped under "data", and text that is not JSON is kept under
// "raw". normalize trims blanks and all trailing slashes.
void ApiClientTest::decodeAndNormalize()
{
    QCOMPARE(ApiClient::decode(QString()), Json::object());
    QCOMPARE(ApiClient::decode(u"{\"a\": 1.0, \"b\": [true]}"_s), Json::parse(R"({"a": 1.0, "b": [true]})"));
    QCOMPARE(ApiClient::decode(u"\"hola\""_s), Json::parse(R"({"data": "hola"})"));
    QCOMPARE(ApiClient::decode(u"null"_s), Json::parse(R"({"data": null})"));
    QCOMPARE(ApiClient::decode(u"{broken"_s), Json::parse(R"({"raw": "{broken"})"));
    // 7 and 7.0 stay apart.
    QVERIFY(ApiClient::decode(u"{\"n\": 7.0}"_s)["n"].is_number_float());

    QCOMPARE(ApiClient::normalize(u"  https://h.example/api///  "_s), u"https://h.example/api"_s);
    QCOMPARE(ApiClient::normalize(u"https://h.example/api"_s), u"https://h.example/api"_s);
}

// One row per answer the service can give. Every row also checks what was sent: the path below
// the base URL, the fixed headers, the bearer token only when there is one, and the body or a
// declared length of 0.
void ApiClientTest::answers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("messyBaseUrl");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");   // JSON of the result, or "api" / "utf8" for a failure
    QTest::addColumn<QString>("message");    // of the ApiException
    QTest::addColumn<QString>("code");       // of the ApiException; empty: absent
    QTest::addColumn<QByteArray>("errorBody"); // of the ApiException

    // A 204 with no body decodes to an empty object, the same as decode of an empty text.
    QTest::newRow("204 empty") << u"DELETE"_s << u"tok-1"_s << false << 204 << QByteArray() << u"{}"_s
                               << QString() << QString() << QByteArray();
    // A top-level array is wrapped under "data", and no token means no authorization header.
    QTest::newRow("200 list") << u"GET"_s << QString() << false << 200 << QByteArray("[1, 2]")
                              << u"{\"data\": [1, 2]}"_s << QString() << QString() << QByteArray();
    // A success body that is not JSON comes back whole under "raw".
    QTest::newRow("200 html") << u"GET"_s << u"tok-1"_s << false << 200 << QByteArray("<p>hola</p>")
                              << u"{\"raw\": \"<p>hola</p>\"}"_s << QString() << QString() << QByteArray();
    // Non-ASCII text has to survive both in the JSON the client sends and in the answer.
    QTest::newRow("201 object, UTF-8 both ways")
        << u"POST"_s << u"tok-1"_s << false << 201 << QByteArray("{\"item\": {\"nombre\": \"Año ñú\"}}")
        << u"{\"item\": {\"nombre\": \"Año ñú\"}}"_s << QString() << QString() << QByteArray();
    QTest::newRow("blanks and trailing slashes in base URL")
        << u"GET"_s << u"tok-1"_s << true << 200 << QByteArray("{\"ok\": true}") << u"{\"ok\": true}"_s
        << QString() << QString() << QByteArray();
    // A 500 whose body is not JSON has no message to take, so the message falls back to "Error
    // HTTP 500" and the error body keeps the raw form.
    QTest::newRow("500 html") << u"POST"_s << QString() << false << 500 << QByteArray("<h1>Fallo</h1>")
                              << u"api"_s << u"Error HTTP 500"_s << QString()
                              << QByteArray("{\"raw\": \"<h1>Fallo</h1>\"}");
    QTest::newRow("422 message and code")
        << u"PUT"_s << u"tok-1"_s << false << 422
        << QByteArray("{\"message\": \"Datos no válidos\", \"code\": \"pemo_invalid\"}") << u"api"_s
        << u"Datos no válidos"_s << u"pemo_invalid"_s
        << QByteArray("{\"message\": \"Datos no válidos\", \"code\": \"pemo_invalid\"}");
    // Qt files 400 under another error family than the other refusals.
    QTest::newRow("400 message and code")
        << u"POST"_s << QString() << false << 400
        << QByteArray("{\"message\": \"Falta el dato obligatorio: correo.\", \"code\": \"pemo_missing_field\"}")
        << u"api"_s << u"Falta el dato obligatorio: correo."_s << u"pemo_missing_field"_s
        << QByteArray("{\"message\": \"Falta el dato obligatorio: correo.\", \"code\": \"pemo_missing_field\"}");
    // An empty message stays empty and is not replaced by the fallback, and a null code counts as
    // absent.
    QTest::newRow("401 empty message") << u"GET"_s << u"tok-1"_s << false << 401
                                       << QByteArray("{\"message\": \"\", \"code\": null}") << u"api"_s
                                       << QString() << QString()
                                       << QByteArray("{\"message\": \"\", \"code\": null}");
    // A numeric code is turned into text, 40 into "40", while the missing message falls back to
    // the status text.
    QTest::newRow("404 numeric code") << u"DELETE"_s << QString() << false << 404
                                      << QByteArray("{\"code\": 40}") << u"api"_s << u"Error HTTP 404"_s
                                      << u"40"_s << QByteArray("{\"code\": 40}");
    // The answer bytes are not valid UTF-8, so the call must end in InvalidUtf8Error and not in
    // ApiException.
    QTest::newRow("invalid UTF-8") << u"GET"_s << QString() << false << 200 << QByteArray("{\"a\": \"\xff\xfe\"}")
                                   << u"utf8"_s << QString() << QString() << QByteArray();
}

void ApiClientTest::answers()
{
    QFETCH(QString, method);
    QFETCH(QString, token);
    QFETCH(bool, messyBaseUrl);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QByteArray, errorBody);

    ScriptedServer server;
    // The same answer goes to whatever request arrives; the fields are status, body, content type
    // and delay.
    server.setAnswer({status, answer.toStdString(), "application/json", {}});

    const QString base = u"http://127.0.0.1:%1/wp-json/pemovadi/v1"_s.arg(server.port());
    // With messyBaseUrl, the base gets blanks on both sides and extra trailing slashes, which the
    // client must strip before it adds the path.
    ApiClient client(messyBaseUrl ? u"  "_s + base + u"//  "_s : base);
    // A null token becomes no token at all; the header check below treats any empty token as "no
    // authorization header".
    client.setAccessToken(token.isNull() ? std::nullopt : std::optional<QString>(token));
    const Json sentBody = Json::parse(R"({"nombre": "Café", "n": 7})");

    // The server reports the path without the "?page=2" query, which is why the path check below
    // leaves it out.
    const Outcome outcome = run(call(client, method, u"/builder/modules?page=2"_s, sentBody));

    if (expected == "api"_L1) {
        // For error rows, the status must equal the row's status, the code must be absent when the
        // row's code is empty, and the body must equal the parsed errorBody.
        QVERIFY2(outcome.api, "an ApiException was expected");
        QCOMPARE(outcome.api->message, message);
        QCOMPARE(outcome.api->statusCode, std::optional<int>(status));
        QCOMPARE(outcome.api->code, code.isEmpty() ? std::nullopt : std::optional<QString>(code));
        QCOMPARE(outcome.api->body, std::optional<Json>(Json::parse(errorBody.toStdString())));
    } else if (expected == "utf8"_L1) {
        QVERIFY(outcome.invalidUtf8);
    } else {
        QVERIFY2(outcome.result, outcome.api ? qPrintable(outcome.api->message) : "no result");
        QCOMPARE(*outcome.result, Json::parse(expected.toStdString()));
    }

    const auto seen = server.seen();
    // Exactly one request must reach the server for each call.
    QCOMPARE(seen.size(), size_t(1));
    const ScriptedServer::Seen &request = seen.front();
    QCOMPARE(QString::fromStdString(request.method), method);
    QCOMPARE(request.path, std::string("/wp-json/pemovadi/v1/builder/modules"));
    QCOMPARE(request.header("accept"), std::string("application/json"));
    QCOMPARE(request.header("content-type"), std::string("application/json; charset=utf-8"));
    if (token.isEmpty())
        QVERIFY(!request.hasHeader("authorization"));
    else
        QCOMPARE(request.header("authorization"), "Bearer " + token.toStdString());
    // GET and DELETE send no body but still declare a length of 0. POST and PUT send the JSON body
    // with a matching length, and the body is compared as parsed JSON so that its spacing does not
    // count.
    if (method == "GET"_L1 || method == "DELETE"_L1) {
        QCOMPARE(request.header("content-length"), std::string("0"));
        QVERIFY(request.body.empty());
    } else {
        QCOMPARE(Json::parse(request.body), sentBody);
        QCOMPARE(request.header("content-length"), std::to_string(request.body.size()));
    }
}

void ApiClientTest::transportFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message"); // of the ApiException; empty: another exception

    QTest::newRow("connection refused") << u"refused"_s << u"No se pudo conectar con el servidor."_s;
    QTest::newRow("never accepted") << u"unanswered"_s << u"No se pudo conectar con el servidor."_s;
    QTest::newRow("untrusted certificate") << u"untrusted"_s << u"Error SSL al conectar con el servidor."_s;
    QTest::newRow("plain http to another host") << u"plain-remote"_s << u"La dirección del servidor debe usar https."_s;
    // An answer cut off inside the headers is expected to raise some exception other than
    // ApiException.
    QTest::newRow("closed inside the headers") << u"half-answer"_s << QString();
}

void ApiClientTest::transportFailures()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);

    QString base;
    std::unique_ptr<UnansweredPort> unanswered;
    std::unique_ptr<SelfSigned> certificate;
    std::unique_ptr<ScriptedServer> tlsServer;
    std::unique_ptr<HalfAnswerServer> halfAnswer;
    // A port is taken and released at once, so nothing listens on it by the time the client
    // connects.
    if (situation == "refused"_L1) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        base = u"http://127.0.0.1:%1"_s.arg(probe.serverPort());
        probe.close();
    } else if (situation == "unanswered"_L1) {
        unanswered = std::make_unique<UnansweredPort>();
        base = u"http://127.0.0.1:%1"_s.arg(unanswered->port());
    } else if (situation == "untrusted"_L1) {
        // The TLS server uses a fresh self-signed certificate that the default configuration does
        // not trust, because this row runs before trustedCertificateIsAccepted widens that trust.
        certificate = std::make_unique<SelfSigned>();
        tlsServer = std::make_unique<ScriptedServer>(certificate->certificate, certificate->key);
        base = u"https://127.0.0.1:%1"_s.arg(tlsServer->port());
    } else if (situation == "plain-remote"_L1) {
        // This address is plain http to a host other than loopback, which the client is expected
        // to refuse before any connection.
        base = u"http://example.com/wp-json/pemovadi/v1"_s;
    } else {
        halfAnswer = std::make_unique<HalfAnswerServer>();
        base = u"http://127.0.0.1:%1"_s.arg(halfAnswer->port());
    }

    ApiClient client(base);
    client.setAccessToken(u"secret"_s);
    // A short connect timeout keeps the never-accepted row brief.
    client.setConnectTimeout(std::chrono::milliseconds(500));
    const Outcome outcome = run(client.post(u"/auth/login"_s, Json::object()));

    QVERIFY(!outcome.result);
    if (message.isEmpty()) {
        QVERIFY2(outcome.otherError, outcome.api ? qPrintable(outcome.api->message) : "no error");
        return;
    }
    QVERIFY2(outcome.api, outcome.otherError ? outcome.otherError->c_str() : "no ApiException");
    QCOMPARE(outcome.api->message, message);
    // Transport failures carry no status, code or body.
    QCOMPARE(outcome.api->statusCode, std::nullopt);
    QCOMPARE(outcome.api->code, std::nullopt);
    QCOMPARE(outcome.api->body, std::nullopt);
    // With an untrusted certificate, the handshake must fail before any request reaches the
    // handler.
    if (tlsServer)
        QVERIFY(tlsServer->seen().empty());
}

// The connect timeout ends once the request is out; the answer itself may take longer.
void ApiClientTest::slowAnswerIsNotAConnectTimeout()
{
    ScriptedServer server;
    // A 2500 ms delay against an 800 ms connect timeout: the server delays only after reading the
    // request, so the call must still succeed.
    server.setAnswer({200, R"({"ok": true})", "application/json", std::chrono::milliseconds(2500)});
    ApiClient client(u"http://127.0.0.1:%1"_s.arg(server.port()));
    client.setConnectTimeout(std::chrono::milliseconds(800));

    const Outcome outcome = run(client.get(u"/slow"_s));
    QVERIFY2(outcome.result, outcome.api ? qPrintable(outcome.api->message) : "no result");
    QCOMPARE(*outcome.result, Json::parse(R"({"ok": true})"));
}

// The call is started, the client is destroyed, and only then is the call awaited. The test
// expects the answer to arrive anyway, with the token that was set before the client went away.
void ApiClientTest::clientMayGoAwayWhileACallWaits()
{
    ScriptedServer server;
    server.setAnswer({200, R"({"ok": true})", "application/json", std::chrono::milliseconds(100)});
    auto client = std::make_unique<ApiClient>(u"http://127.0.0.1:%1"_s.arg(server.port()));
    client->setAccessToken(u"tok-1"_s);

    QCoro::Task<Json> pending = client->get(u"/x"_s);
    client.reset();
    const Outcome outcome = run(std::move(pending));

    QVERIFY(outcome.result);
    QCOMPARE(*outcome.result, Json::parse(R"({"ok": true})"));
    QCOMPARE(server.seen().front().header("authorization"), std::string("Bearer tok-1"));
}

// Real TLS end to end once the certificate is trusted. Runs last: it widens the process's trust.
void ApiClientTest::trustedCertificateIsAccepted()
{
    SelfSigned certificate;
    ScriptedServer server(certificate.certificate, certificate.key);
    server.setAnswer({200, R"({"ok": true})", "application/json", {}});

    // Adds the certificate to the process-wide default SSL configuration, which the client created
    // next is expected to use. Every later test would see the same trust, which is why this slot
    // runs last.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate.qtCertificate());
    QSslConfiguration::setDefaultConfiguration(configuration);

    ApiClient client(u"https://127.0.0.1:%1"_s.arg(server.port()));
    const Outcome outcome = run(client.put(u"/company/profile"_s, Json::parse(R"({"name": "Aurora"})")));
    QVERIFY2(outcome.result, outcome.api ? qPrintable(outcome.api->message) : "no result");
    QCOMPARE(*outcome.result, Json::parse(R"({"ok": true})"));
    // The client is expected to send compact JSON, with no spaces after colons.
    QCOMPARE(server.seen().front().body, std::string(R"({"name":"Aurora"})"));
}

// Runs the tests on a QCoreApplication without a GUI, which still gives Qt networking the event
// loop it needs.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "api_client_test.moc"
