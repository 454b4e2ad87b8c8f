/*
 * Holds the process-wide login state and turns each account action into a JSON request on the API
 * client. The login, verify, register and profile coroutines record m_generation before awaiting.
 * They store the answer only if configure() has not replaced the client in the meantime. The
 * token, the user and the company change inside ChangeNotice scopes, and each scope emits
 * changed() when the three differ at its end. The base URL is fixed on the first call to
 * instance(), from the arguments, then the environment, then the build default.
 */
#include "features/auth/auth_session.h"

#include <QCoreApplication>
#include <QStringList>

#include <stdexcept>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Json = AuthSession::Json;

// Text form of a JSON value: a string as it is, anything else (a number, say) as its JSON text.
QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Example: the number 42 becomes "42"; an object becomes its compact JSON text.
    return QString::fromStdString(value.dump());
}

// The member as an object, or nothing when it is missing or null. Anything else is a fault of
// the answer and fails the call.
std::optional<Json> objectMember(const Json &answer, const char *key)
{
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null())
        return std::nullopt;
    if (!it->is_object())
        throw std::runtime_error(std::string("La respuesta del servidor no es válida: \"") + key
                                 + "\" no es un objeto.");
    return *it;
}

bool hasNonNull(const Json &answer, const char *key)
{
    const auto it = answer.find(key);
    return it != answer.end() && !it->is_null();
}

void addLogo(Json &body, const std::optional<LogoUpload> &logo)
{
    // A missing logo, or one with empty Base64, adds none of the three logo keys to the body.
    // Empty names and types fall back to the same defaults as logoFileName() and mimeFromName().
    if (!logo || logo->base64.isEmpty())
        return;
    body["logo_base64"] = logo->base64.toStdString();
    body["logo_filename"] = (logo->fileName.isEmpty() ? u"logo.png"_s : logo->fileName).toStdString();
    body["logo_mime_type"] = (logo->mimeType.isEmpty() ? u"image/png"_s : logo->mimeType).toStdString();
}

} // namespace

// Emits changed() when the token, the user or the company differ from what they were when the
// object was made, including when the change is left half-done by an exception.
class AuthSession::ChangeNotice
{
public:
    explicit ChangeNotice(AuthSession &session) : m_session(session), m_before(snapshot(session)) {}
    ChangeNotice(const ChangeNotice &) = delete;
    ChangeNotice &operator=(const ChangeNotice &) = delete;
    ~ChangeNotice()
    {
        // The three parts are compared by value, so writing back identical values emits nothing.
        if (snapshot(m_session) != m_before)
            Q_EMIT m_session.changed();
    }

private:
    using State = std::tuple<std::optional<QString>, std::optional<Json>, std::optional<Json>>;
    static State snapshot(const AuthSession &s) { return {s.m_client->accessToken(), s.m_user, s.m_company}; }

    AuthSession &m_session;
    State m_before;
};

AuthSession::AuthSession(const QString &baseUrl) : m_client(std::make_unique<ApiClient>(baseUrl)) {}

AuthSession &AuthSession::instance()
{
    // The static local is built on the first call only. Arguments or environment changed after
    // that point have no effect until configure() runs.
    static AuthSession session(configuredBaseUrl(QCoreApplication::arguments()));
    return session;
}

QString AuthSession::configuredBaseUrl(const QStringList &arguments)
{
    const QString option = u"--api-url"_s;
    std::optional<QString> fromArguments;
    // Index 0 is skipped as the program's path. A later option overrides an earlier one, so
    // "--api-url a --api-url=b" gives b. A trailing "--api-url" with no value is ignored.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == option && i + 1 < arguments.size())
            fromArguments = arguments.at(++i);
        else if (argument.startsWith(option + u'='))
            fromArguments = argument.mid(option.size() + 1);
    }
    // A blank value from the arguments falls through to the environment instead of producing an
    // empty URL.
    if (fromArguments && !fromArguments->trimmed().isEmpty())
        return ApiClient::normalize(*fromArguments);

    const QString fromEnvironment = qEnvironmentVariable("PEMO_API_URL");
    if (!fromEnvironment.trimmed().isEmpty())
        return ApiClient::normalize(fromEnvironment);

    return ApiClient::normalize(QStringLiteral(PEMO_DEFAULT_API_URL));
}

void AuthSession::configure(const QString &baseUrl)
{
    AuthSession &session = instance();
    // changed() fires here only if there was something to lose, such as a token, a user or a
    // company.
    ChangeNotice notice(session);
    // Calls still in flight on the old client hold their own copy of what they need.
    session.m_client = std::make_unique<ApiClient>(baseUrl);
    // Bumping the counter makes every pending login, verification, sign-up and profile call drop
    // its answer when it resumes.
    ++session.m_generation;
    session.m_user.reset();
    session.m_company.reset();
}

bool AuthSession::isLoggedIn() const
{
    // A token that is present but empty counts as logged out.
    const std::optional<QString> token = m_client->accessToken();
    return token && !token->isEmpty();
}

QString AuthSession::deviceName()
{
    return u"Pemo Vadimor Desktop"_s;
}

void AuthSession::setSession(const Json &answer)
{
    ChangeNotice notice(*this);
    // An answer without a usable access_token clears the token, so setSession() can log the
    // session out.
    if (hasNonNull(answer, "access_token"))
        m_client->setAccessToken(textOf(answer.at("access_token")));
    else
        m_client->setAccessToken(std::nullopt);
    // objectMember() may throw here after the token has already been replaced. The notice still
    // reports that half-done change.
    m_user = objectMember(answer, "user");
    m_company = objectMember(answer, "company");
}

QCoro::Task<void> AuthSession::login(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["device_name"] = deviceName().toStdString();
    // The counter is captured before the await, because configure() can run while the request is
    // pending. Errors from post() reach the caller untouched.
    const quint64 generation = m_generation;
    const Json answer = co_await m_client->post(u"/auth/login"_s, std::move(body));
    if (generation == m_generation)
        setSession(answer);
}

QCoro::Task<void> AuthSession::verifyEmail(QString code, QString email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["code"] = code.toStdString();
    body["device_name"] = deviceName().toStdString();
    const quint64 generation = m_generation;
    const Json answer = co_await m_client->post(u"/auth/verify-email"_s, std::move(body));
    if (generation == m_generation)
        setSession(answer);
}

QCoro::Task<AuthSession::Json> AuthSession::resendVerification(QString email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    // The resend answer changes no session state, so it is returned without a generation check.
    co_return co_await m_client->post(u"/auth/resend-verification"_s, std::move(body));
}

QCoro::Task<AuthSession::Json> AuthSession::registerAccount(QString businessType, QString companyName, QString email,
                                                            QString fullName, std::optional<LogoUpload> logo,
                                                            QString password)
{
    Json body = Json::object();
    body["full_name"] = fullName.toStdString();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["company_name"] = companyName.toStdString();
    body["business_type"] = businessType.toStdString();
    body["device_name"] = deviceName().toStdString();
    addLogo(body, logo);

    const quint64 generation = m_generation;
    Json answer = co_await m_client->post(u"/auth/register"_s, std::move(body));
    if (generation != m_generation)
        co_return answer;
    {
        // The user and the company are stored even without a token, so the verification step can
        // read them. The inner block closes its notice before setSession(), so one sign-up can
        // emit changed() twice.
        ChangeNotice notice(*this);
        m_user = objectMember(answer, "user");
        m_company = objectMember(answer, "company");
    }
    // Without a token the session stays as it was; the account still has to be verified.
    if (hasNonNull(answer, "access_token"))
        setSession(answer);
    co_return answer;
}

QCoro::Task<void> AuthSession::logout()
{
    // The service is asked only while a token exists. Every error is swallowed, and the local
    // state is cleared below either way.
    if (isLoggedIn()) {
        try {
            co_await m_client->post(u"/auth/logout"_s, Json::object());
        } catch (...) {
            // Logging out never fails: whatever the service says, the session ends here.
        }
    }
    // The notice is made after the await, so it compares against the state at the moment of
    // clearing, not at the moment of the call.
    ChangeNotice notice(*this);
    m_client->setAccessToken(std::nullopt);
    m_user.reset();
    m_company.reset();
}

QCoro::Task<AuthSession::Json> AuthSession::updateCompanyProfile(QString businessType, std::optional<LogoUpload> logo,
                                                                 QString companyName)
{
    Json body = Json::object();
    body["name"] = companyName.toStdString();
    body["business_type"] = businessType.toStdString();
    addLogo(body, logo);

    const quint64 generation = m_generation;
    Json answer = co_await m_client->put(u"/company/profile"_s, std::move(body));
    if (generation != m_generation)
        co_return answer;
    // A missing or null company leaves the current one in place. A company that is not an object
    // throws before anything changes.
    if (std::optional<Json> company = objectMember(answer, "company")) {
        ChangeNotice notice(*this);
        m_company = std::move(company);
    }
    co_return answer;
}
