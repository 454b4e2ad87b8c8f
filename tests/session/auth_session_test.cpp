/*
 * Tests the AuthSession singleton against two kinds of server. ServiceFixture runs the full
 * service for the real account path. ScriptedServer returns one preset answer and records each
 * request, which lets the tests check exact request bodies and how an answer's members land in the
 * session. The data-driven tests pair a _data table with QFETCH in the matching slot. The session
 * is process-wide, so state carries from one test to the next; configureStartsLoggedOut shows that
 * configure drops any login, and that is how a test can begin logged out.
 */
#include "api/scripted_server.h"

#include "core/api/api_exception.h"
#include "features/auth/auth_session.h"
#include "support/service_fixture.h"
#include "support/wait_for_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using Json = AuthSession::Json;

namespace {

// The same instance on every call, so a login made in one slot is still present in the next unless
// reset.
AuthSession &session() { return AuthSession::instance(); }

// The first bytes of a PNG file are all the service looks at.
const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                                                "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049"
                                                "454e44ae426082");

// A blocking fetch: QSignalSpy::wait spins an event loop for up to 10 s. If the reply still has
// not finished, readAll returns whatever arrived, and the caller's comparison fails instead of
// hanging.
QByteArray download(const QString &url)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    const QByteArray bytes = reply->readAll();
    delete reply;
    return bytes;
}

QString text(const Json &object, const char *key)
{
    // at throws on a missing key and get throws on a non-string value, so a missing or mistyped
    // field ends the test with an exception.
    return QString::fromStdString(object.at(key).get<std::string>());
}

// Session state written as text, so a table can name what it expects: "-" for absent.
QString tokenState()
{
    // An empty token prints as an empty string, not "-". That is how the "login, empty token" row
    // tells an empty token apart from an absent one.
    const auto token = session().client().accessToken();
    return token ? *token : u"-"_s;
}
QString jsonState(const std::optional<Json> &value)
{
    return value ? QString::fromStdString(value->dump()) : u"-"_s;
}

} // namespace

class AuthSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configuredBaseUrl_data();
    void configuredBaseUrl();
    void signUpVerifyLoginAndLogout();
    void signUpWithLogo();
    void logoutWithServiceStopped();
    void requestBodies_data();
    void requestBodies();
    void answersStoredInSession_data();
    void answersStoredInSession();
    void configureStartsLoggedOut();
};

void AuthSessionTest::configuredBaseUrl_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected");

    const QString program = u"pemo-vadimor"_s;
    QTest::newRow("option with a separate value")
        << QStringList{program, u"--api-url"_s, u" http://127.0.0.1:9/api/ "_s} << u"https://env.example/api"_s
        << u"http://127.0.0.1:9/api"_s;
    QTest::newRow("option with =") << QStringList{program, u"--api-url=https://a.example/v1//"_s} << QString()
                                   << u"https://a.example/v1"_s;
    QTest::newRow("environment") << QStringList{program} << u"https://env.example/api/"_s
                                 << u"https://env.example/api"_s;
    QTest::newRow("empty option falls back") << QStringList{program, u"--api-url="_s} << u"https://env.example"_s
                                             << u"https://env.example"_s;
    QTest::newRow("build default") << QStringList{program, u"--api-url"_s} << QString()
                                   << ApiClient::normalize(QStringLiteral(PEMO_DEFAULT_API_URL));
}

void AuthSessionTest::configuredBaseUrl()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);

    // The variable is restored before QCOMPARE, because a failing comparison returns at once and
    // would otherwise leak the test value into later tests.
    const QByteArray saved = qgetenv("PEMO_API_URL");
    qputenv("PEMO_API_URL", environment.toUtf8());
    const QString actual = AuthSession::configuredBaseUrl(arguments);
    qputenv("PEMO_API_URL", saved);
    QCOMPARE(actual, expected);
}

// The whole account path against the stand-in service.
void AuthSessionTest::signUpVerifyLoginAndLogout()
{
    ServiceFixture fixture;
    QSignalSpy changed(&session(), &AuthSession::changed);
    const QString email = u"nueva@example.com"_s;

    // Sign-up fills user and company from the answer but does not log in, since the address is not
    // verified yet.
    const Json answer = waitForTask(session().registerAccount(u"Eventos"_s, u"Salón Aurora"_s, email, u"Ana Pérez"_s,
                                                              std::nullopt, u"clave-segura-1"_s));
    QVERIFY(answer.contains("message"));
    QVERIFY(!session().isLoggedIn());
    QCOMPARE(text(*session().user(), "full_name"), u"Ana Pérez"_s);
    QCOMPARE(text(*session().company(), "name"), u"Salón Aurora"_s);
    QVERIFY(session().company()->at("logo_url").is_null());
    QVERIFY(changed.count() > 0);

    // Not verified yet: refused with the code the screens look for, nothing changes.
    changed.clear();
    try {
        waitForTask(session().login(email, u"clave-segura-1"_s));
        QFAIL("an unverified login must be refused");
    } catch (const ApiException &e) {
        QCOMPARE(e.code, std::optional<QString>(u"pemo_email_not_verified"_s));
        QVERIFY(!e.message.isEmpty());
    }
    QVERIFY(!session().isLoggedIn());
    // A refused login must not emit changed at all.
    QCOMPARE(changed.count(), 0);

    const Json resent = waitForTask(session().resendVerification(email));
    QVERIFY(resent.contains("message"));
    // The service records the code it would have mailed, so the test can verify without a mailbox.
    const auto code = fixture.service().lastVerificationCode(email.toStdString());
    QVERIFY(code);

    // A made-up code is refused and leaves the session logged out.
    QVERIFY_THROWS_EXCEPTION(ApiException, waitForTask(session().verifyEmail(u"000000"_s, email)));
    QVERIFY(!session().isLoggedIn());

    waitForTask(session().verifyEmail(QString::fromStdString(*code), email));
    QVERIFY(session().isLoggedIn());
    QCOMPARE(text(*session().user(), "full_name"), u"Ana Pérez"_s);
    QCOMPARE(text(*session().company(), "business_type"), u"Eventos"_s);

    // A second login works with the password, and each logout sends one request while logged in.
    waitForTask(session().logout());
    QVERIFY(!session().isLoggedIn());
    fixture.loginAs(email, u"clave-segura-1"_s);
    QVERIFY(session().isLoggedIn());
    waitForTask(session().logout());
    // This logout runs while already logged out and sends no request, so the count stays at 2 from
    // the two logged-in logouts.
    waitForTask(session().logout());
    QCOMPARE(fixture.service().requestCount("POST", "/auth/logout"), 2);
    QVERIFY(!session().isLoggedIn());
    QVERIFY(!session().user());
    QVERIFY(!session().company());
}

void AuthSessionTest::signUpWithLogo()
{
    ServiceFixture fixture;
    waitForTask(session().registerAccount(u"Taller"_s, u"Taller Ruiz"_s, u"logo@example.com"_s, u"Luis Ruiz"_s,
                                          LogoUpload{QString::fromLatin1(pngBytes.toBase64()), {}, {}},
                                          u"clave-segura-1"_s));
    const Json &logoUrl = session().company()->at("logo_url");
    QVERIFY(logoUrl.is_string());
    // The stored company must point at a URL that serves back exactly the bytes sent as base64.
    QCOMPARE(download(QString::fromStdString(logoUrl.get<std::string>())), pngBytes);

    // The profile update replaces the company with the one the service answers.
    const auto account = fixture.createVerifiedAccount();
    fixture.loginAs(account);
    waitForTask(session().updateCompanyProfile(u"Limpieza"_s, std::nullopt, u"Brillo Total"_s));
    QCOMPARE(text(*session().company(), "name"), u"Brillo Total"_s);
    QCOMPARE(text(*session().company(), "business_type"), u"Limpieza"_s);
}

void AuthSessionTest::logoutWithServiceStopped()
{
    ServiceFixture fixture;
    fixture.loginAs(fixture.createVerifiedAccount());
    QVERIFY(session().isLoggedIn());
    // With the service stopped the logout request cannot succeed. Even so, logout completes
    // without throwing, clears the token, user and company, and emits changed once.
    fixture.stop();

    QSignalSpy changed(&session(), &AuthSession::changed);
    waitForTask(session().logout());
    QVERIFY(!session().isLoggedIn());
    QVERIFY(!session().client().accessToken());
    QVERIFY(!session().user());
    QVERIFY(!session().company());
    QCOMPARE(changed.count(), 1);
}

using Operation = std::function<QCoro::Task<void>()>;
// Registering the type lets Operation be used as a QTest column.
Q_DECLARE_METATYPE(Operation)

template<typename T>
Operation discarding(std::function<QCoro::Task<T>()> call)
{
    return [call]() -> QCoro::Task<void> { co_await call(); };
}

// Exactly what each call sends, member order included.
void AuthSessionTest::requestBodies_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    const QByteArray device = AuthSession::deviceName().toUtf8();
    // The device name is read at run time, so the expected bodies match whatever host runs the
    // test.
    QTest::newRow("login") << Operation([] { return session().login(u"a@b.co"_s, u"pw"_s); }) << u"POST"_s
                           << u"/auth/login"_s
                           << R"({"email":"a@b.co","password":"pw","device_name":")" + device + R"("})";
    QTest::newRow("verify") << Operation([] { return session().verifyEmail(u"X1Y2Z3"_s, u"a@b.co"_s); })
                            << u"POST"_s << u"/auth/verify-email"_s
                            << R"({"email":"a@b.co","code":"X1Y2Z3","device_name":")" + device + R"("})";
    QTest::newRow("resend") << discarding<Json>([] { return session().resendVerification(u"a@b.co"_s); })
                            << u"POST"_s << u"/auth/resend-verification"_s << QByteArray(R"({"email":"a@b.co"})");
    // The object is left open so each row can append either "}" or the logo members plus "}".
    const QByteArray signUp = R"({"full_name":"Ana","email":"a@b.co","password":"pw","company_name":"Aurora",)"
                              R"("business_type":"Eventos","device_name":")" + device + R"(")";
    QTest::newRow("sign-up without logo")
        << discarding<Json>([] {
               return session().registerAccount(u"Eventos"_s, u"Aurora"_s, u"a@b.co"_s, u"Ana"_s, std::nullopt, u"pw"_s);
           })
        << u"POST"_s << u"/auth/register"_s << signUp + "}";
    // Empty logo data sends no logo members at all, even though a filename and MIME type were
    // given.
    QTest::newRow("sign-up with an empty logo")
        << discarding<Json>([] {
               return session().registerAccount(u"Eventos"_s, u"Aurora"_s, u"a@b.co"_s, u"Ana"_s,
                                                LogoUpload{QString(), u"x.jpg"_s, u"image/jpeg"_s}, u"pw"_s);
           })
        << u"POST"_s << u"/auth/register"_s << signUp + "}";
    // A missing filename and MIME type default to "logo.png" and "image/png".
    QTest::newRow("sign-up with logo, default name and type")
        << discarding<Json>([] {
               return session().registerAccount(u"Eventos"_s, u"Aurora"_s, u"a@b.co"_s, u"Ana"_s,
                                                LogoUpload{u"iVBORw0KGgo="_s, {}, {}}, u"pw"_s);
           })
        << u"POST"_s << u"/auth/register"_s
        << signUp + R"(,"logo_base64":"iVBORw0KGgo=","logo_filename":"logo.png","logo_mime_type":"image/png"})";
    QTest::newRow("profile with logo")
        << discarding<Json>([] {
               return session().updateCompanyProfile(u"Taller"_s, LogoUpload{u"R0lG"_s, u"l.gif"_s, u"image/gif"_s},
                                                     u"Ruiz"_s);
           })
        << u"PUT"_s << u"/company/profile"_s
        << QByteArray(R"({"name":"Ruiz","business_type":"Taller","logo_base64":"R0lG","logo_filename":"l.gif",)"
                      R"("logo_mime_type":"image/gif"})");
    QTest::newRow("logout") << Operation([] { return session().logout(); }) << u"POST"_s << u"/auth/logout"_s
                            << QByteArray("{}");
}

void AuthSessionTest::requestBodies()
{
    QFETCH(Operation, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    ScriptedServer server;
    // The trailing slash in the base URL is dropped. The test expects "/base" + path, e.g.
    // "/base/auth/login", with no double slash.
    AuthSession::configure(u"http://127.0.0.1:%1/base/"_s.arg(server.port()));
    server.setAnswer({200, R"({"access_token": "t-1"})", "application/json", {}});
    // This setup request is why exactly two requests are expected, and the second one is the row's
    // operation.
    waitForTask(session().login(u"setup@b.co"_s, u"pw"_s)); // a token, so that logout sends

    server.setAnswer({200, "{}", "application/json", {}});
    waitForTask(operation());

    const auto seen = server.seen();
    QCOMPARE(seen.size(), size_t(2));
    QCOMPARE(QString::fromStdString(seen.back().method), method);
    QCOMPARE(QString::fromStdString(seen.back().path), u"/base"_s + path);
    QCOMPARE(QByteArray::fromStdString(seen.back().body), body);
    // The header is looked up by its lowercase name, and every call, the unauthenticated ones
    // included, must carry the token from setup.
    QCOMPARE(seen.back().header("authorization"), std::string("Bearer t-1"));
}

// How each answer lands in the session, starting from a logged-in session whose values are all
// "before". Faulty members fail the call after the earlier steps took effect.
void AuthSessionTest::answersStoredInSession_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("failure"); // "", "api" or "type"
    QTest::addColumn<QString>("token");   // "-": absent
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("company");

    const QString before = uR"({"name":"before"})"_s;
    const QString after = uR"({"name":"after"})"_s;
    QTest::newRow("login") << u"login"_s << 200
                           << QByteArray(R"({"access_token":"t-2","user":{"name":"after"},"company":{"name":"after"}})")
                           << QString() << u"t-2"_s << after << after;
    // A numeric token is stored as its text, "12345". Members missing from a login answer clear
    // user and company instead of keeping "before".
    QTest::newRow("login, numeric token") << u"login"_s << 200 << QByteArray(R"({"access_token":12345})") << QString()
                                          << u"12345"_s << u"-"_s << u"-"_s;
    // An empty string token is stored as empty, and isLoggedIn must then be false.
    QTest::newRow("login, empty token") << u"login"_s << 200 << QByteArray(R"({"access_token":"","user":null})")
                                        << QString() << QString() << u"-"_s << u"-"_s;
    QTest::newRow("login, no token") << u"verify"_s << 200 << QByteArray(R"({"user":{"name":"after"},"company":null})")
                                     << QString() << u"-"_s << after << u"-"_s;
    // The token is applied before the user member is checked, so it stays "t-2" while user and
    // company keep "before".
    QTest::newRow("login, faulty user") << u"login"_s << 200
                                        << QByteArray(R"({"access_token":"t-2","user":"x","company":{"name":"after"}})")
                                        << u"type"_s << u"t-2"_s << before << before;
    QTest::newRow("login, faulty company") << u"verify"_s << 200
                                           << QByteArray(R"({"access_token":"t-2","user":{"name":"after"},"company":[]})")
                                           << u"type"_s << u"t-2"_s << after << before;
    QTest::newRow("login refused") << u"login"_s << 401 << QByteArray(R"({"message":"No"})") << u"api"_s
                                   << u"t-1"_s << before << before;
    QTest::newRow("sign-up without token") << u"register"_s << 201
                                           << QByteArray(R"({"user":{"name":"after"},"company":{"name":"after"}})")
                                           << QString() << u"t-1"_s << after << after;
    QTest::newRow("sign-up with token") << u"register"_s << 201
                                        << QByteArray(R"({"access_token":"t-3","user":null,"company":{"name":"after"}})")
                                        << QString() << u"t-3"_s << u"-"_s << after;
    // Unlike login, a faulty user in a sign-up answer leaves the old token "t-1" even though the
    // answer carried "t-3".
    QTest::newRow("sign-up, faulty user") << u"register"_s << 201
                                          << QByteArray(R"({"access_token":"t-3","user":7,"company":{"name":"after"}})")
                                          << u"type"_s << u"t-1"_s << before << before;
    QTest::newRow("sign-up, faulty company") << u"register"_s << 201
                                             << QByteArray(R"({"user":{"name":"after"},"company":"x"})") << u"type"_s
                                             << u"t-1"_s << after << before;
    // A profile answer without a company, or with a null one, leaves the stored company untouched.
    QTest::newRow("profile without company") << u"profile"_s << 200 << QByteArray(R"({"message":"ok"})") << QString()
                                             << u"t-1"_s << before << before;
    QTest::newRow("profile, null company") << u"profile"_s << 200 << QByteArray(R"({"company":null})") << QString()
                                           << u"t-1"_s << before << before;
    QTest::newRow("profile with company") << u"profile"_s << 200 << QByteArray(R"({"company":{"name":"after"}})")
                                          << QString() << u"t-1"_s << before << after;
    QTest::newRow("profile, faulty company") << u"profile"_s << 200 << QByteArray(R"({"company":true})") << u"type"_s
                                             << u"t-1"_s << before << before;
    // A refused status throws before any member is read, even if the body holds a valid company.
    QTest::newRow("profile refused") << u"profile"_s << 422 << QByteArray(R"({"company":{"name":"after"}})")
                                     << u"api"_s << u"t-1"_s << before << before;
}

void AuthSessionTest::answersStoredInSession()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, failure);
    QFETCH(QString, token);
    QFETCH(QString, user);
    QFETCH(QString, company);

    ScriptedServer server;
    AuthSession::configure(u"http://127.0.0.1:%1"_s.arg(server.port()));
    // Every row starts from this logged-in state, with token "t-1" and user and company both
    // {"name":"before"}.
    server.setAnswer({200, R"({"access_token":"t-1","user":{"name":"before"},"company":{"name":"before"}})",
                      "application/json", {}});
    waitForTask(session().login(u"a@b.co"_s, u"pw"_s));

    server.setAnswer({status, answer.toStdString(), "application/json", {}});
    // The snapshot lets the test require changed only when the visible state really moved.
    const QString stateBefore = tokenState() + jsonState(session().user()) + jsonState(session().company());
    QSignalSpy changed(&session(), &AuthSession::changed);
    QString failed;
    try {
        if (operation == "login"_L1)
            waitForTask(session().login(u"a@b.co"_s, u"pw"_s));
        else if (operation == "verify"_L1)
            waitForTask(session().verifyEmail(u"123456"_s, u"a@b.co"_s));
        else if (operation == "register"_L1)
            waitForTask(session().registerAccount(u"E"_s, u"C"_s, u"a@b.co"_s, u"N"_s, std::nullopt, u"pw"_s));
        else
            waitForTask(session().updateCompanyProfile(u"E"_s, std::nullopt, u"C"_s));
    } catch (const ApiException &) {
        failed = u"api"_s;
    } catch (const std::runtime_error &e) {
        failed = u"type"_s;
        QVERIFY(qstrlen(e.what()) > 0);
    }

    QCOMPARE(failed, failure);
    QCOMPARE(tokenState(), token);
    QCOMPARE(jsonState(session().user()), user);
    QCOMPARE(jsonState(session().company()), company);
    // The session counts as logged in only with a present, non-empty token.
    QCOMPARE(session().isLoggedIn(), token != "-"_L1 && !token.isEmpty());
    const QString stateAfter = tokenState() + jsonState(session().user()) + jsonState(session().company());
    // changed fires at least once exactly when token, user or company differ from the snapshot, so
    // a call that changes nothing must stay silent.
    QCOMPARE(changed.count() > 0, stateAfter != stateBefore);
}

void AuthSessionTest::configureStartsLoggedOut()
{
    ScriptedServer server;
    AuthSession::configure(u"http://127.0.0.1:%1"_s.arg(server.port()));
    server.setAnswer({200, R"({"access_token":"t-1","user":{},"company":{}})", "application/json", {}});
    waitForTask(session().login(u"a@b.co"_s, u"pw"_s));
    QVERIFY(session().isLoggedIn());

    QSignalSpy changed(&session(), &AuthSession::changed);
    // Configuring trims spaces and the trailing slash and also logs out, with one changed signal.
    AuthSession::configure(u" https://other.example/api/ "_s);
    QCOMPARE(session().client().baseUrl(), u"https://other.example/api"_s);
    QVERIFY(!session().isLoggedIn());
    QVERIFY(!session().user());
    QVERIFY(!session().company());
    QCOMPARE(changed.count(), 1);

    // An answer that arrives after the client was replaced belongs to the old service.
    AuthSession::configure(u"http://127.0.0.1:%1"_s.arg(server.port()));
    server.setAnswer({200, R"({"access_token":"t-2","user":{},"company":{}})", "application/json", {}});
    // The login task is created but not awaited, so its reply is still to come when configure
    // swaps the client below. The answer then arrives for the old client and must be ignored.
    QCoro::Task<void> pending = session().login(u"a@b.co"_s, u"pw"_s);
    AuthSession::configure(u"https://other.example/api"_s);
    waitForTask(std::move(pending));
    QVERIFY(!session().isLoggedIn());
    QVERIFY(!session().user());
}

// Runs the tests under a core application without a GUI, which is enough for networking and signal
// waits.
QTEST_GUILESS_MAIN(AuthSessionTest)
#include "auth_session_test.moc"
