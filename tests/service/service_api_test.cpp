// The stand-in service over real HTTP on loopback: accounts, the builder contract, isolation
// between companies, refusals, TLS and the demo account.
#include "service_test_client.h"

#include "core/platform/clock.h"
#include "features/modules/module_store.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include <filesystem>

using namespace Qt::StringLiterals;
#include <functional>

namespace {

// Minimal module body that gives the id under both id and module_key, and the order under both
// order and sort_order. Its field, status and automation lists are empty.
Json moduleJson(const std::string &id, const std::string &name)
{
    return {{"id", id}, {"module_key", id}, {"name", name}, {"description", ""}, {"icon", "event"}, {"enabled", true},
            {"order", 2}, {"sort_order", 2}, {"fields", Json::array()}, {"statuses", Json::array()},
            {"automations", Json::array()}};
}

// Record body with each key in both camelCase and snake_case, and the module id under three keys.
// The caller picks updatedAt, which drives the newest-first ordering checked in builderContract;
// the creation time is fixed.
Json recordJson(const std::string &id, const std::string &moduleId, const std::string &updatedAt, const std::string &name = "x")
{
    return {{"id", id}, {"record_key", id}, {"moduleId", moduleId}, {"module_id", moduleId}, {"module_key", moduleId},
            {"values", {{"name", name}}}, {"status", "pendiente"}, {"createdAt", "2024-05-01T09:00:00.000"},
            {"created_at", "2024-05-01T09:00:00.000"}, {"updatedAt", updatedAt}, {"updated_at", updatedAt}};
}

// Text of a JSON value for comparisons: a string as it is, anything else as JSON.
QString text(const Json &value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}
// Overload so raw strings from a reply, such as content types, compare as QString too.
QString text(const std::string &value) { return QString::fromStdString(value); }

// Returns the id of each item in reply order; Json::at throws if an item has no id.
QStringList ids(const Json &items)
{
    QStringList out;
    for (const Json &item : items)
        out.push_back(text(item.at("id")));
    return out;
}

// Valid registration body in which only the e-mail varies; badInput_data changes one field of it
// per row.
Json registration(const std::string &email)
{
    return {{"full_name", "Ana López"}, {"email", email}, {"password", "secreto1"}, {"company_name", "Salón Ana"},
            {"business_type", "Eventos / salón"}, {"device_name", "Pemo Vadimor (pruebas)"}};
}

// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
void writeSelfSignedCertificate(const std::string &certFile, const std::string &keyFile)
{
    // Builds a P-256 key and a certificate whose version value 2 means X.509 v3. It is valid from
    // a minute ago to an hour ahead, which tolerates a small clock skew between creation and use.
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject, so the certificate signs itself.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Passing cert as both issuer and subject lets the extensions below refer to the certificate
    // itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The IP subject alternative name lets a client verifying the host accept 127.0.0.1. CA:TRUE
    // lets servesHttps load this same file as the client's trusted CA.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after all fields and extensions are set, because any later change would not be
    // covered by the signature.
    X509_sign(cert, key, EVP_sha256());
    BIO *certBio = BIO_new_file(certFile.c_str(), "w");
    PEM_write_bio_X509(certBio, cert);
    BIO_free(certBio);
    BIO *keyBio = BIO_new_file(keyFile.c_str(), "w");
    // The key is written without a cipher or passphrase, so the service can load it unattended.
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    BIO_free(keyBio);
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace

// Each test except badInput builds its own TestService, so accounts and data never leak between
// tests.
class ServiceApiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signUpVerifyAndLogin();
    void verifyByLink();
    void failedAttemptsAreLimited();
    void builderContract();
    void companiesAreIsolated();
    void tokensAreRequired();
    void recordLimit();
    void logoRoundTrip();
    void badInput_data();
    void badInput();
    void servesHttps();
    void demoAccountIsCreatedOnce();

private:
    // One service for the whole test case. badInput's many rows reuse its account and token
    // instead of signing up once per row.
    std::unique_ptr<TestService> m_shared; // for the table of refusals
    std::string m_sharedToken;
};

void ServiceApiTest::initTestCase()
{
    // initTestCase runs once before the tests. It signs in and creates the "known" module, which
    // the "values not an object" row posts to and badInput reads after each row.
    m_shared = std::make_unique<TestService>();
    m_sharedToken = signIn(*m_shared->service, "tabla@example.com");
    QVERIFY(!m_sharedToken.empty());
    QCOMPARE(callJson(*m_shared->service, "PUT", "/builder/modules/known", moduleJson("known", "Conocido"), m_sharedToken).status, 201);
}

void ServiceApiTest::signUpVerifyAndLogin()
{
    TestService s;
    // Registration answers 201 with the user and company but no access token; a token comes only
    // after e-mail verification.
    Reply reply = callJson(*s.service, "POST", "/auth/register", registration("Ana@Example.com"));
    QCOMPARE(reply.status, 201);
    QVERIFY(!reply.body.contains("access_token"));
    QCOMPARE(text(reply.body["user"]["full_name"]), u"Ana López"_s);
    QCOMPARE(text(reply.body["company"]["name"]), u"Salón Ana"_s);
    QCOMPARE(text(reply.body["company"]["business_type"]), u"Eventos / salón"_s);
    QVERIFY(reply.body["company"]["logo_url"].is_null());
    QVERIFY(!reply.body["message"].get<std::string>().empty());

    // The same address in other letter case is the same account.
    reply = callJson(*s.service, "POST", "/auth/register", registration("ana@example.com"));
    QCOMPARE(reply.status, 409);
    QCOMPARE(text(reply.body["code"]), u"pemo_email_exists"_s);

    // Until the address is verified, login with the right password is refused with 403.
    const Json credentials = {{"email", "ana@example.com"}, {"password", "secreto1"}};
    reply = callJson(*s.service, "POST", "/auth/login", credentials);
    QCOMPARE(reply.status, 403);
    QCOMPARE(text(reply.body["code"]), u"pemo_email_not_verified"_s);
    QVERIFY(!reply.body["message"].get<std::string>().empty());

    // The six-character code is read back from the test service rather than from the message text.
    const auto firstCode = s->lastVerificationCode("ana@example.com");
    QVERIFY(firstCode);
    QCOMPARE(int(firstCode->size()), 6);
    reply = callJson(*s.service, "POST", "/auth/resend-verification", {{"email", "ana@example.com"}});
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body["message"].is_string());
    const auto code = s->lastVerificationCode("ana@example.com");
    // The outbox directory holds one file per message sent, so registering and resending leave
    // exactly two.
    QCOMPARE(int(std::distance(std::filesystem::directory_iterator(s->outboxDir()), std::filesystem::directory_iterator())), 2);
    // The resend may issue the same code again; only when the codes differ can the earlier one be
    // shown to be rejected.
    if (*code != *firstCode) {
        reply = callJson(*s.service, "POST", "/auth/verify-email", {{"email", "ana@example.com"}, {"code", *firstCode}});
        QCOMPARE(reply.status, 422); // a resend replaces the earlier code
    }

    // Verifying with the latest code returns a token of at least 32 characters, together with the
    // user and company.
    reply = callJson(*s.service, "POST", "/auth/verify-email",
                     {{"email", "ana@example.com"}, {"code", *code}, {"device_name", "pruebas"}});
    QCOMPARE(reply.status, 200);
    const std::string token = reply.body["access_token"].get<std::string>();
    QVERIFY(token.size() >= 32);
    QCOMPARE(text(reply.body["user"]["full_name"]), u"Ana López"_s);
    QCOMPARE(text(reply.body["company"]["name"]), u"Salón Ana"_s);

    // A new company has no modules, and its empty items list dumps as "[]".
    reply = call(*s.service, "GET", "/builder/modules", {}, token);
    QCOMPARE(reply.status, 200);
    QCOMPARE(text(reply.body["items"]), u"[]"_s);
    QCOMPARE(callJson(*s.service, "POST", "/auth/login", credentials).status, 200);
    // A used code does not verify again.
    QCOMPARE(callJson(*s.service, "POST", "/auth/verify-email", {{"email", "ana@example.com"}, {"code", *code}}).status, 409);
}

// Reads every message in the outbox and keeps the text after the 8-character "Enlace: " prefix; if
// several lines match, the last one read wins.
void ServiceApiTest::verifyByLink()
{
    TestService s;
    QCOMPARE(callJson(*s.service, "POST", "/auth/register", registration("link@example.com")).status, 201);
    std::string link;
    for (const auto &entry : std::filesystem::directory_iterator(s->outboxDir())) {
        QFile file(QString::fromStdString(entry.path().string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("Enlace: "))
                link = line.mid(8).toStdString();
        }
    }
    // The rfind(..., 0) == 0 test means "starts with", so the link must point at this service;
    // stripping the base URL leaves a path that call() can request.
    QVERIFY(link.rfind(s->baseUrl(), 0) == 0);
    const std::string path = link.substr(s->baseUrl().size());

    // A tampered token is refused and does not verify.
    QCOMPARE(call(*s.service, "GET", path.substr(0, path.size() - 2) + "zz").status, 422);
    // The refused tampered link leaves the account unverified, so login is still 403.
    const Json credentials = {{"email", "link@example.com"}, {"password", "secreto1"}};
    QCOMPARE(callJson(*s.service, "POST", "/auth/login", credentials).status, 403);

    // The untouched link answers with an HTML page and verifies the address, after which login
    // succeeds.
    const Reply page = call(*s.service, "GET", path);
    QCOMPARE(page.status, 200);
    QVERIFY(page.contentType.rfind("text/html", 0) == 0);
    QCOMPARE(callJson(*s.service, "POST", "/auth/login", credentials).status, 200);
}

void ServiceApiTest::failedAttemptsAreLimited()
{
    TestService s;
    QVERIFY(!signIn(*s.service, "limite@example.com").empty());
    // Each of five wrong passwords gets 401; the sixth attempt is refused with 429 even with the
    // correct password.
    for (int i = 0; i < 5; ++i) {
        const Reply reply = callJson(*s.service, "POST", "/auth/login", {{"email", "limite@example.com"}, {"password", "malo"}});
        QCOMPARE(reply.status, 401);
        QCOMPARE(text(reply.body["code"]), u"pemo_invalid_credentials"_s);
    }
    // Even the right password waits once the limit is reached.
    Reply reply = callJson(*s.service, "POST", "/auth/login", {{"email", "limite@example.com"}, {"password", "secreto123"}});
    QCOMPARE(reply.status, 429);
    QCOMPARE(text(reply.body["code"]), u"pemo_too_many_attempts"_s);

    // Guessing verification codes is limited the same way.
    QCOMPARE(callJson(*s.service, "POST", "/auth/register", registration("codigo@example.com")).status, 201);
    const std::string right = *s->lastVerificationCode("codigo@example.com");
    // wrong is chosen so it can never equal the real code: "111111" if the real one happens to be
    // "000000".
    const std::string wrong = right == "000000" ? "111111" : "000000";
    // Five wrong codes get 422, and then the right code is refused with 429, so code guesses share
    // the same limit.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(callJson(*s.service, "POST", "/auth/verify-email", {{"email", "codigo@example.com"}, {"code", wrong}}).status, 422);
    reply = callJson(*s.service, "POST", "/auth/verify-email", {{"email", "codigo@example.com"}, {"code", right}});
    QCOMPARE(reply.status, 429);
}

void ServiceApiTest::builderContract()
{
    TestService s;
    const std::string token = signIn(*s.service, "contrato@example.com");

    // PUT to an id the company does not hold creates it; the answer carries both key forms.
    Reply reply = callJson(*s.service, "PUT", "/builder/modules/dates", moduleJson("dates", "Fechas"), token);
    QCOMPARE(reply.status, 201);
    QCOMPARE(text(reply.body["item"]["id"]), u"dates"_s);
    QCOMPARE(text(reply.body["item"]["module_key"]), u"dates"_s);
    QCOMPARE(text(reply.body["item"]["name"]), u"Fechas"_s);
    // A second PUT to an id the company already holds updates it in place and answers 200 rather
    // than 201.
    QCOMPARE(callJson(*s.service, "PUT", "/builder/modules/dates", moduleJson("dates", "Agenda"), token).status, 200);

    // A client-made id is kept on POST.
    reply = callJson(*s.service, "POST", "/builder/modules", moduleJson("module_1700000000000000", "Nuevo"), token);
    QCOMPARE(reply.status, 201);
    QCOMPARE(text(reply.body["item"]["id"]), u"module_1700000000000000"_s);

    // Two modules are listed, and the first carries the updated name, showing that the second PUT
    // replaced the stored module.
    reply = call(*s.service, "GET", "/builder/modules", {}, token);
    QCOMPARE(int(reply.body["items"].size()), 2);
    QCOMPARE(text(reply.body["items"][0]["name"]), u"Agenda"_s);

    // Records: both key forms, newest update first, lenient id keys.
    reply = callJson(*s.service, "POST", "/builder/modules/dates/records",
                     recordJson("record_1", "ignored", "2024-05-01T10:00:00.000"), token);
    QCOMPARE(reply.status, 201);
    for (const char *key : {"moduleId", "module_id", "module_key"})
        QCOMPARE(text(reply.body["item"][key]), u"dates"_s);
    QCOMPARE(text(reply.body["item"]["record_key"]), u"record_1"_s);
    QCOMPARE(text(reply.body["item"]["values"]["name"]), u"x"_s);
    // This record has no id, only record_key, and the service takes record_key as its id, which
    // the list below confirms.
    Json second = recordJson("", "dates", "2024-05-03T10:00:00.000");
    second.erase("id");
    second["record_key"] = "record_2";
    QCOMPARE(callJson(*s.service, "POST", "/builder/modules/dates/records", second, token).status, 201);
    // PUT to a record id the company does not hold creates it with 201, as it does for modules.
    QCOMPARE(callJson(*s.service, "PUT", "/builder/records/srv-3", recordJson("srv-3", "dates", "2024-05-02T10:00:00.000"), token).status, 201);
    reply = call(*s.service, "GET", "/builder/modules/dates/records", {}, token);
    // Ordered by updatedAt, newest first: the second record has the latest stamp, srv-3 the middle
    // one and record_1 the oldest.
    QCOMPARE(ids(reply.body["items"]), QStringList({u"record_2"_s, u"srv-3"_s, u"record_1"_s}));

    // An update moves a record to the top and keeps its creation time.
    Json update = recordJson("record_1", "dates", "2024-05-09T10:00:00.000", "nuevo");
    update.erase("createdAt");
    update.erase("created_at");
    reply = callJson(*s.service, "PUT", "/builder/records/record_1", update, token);
    QCOMPARE(reply.status, 200);
    QCOMPARE(text(reply.body["item"]["createdAt"]), u"2024-05-01T09:00:00.000"_s);
    reply = call(*s.service, "GET", "/builder/records", {}, token);
    QCOMPARE(ids(reply.body["items"]), QStringList({u"record_1"_s, u"record_2"_s, u"srv-3"_s}));
    QCOMPARE(text(reply.body["items"][0]["values"]["name"]), u"nuevo"_s);

    // Ids with quotes, encoded slashes and line breaks are plain ids.
    const std::string odd = "a/b'\"; DROP TABLE records;--\nx";
    // The path is percent-encoded, and the GET below must return the decoded id exactly, quote,
    // slash and line break included.
    QCOMPARE(callJson(*s.service, "PUT", "/builder/records/a%2Fb'%22%3B%20DROP%20TABLE%20records%3B--%0Ax",
                      recordJson(odd, "dates", "2024-05-10T10:00:00.000"), token).status, 201);
    reply = call(*s.service, "GET", "/builder/records/a%2Fb'%22%3B%20DROP%20TABLE%20records%3B--%0Ax", {}, token);
    QCOMPARE(text(reply.body["item"]["id"]), text(odd));

    // Deletes: one record, a module's records, a module with its records.
    QCOMPARE(call(*s.service, "DELETE", "/builder/records/srv-3", {}, token).status, 200);
    QCOMPARE(call(*s.service, "DELETE", "/builder/records/srv-3", {}, token).status, 404);
    // A record posted with an empty module id under a module path belongs to that module, and
    // deleting the module's records then leaves its list empty.
    QCOMPARE(callJson(*s.service, "POST", "/builder/modules/module_1700000000000000/records",
                      recordJson("record_9", "", "2024-05-01T10:00:00.000"), token).status, 201);
    QCOMPARE(call(*s.service, "DELETE", "/builder/modules/module_1700000000000000/records", {}, token).status, 200);
    QCOMPARE(text(call(*s.service, "GET", "/builder/modules/module_1700000000000000/records", {}, token).body["items"]), u"[]"_s);
    // Deleting a module also removes its records: the company-wide list is empty, and the module's
    // record path now answers 404.
    QCOMPARE(call(*s.service, "DELETE", "/builder/modules/dates", {}, token).status, 200);
    QCOMPARE(text(call(*s.service, "GET", "/builder/records", {}, token).body["items"]), u"[]"_s);
    QCOMPARE(call(*s.service, "GET", "/builder/modules/dates/records", {}, token).status, 404);

    QCOMPARE(s->requestCount("PUT", "/builder/modules"), 2);
    QCOMPARE(s->requestCount("PUT", "/builder/records/a%2Fb"), 1); // counted as sent
    QCOMPARE(s->requestCount("DELETE", "/builder/modules/module_1700000000000000"), 1);
}

void ServiceApiTest::companiesAreIsolated()
{
    TestService s;
    // signIn's third argument names the company, so the two accounts belong to separate companies.
    const std::string a = signIn(*s.service, "a@example.com", "Empresa A");
    const std::string b = signIn(*s.service, "b@example.com", "Empresa B");

    // Both companies use the module id "dates" independently.
    QCOMPARE(callJson(*s.service, "PUT", "/builder/modules/dates", moduleJson("dates", "Fechas A"), a).status, 201);
    QCOMPARE(callJson(*s.service, "PUT", "/builder/modules/dates", moduleJson("dates", "Fechas B"), b).status, 201);
    QCOMPARE(callJson(*s.service, "POST", "/builder/modules/dates/records", recordJson("rec-a", "dates", "2024-05-01T10:00:00.000", "de A"), a).status, 201);

    // Each company sees only its own "dates" module under the shared id.
    QCOMPARE(text(call(*s.service, "GET", "/builder/modules", {}, b).body["items"][0]["name"]), u"Fechas B"_s);
    QCOMPARE(text(call(*s.service, "GET", "/builder/records", {}, b).body["items"]), u"[]"_s);
    // A record of another company answers 404 to both read and delete, the same as an id that does
    // not exist.
    QCOMPARE(call(*s.service, "GET", "/builder/records/rec-a", {}, b).status, 404);
    QCOMPARE(call(*s.service, "DELETE", "/builder/records/rec-a", {}, b).status, 404);
    // B writing the same id makes B's own record; A's stays as it was.
    QCOMPARE(callJson(*s.service, "PUT", "/builder/records/rec-a", recordJson("rec-a", "dates", "2024-05-02T10:00:00.000", "de B"), b).status, 201);
    // B's module delete removes only B's module and records; A's module and record are checked
    // below.
    QCOMPARE(call(*s.service, "DELETE", "/builder/modules/dates", {}, b).status, 200);

    const Reply mine = call(*s.service, "GET", "/builder/modules/dates/records", {}, a);
    QCOMPARE(mine.status, 200);
    QCOMPARE(int(mine.body["items"].size()), 1);
    QCOMPARE(text(mine.body["items"][0]["values"]["name"]), u"de A"_s);
    QCOMPARE(text(call(*s.service, "GET", "/builder/modules", {}, a).body["items"][0]["name"]), u"Fechas A"_s);
}

void ServiceApiTest::tokensAreRequired()
{
    TestService s;
    const std::string token = signIn(*s.service, "token@example.com");
    // An empty token, a malformed one and a valid token with one extra character are all refused
    // with 401 and an error message.
    for (const std::string &bad : {std::string(), std::string("no-es-un-token"), token + "x"}) {
        const Reply reply = call(*s.service, "GET", "/builder/modules", {}, bad);
        QCOMPARE(reply.status, 401);
        QCOMPARE(text(reply.body["code"]), u"pemo_unauthorized"_s);
        QVERIFY(!reply.body["message"].get<std::string>().empty());
    }
    // With no company name given, signIn's company is called "Empresa".
    QCOMPARE(text(call(*s.service, "GET", "/company/profile", {}, token).body["company"]["name"]), u"Empresa"_s);
    // After logout the same token is refused, so logout ends the session on the service.
    QCOMPARE(callJson(*s.service, "POST", "/auth/logout", Json::object(), token).status, 200);
    QCOMPARE(call(*s.service, "GET", "/builder/modules", {}, token).status, 401);
}

void ServiceApiTest::recordLimit()
{
    pemo::service::Options options;
    // The record limit is two; the two creates below reach it.
    options.maxRecords = 2;
    TestService s(options);
    const std::string token = signIn(*s.service, "limite@example.com");
    QCOMPARE(callJson(*s.service, "PUT", "/builder/modules/m", moduleJson("m", "M"), token).status, 201);
    QCOMPARE(callJson(*s.service, "POST", "/builder/modules/m/records", recordJson("record_1", "m", "2024-01-01"), token).status, 201);
    QCOMPARE(callJson(*s.service, "PUT", "/builder/records/r2", recordJson("r2", "m", "2024-01-02"), token).status, 201);

    // Creating a third record is refused with 403, whether by POST to the module or by PUT to a
    // new record id.
    for (const auto &[method, path, id] : {std::tuple{"POST", "/builder/modules/m/records", "record_3"},
                                           std::tuple{"PUT", "/builder/records/r3", "r3"}}) {
        const Reply reply = callJson(*s.service, method, path, recordJson(id, "m", "2024-01-03"), token);
        QCOMPARE(reply.status, 403);
        QCOMPARE(text(reply.body["code"]), u"pemo_record_limit"_s);
        QVERIFY(!reply.body["message"].get<std::string>().empty());
    }
    // Updates of records already held stay allowed.
    QCOMPARE(callJson(*s.service, "PUT", "/builder/records/record_1", recordJson("record_1", "m", "2024-01-04"), token).status, 200);
    QCOMPARE(int(call(*s.service, "GET", "/builder/records", {}, token).body["items"].size()), 2);
}

void ServiceApiTest::logoRoundTrip()
{
    TestService s;
    // Eight PNG signature bytes followed by 100 filler bytes; the explicit length takes exactly
    // those eight bytes from the literal.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p');
    Json body = registration("logo@example.com");
    // The logo travels Base64-encoded with its file name and type at registration, and it comes
    // back under a URL on the service's base URL.
    body["logo_base64"] = png.toBase64().toStdString();
    body["logo_filename"] = "logo.png";
    body["logo_mime_type"] = "image/png";
    Reply reply = callJson(*s.service, "POST", "/auth/register", body);
    QCOMPARE(reply.status, 201);
    const std::string url = reply.body["company"]["logo_url"].get<std::string>();
    QVERIFY(url.rfind(s->baseUrl(), 0) == 0);

    const Reply logo = call(*s.service, "GET", url.substr(s->baseUrl().size()));
    QCOMPARE(logo.status, 200);
    QCOMPARE(text(logo.contentType), u"image/png"_s);
    // The stored picture is served byte for byte with the declared content type.
    QCOMPARE(QByteArray::fromStdString(logo.raw), png);

    // The profile update replaces the name and type and, with a new picture, the address.
    const std::string code = *s->lastVerificationCode("logo@example.com");
    const std::string token = callJson(*s.service, "POST", "/auth/verify-email", {{"email", "logo@example.com"}, {"code", code}})
                                  .body["access_token"].get<std::string>();
    // GIF header followed by filler; the new picture gets a new URL.
    const QByteArray gif = QByteArray("GIF89a") + QByteArray(20, 'g');
    reply = callJson(*s.service, "PUT", "/company/profile",
                     {{"name", "Nuevo nombre"}, {"business_type", "Limpieza"}, {"logo_base64", gif.toBase64().toStdString()},
                      {"logo_filename", "logo.gif"}, {"logo_mime_type", "image/gif"}}, token);
    QCOMPARE(reply.status, 200);
    QCOMPARE(text(reply.body["company"]["name"]), u"Nuevo nombre"_s);
    QCOMPARE(text(reply.body["company"]["business_type"]), u"Limpieza"_s);
    const std::string newUrl = reply.body["company"]["logo_url"].get<std::string>();
    QVERIFY(newUrl != url);
    QCOMPARE(text(call(*s.service, "GET", newUrl.substr(s->baseUrl().size())).contentType), u"image/gif"_s);
    // The replaced picture's URL stops answering, with 404.
    QCOMPARE(call(*s.service, "GET", url.substr(s->baseUrl().size())).status, 404);
}

void ServiceApiTest::badInput_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // Starts from a valid registration and applies one change, so each row breaks exactly one
    // rule.
    auto reg = [](const std::function<void(Json &)> &change) {
        Json body = registration("nueva@example.com");
        change(body);
        return QByteArray::fromStdString(body.dump());
    };
    // 100 nested arrays under fields; the row expects the invalid-JSON code rather than the field
    // code, so this depth is refused while the body is parsed.
    const QByteArray deep = "{\"fields\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}";

    QTest::newRow("malformed JSON") << "POST" << "/builder/modules" << QByteArray("{\"id\": ") << true << 400 << "pemo_invalid_json";
    QTest::newRow("body not an object") << "POST" << "/builder/modules" << QByteArray("[1, 2]") << true << 400 << "pemo_invalid_json";
    QTest::newRow("invalid UTF-8") << "POST" << "/builder/modules" << QByteArray("{\"name\": \"\xff\"}") << true << 400 << "pemo_invalid_json";
    QTest::newRow("too deeply nested") << "POST" << "/builder/modules" << deep << true << 400 << "pemo_invalid_json";
    QTest::newRow("fields not a list") << "PUT" << "/builder/modules/m" << QByteArray("{\"fields\": \"x\"}") << true << 400 << "pemo_invalid_field";
    QTest::newRow("values not an object") << "POST" << "/builder/modules/known/records" << QByteArray("{\"values\": 3}") << true << 400 << "pemo_invalid_field";
    QTest::newRow("id of wrong type") << "POST" << "/builder/modules" << QByteArray("{\"id\": [1]}") << true << 400 << "pemo_invalid_field";
    QTest::newRow("record of unknown module") << "POST" << "/builder/modules/ghost/records" << QByteArray("{}") << true << 404 << "pemo_not_found";
    QTest::newRow("records of unknown module") << "GET" << "/builder/modules/ghost/records" << QByteArray() << true << 404 << "pemo_not_found";
    QTest::newRow("register without company") << "POST" << "/auth/register" << reg([](Json &b) { b.erase("company_name"); }) << false << 400 << "pemo_missing_field";
    QTest::newRow("register blank name") << "POST" << "/auth/register" << reg([](Json &b) { b["full_name"] = "   "; }) << false << 400 << "pemo_missing_field";
    QTest::newRow("register e-mail of wrong type") << "POST" << "/auth/register" << reg([](Json &b) { b["email"] = 5; }) << false << 400 << "pemo_invalid_field";
    QTest::newRow("register bad e-mail") << "POST" << "/auth/register" << reg([](Json &b) { b["email"] = "sin-arroba"; }) << false << 400 << "pemo_invalid_email";
    QTest::newRow("register short password") << "POST" << "/auth/register" << reg([](Json &b) { b["password"] = "12345"; }) << false << 400 << "pemo_weak_password";
    QTest::newRow("logo not Base64") << "POST" << "/auth/register" << reg([](Json &b) { b["logo_base64"] = "iVBO\nRw0K"; }) << false << 400 << "pemo_invalid_logo";
    QTest::newRow("logo not a picture") << "POST" << "/auth/register"
                                        << reg([](Json &b) { b["logo_base64"] = "PHN2Zz48L3N2Zz4="; b["logo_mime_type"] = "image/png"; })
                                        << false << 400 << "pemo_invalid_logo";
    QTest::newRow("login without password") << "POST" << "/auth/login" << QByteArray("{\"email\": \"a@b.co\"}") << false << 400 << "pemo_missing_field";
    QTest::newRow("unknown path") << "GET" << "/builder/nothing" << QByteArray() << true << 404 << "pemo_not_found";
    // An empty id after the module path is treated as no route and answers 404.
    QTest::newRow("empty id") << "GET" << "/builder/modules/" << QByteArray() << true << 404 << "pemo_not_found";
    QTest::newRow("wrong method") << "PATCH" << "/builder/modules" << QByteArray("{}") << true << 405 << "pemo_method_not_allowed";
    QTest::newRow("wrong method on auth") << "GET" << "/auth/login" << QByteArray() << false << 405 << "pemo_method_not_allowed";
    QTest::newRow("bad percent encoding") << "GET" << "/builder/modules/%zz" << QByteArray() << true << 400 << "pemo_invalid_path";
    // One byte over 8 MiB is refused with 413 before the content is looked at.
    QTest::newRow("body over 8 MiB") << "POST" << "/builder/modules" << QByteArray(8 * 1024 * 1024 + 1, ' ') << true << 413 << "pemo_payload_too_large";
}

void ServiceApiTest::badInput()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, withToken);
    QFETCH(int, status);
    QFETCH(QString, code);

    // withToken picks the shared token or none; the auth rows run without one, and the builder
    // rows need one to get past the 401 check.
    const Reply reply = call(*m_shared->service, method.toStdString(), path.toStdString(), body.toStdString(),
                             withToken ? m_sharedToken : std::string());
    QCOMPARE(reply.status, status);
    // Every refusal is a JSON object with its code and a non-empty message.
    QVERIFY(reply.body.is_object());
    QCOMPARE(QString::fromStdString(reply.body.value("code", std::string())), code);
    QVERIFY(!reply.body.value("message", std::string()).empty());
    // The service is still there and still knows its data.
    QCOMPARE(call(*m_shared->service, "GET", "/builder/modules/known", {}, m_sharedToken).status, 200);
}

void ServiceApiTest::servesHttps()
{
    // The temporary directory, and the certificate files in it, are removed when the test ends.
    QTemporaryDir certDir;
    const std::string cert = QDir(certDir.path()).filePath(QStringLiteral("cert.pem")).toStdString();
    const std::string key = QDir(certDir.path()).filePath(QStringLiteral("key.pem")).toStdString();
    writeSelfSignedCertificate(cert, key);

    pemo::service::Options options;
    options.tlsCertFile = cert;
    options.tlsKeyFile = key;
    TestService s(options);
    QVERIFY(s->baseUrl().rfind("https://127.0.0.1:", 0) == 0);
    // createVerifiedAccount skips e-mail verification, so the login below can succeed at once.
    s->createVerifiedAccount({"tls@example.com", "secreto123", "TLS", "Empresa", "Otro"});

    // The client trusts only the generated certificate and verifies the server against it, so a
    // 200 shows that TLS and the certificate's IP name both work.
    httplib::SSLClient client("127.0.0.1", s->port());
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    const auto result = client.Post("/wp-json/pemovadi/v1/auth/login",
                                    R"({"email": "tls@example.com", "password": "secreto123"})", "application/json");
    // On a connection or handshake failure, the failure message shows httplib's error text.
    QVERIFY2(result, httplib::to_string(result.error()).c_str());
    QCOMPARE(result->status, 200);
    QVERIFY(Json::parse(result->body).contains("access_token"));
}

void ServiceApiTest::demoAccountIsCreatedOnce()
{
    QTemporaryDir dir;
    pemo::service::Options options;
    // Both service instances below share this data directory; fast hashing keeps password hashing
    // quick in tests.
    options.dataDir = dir.path().toStdString();
    options.demo = true;
    options.fastPasswordHashForTests = true;
    // Clears PEMO_DEMO_PASSWORD so a value from the environment cannot affect the demo password
    // the test reads back.
    qunsetenv("PEMO_DEMO_PASSWORD");

    pemo::service::Account first;
    {
        // The first service lives in its own scope so it is destroyed before the second opens the
        // same data directory.
        pemo::service::Service service(options);
        service.start();
        first = service.demoAccount();
        QVERIFY(!first.email.empty());
        // At least 12 characters are required of the demo password.
        QVERIFY(first.password.size() >= 12);
    }
    const auto loginFile = std::filesystem::path(options.dataDir) / "demo-login.txt";
    // Masking with perms::all keeps only the permission bits, which must be read and write for the
    // owner alone.
    QCOMPARE(std::filesystem::status(loginFile).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A second start on the same directory must reuse the saved account and password instead of
    // creating a new one.
    pemo::service::Service service(options);
    service.start();
    QCOMPARE(text(service.demoAccount().password), text(first.password));
    const Reply login = callJson(service, "POST", "/auth/login", {{"email", first.email}, {"password", first.password}});
    QCOMPARE(login.status, 200);
    const std::string token = login.body["access_token"].get<std::string>();

    const auto templates = ModuleStore::templates();
    if (templates.isEmpty())
        QSKIP("no business template to seed the demo company with");
    const Reply modules = call(service, "GET", "/builder/modules", {}, token);
    // The module count equals that of the first template, so a second start did not seed the
    // company again.
    QCOMPARE(int(modules.body["items"].size()), int(templates.first().modules.size())); // seeded once, not twice
    const Reply dates = call(service, "GET", "/builder/modules/dates/records", {}, token);
    QVERIFY(!dates.body["items"].empty());
    // Every seeded dates record falls in the current month by Clock::today(), compared by its
    // "yyyy-MM" prefix.
    const std::string month = Clock::today().toString(QStringLiteral("yyyy-MM")).toStdString();
    for (const Json &record : dates.body["items"])
        QVERIFY(record["values"]["date"].get<std::string>().rfind(month, 0) == 0);
}

QTEST_GUILESS_MAIN(ServiceApiTest)
#include "service_api_test.moc"
