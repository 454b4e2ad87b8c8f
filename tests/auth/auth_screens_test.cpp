// The account screens against the in-process stand-in service, offscreen.
#include "core/platform/image_chooser.h"
#include "core/ui/buttons.h"
#include "core/ui/controls.h"
#include "core/ui/message_bar.h"
#include "core/ui/navigator.h"
#include "core/ui/text_field.h"
#include "features/auth/auth_layout.h"
#include "features/auth/auth_rules.h"
#include "features/auth/auth_session.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"
#include "features/auth/verify_email_page.h"
#include "features/dashboard/dashboard_page.h"
#include "support/service_fixture.h"
#include "support/test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Upper bound in milliseconds for every QTRY_*_WITH_TIMEOUT wait on a service round trip; the
// plain QTRY_* checks use QTest's default timeout instead.
constexpr int kWait = 15000;

// Hands out whatever the test queued: an image, a cancel, or an error.
class FakeImageChooser final : public ImageChooser
{
public:
    // The answer handed out by the next pickImage call; reset() makes the pick return no image,
    // which the tests treat as the user cancelling the chooser.
    std::optional<ChosenImage> next;
    // When true, pickImage throws instead of answering, and the thrown text shows up in the
    // register screen's message, as the "chooser error" row of registerLogoChoice expects.
    bool fail = false;

    // Because this is a coroutine, the exception is stored in the task and surfaces where the
    // caller awaits it, not at the call itself.
    QCoro::Task<std::optional<ChosenImage>> pickImage() override
    {
        if (fail)
            throw std::runtime_error("disco no disponible");
        // Returns a copy of next, so the same queued answer is handed out on every pick until a
        // test changes it; cleanup clears it after each test.
        co_return next;
    }
};

// A top-level window with a navigator holding the first screen.
struct Window
{
    // Builds a zero-margin window whose only child is the navigator, puts first on it as the sole
    // screen, then shows it at the given size.
    explicit Window(QWidget *first, QSize size = {1200, 800})
    {
        widget = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(widget.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(widget.get());
        layout->addWidget(navigator);
        navigator->pushAndClear(first);
        widget->resize(size);
        widget->show();
        // Waiting for exposure makes the later size, visibility and focus checks meaningful, since
        // an unexposed widget has not been laid out or shown yet.
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    }

    // The bar text is looked up from the top-level widget, so a message shown by any screen in
    // this window is read here; tests treat an empty string as no message.
    QString message() const { return MessageBar::currentText(widget.get()); }
    QWidget *top() const { return navigator->current(); }
    // Names run from the bottom screen to the top one, e.g. {"loginPage", "verifyEmailPage"} when
    // verification sits above login.
    QStringList stack() const
    {
        QStringList names;
        for (QWidget *screen : navigator->screens())
            names << screen->objectName();
        return names;
    }

    // Owns the whole window; when a Window goes out of scope the navigator and every screen on it
    // are deleted, so each test starts from its own fresh screens.
    std::unique_ptr<QWidget> widget;
    Navigator *navigator = nullptr;
};

// Looks up a descendant by type and object name and aborts the whole run with qFatal rather than
// returning null, so callers use the result without checking it.
template<typename T>
T *child(QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (found == nullptr)
        qFatal("no child %s", qPrintable(name));
    return found;
}

// Sets the text in one step rather than typing keys; tests that need real keystrokes use
// QTest::keyClicks on the field's lineEdit instead.
void type(QWidget *screen, const QString &field, const QString &text)
{
    child<PemoTextField>(screen, field)->setText(text);
}

} // namespace

// Each slot drives real screens inside a Window against the service fixture; every _data slot
// feeds rows to the slot of the same name, and cleanup runs after each test function and row.
class AuthScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void loginSucceedsAndLeavesNoWayBack();
    void loginRefusedKeepsFields();
    void loginUnverifiedOpensVerification();
    void loginChecksInputWithoutCallingService_data();
    void loginChecksInputWithoutCallingService();
    void loginBusyDisablesButtonsButNotEnter();

    void registerChecks_data();
    void registerChecks();
    void registerOtherBusinessTypeField();
    void registerLogoChoice_data();
    void registerLogoChoice();
    void registerThenVerifyWithCode();

    void verifyCodeFieldTakesSixCharacters();
    void verifyShortCodeNeedsNoService_data();
    void verifyShortCodeNeedsNoService();
    void verifyWrongCodeAndResend();
    void linkLoginStillUnverified();
    void linkLoginSucceeds();
    void linkLoginWithoutPasswordGoesToLogin();

    void shellFollowsWidth_data();
    void shellFollowsWidth();
    void desktopCardSize_data();
    void desktopCardSize();
    void picturesAndFallback();

private:
    // Signs up through the session (not verified) and logs out again.
    void registerUnverified(const QString &email, const QString &password);

    // Created in initTestCase and destroyed after the service fixture, since members are destroyed
    // in reverse order of declaration.
    std::unique_ptr<TempPreferences> m_preferences;
    std::unique_ptr<ServiceFixture> m_service;
    // Non-owning: setInstance takes the chooser, and this pointer lets each test queue answers on
    // it.
    FakeImageChooser *m_chooser = nullptr;
};

void AuthScreensTest::initTestCase()
{
    m_preferences = std::make_unique<TempPreferences>();
    m_service = std::make_unique<ServiceFixture>();
    auto chooser = std::make_unique<FakeImageChooser>();
    // The raw pointer must be taken before std::move hands the unique_ptr to setInstance, after
    // which chooser holds nothing.
    m_chooser = chooser.get();
    ImageChooser::setInstance(std::move(chooser));
}

void AuthScreensTest::cleanup()
{
    // Logging out after every test keeps the AuthSession singleton from carrying a session into
    // the next one; waitFor runs an event loop until the coroutine finishes.
    QCoro::waitFor(AuthSession::instance().logout());
    m_chooser->next.reset();
    m_chooser->fail = false;
}

// Registers through AuthSession rather than the screens, then logs out; no code is ever submitted,
// so the account stays unverified for the screens that follow.
void AuthScreensTest::registerUnverified(const QString &email, const QString &password)
{
    QCoro::waitFor(AuthSession::instance().registerAccount(u"Limpieza"_s, u"Brillo"_s, email, u"Eva Ruiz"_s,
                                                           std::nullopt, password));
    QCoro::waitFor(AuthSession::instance().logout());
}

// ---- login -----------------------------------------------------------------------------------

void AuthScreensTest::loginSucceedsAndLeavesNoWayBack()
{
    m_service->createVerifiedAccount(u"login-ok@example.com"_s, u"clave-segura-1"_s);
    Window window(new LoginPage);
    // The spaces around the address check that the login screen trims it before sending, since the
    // account exists only under the trimmed address.
    type(window.top(), u"loginEmail"_s, u"  login-ok@example.com  "_s);
    type(window.top(), u"loginPassword"_s, u"clave-segura-1"_s);
    child<PemoButton>(window.top(), u"loginButton"_s)->click();

    QTRY_VERIFY_WITH_TIMEOUT(AuthSession::instance().isLoggedIn(), kWait);
    // After success the stack collapses to one screen, the dashboard, so canPop is false and there
    // is no way back to the login form.
    QTRY_COMPARE_WITH_TIMEOUT(window.navigator->screens().size(), 1, kWait);
    QVERIFY(qobject_cast<DashboardPage *>(window.top()) != nullptr);
    QVERIFY(!window.navigator->canPop());
}

void AuthScreensTest::loginRefusedKeepsFields()
{
    m_service->createVerifiedAccount(u"login-refused@example.com"_s, u"clave-segura-1"_s);
    Window window(new LoginPage);
    auto *page = qobject_cast<LoginPage *>(window.top());
    // Typing can start at once: the screen opens with the e-mail field focused.
    window.widget->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), child<PemoTextField>(page, u"loginEmail"_s)->lineEdit());
    type(page, u"loginEmail"_s, u"login-refused@example.com"_s);
    type(page, u"loginPassword"_s, u"otra-clave"_s);
    child<PemoButton>(page, u"loginButton"_s)->click();

    // isBusy turning false marks the end of the login round trip; only then are the message, the
    // fields and the button state final.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWait);
    QVERIFY(!window.message().isEmpty());
    // The refusal must come from the service, not from the local empty-field check, which shows
    // this fixed text.
    QVERIFY(window.message() != u"Escribe correo y contraseña."_s);
    QCOMPARE(window.top(), page);
    QCOMPARE(child<PemoTextField>(page, u"loginEmail"_s)->text(), u"login-refused@example.com"_s);
    QCOMPARE(child<PemoTextField>(page, u"loginPassword"_s)->text(), u"otra-clave"_s);
    QVERIFY(child<PemoButton>(page, u"loginButton"_s)->isEnabled());
    QVERIFY(!AuthSession::instance().isLoggedIn());
}

void AuthScreensTest::loginUnverifiedOpensVerification()
{
    registerUnverified(u"login-unverified@example.com"_s, u"clave-segura-1"_s);
    Window window(new LoginPage);
    type(window.top(), u"loginEmail"_s, u"login-unverified@example.com"_s);
    type(window.top(), u"loginPassword"_s, u"clave-segura-1"_s);
    // Counting requests before the click shows below that both the button and Enter reached the
    // service.
    const int before = m_service->service().requestCount("POST", "/auth/login");
    child<PemoButton>(window.top(), u"loginButton"_s)->click();
    // Enter while the first login runs starts a second one; its answer must not open the
    // verification screen a second time.
    QTest::keyClick(child<PemoTextField>(window.top(), u"loginPassword"_s)->lineEdit(), Qt::Key_Return);

    // before + 2 proves Enter was not blocked while the first request was still running.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->service().requestCount("POST", "/auth/login"), before + 2, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(window.stack(), (QStringList{u"loginPage"_s, u"verifyEmailPage"_s}), kWait);
    // The pause lets the second reply arrive, so the next comparison shows it did not push another
    // verification screen.
    QTest::qWait(500); // room for the second answer to arrive
    QCOMPARE(window.stack(), (QStringList{u"loginPage"_s, u"verifyEmailPage"_s}));
    auto *verify = qobject_cast<VerifyEmailPage *>(window.top());
    QCOMPARE(verify->email(), u"login-unverified@example.com"_s);
    // Opening verification for an unverified account leaves the message bar empty.
    QVERIFY(window.message().isEmpty());
}

void AuthScreensTest::loginChecksInputWithoutCallingService_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    // Both rows must be refused locally with one text: an e-mail of spaces, empty once trimmed,
    // and a null password.
    QTest::newRow("e-mail of spaces") << u"   "_s << u"clave"_s;
    QTest::newRow("no password") << u"alguien@example.com"_s << QString();
}

void AuthScreensTest::loginChecksInputWithoutCallingService()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    const int before = m_service->service().requestCount("POST", "/auth/login");
    Window window(new LoginPage);
    type(window.top(), u"loginEmail"_s, email);
    type(window.top(), u"loginPassword"_s, password);
    // Enter in the password field runs the same action.
    QTest::keyClick(child<PemoTextField>(window.top(), u"loginPassword"_s)->lineEdit(), Qt::Key_Return);

    // The check runs synchronously on Enter, so the message is compared without waiting and the
    // request count stays unchanged.
    QCOMPARE(window.message(), u"Escribe correo y contraseña."_s);
    QVERIFY(!qobject_cast<LoginPage *>(window.top())->isBusy());
    QCOMPARE(m_service->service().requestCount("POST", "/auth/login"), before);
}

void AuthScreensTest::loginBusyDisablesButtonsButNotEnter()
{
    Window window(new LoginPage);
    auto *page = qobject_cast<LoginPage *>(window.top());
    type(page, u"loginEmail"_s, u"nadie@example.com"_s);
    // A password of spaces is sent as typed.
    type(page, u"loginPassword"_s, u"   "_s);
    const int before = m_service->service().requestCount("POST", "/auth/login");
    child<PemoButton>(page, u"loginButton"_s)->click();

    // Checked right after the click with no event-loop turn, so busy state is entered at click
    // time, before the request completes.
    QVERIFY(page->isBusy());
    QVERIFY(!child<PemoButton>(page, u"loginButton"_s)->isEnabled());
    QVERIFY(!child<PemoButton>(page, u"forgotPasswordButton"_s)->isEnabled());
    QVERIFY(!child<PemoButton>(page, u"createAccountButton"_s)->isEnabled());
    // The password field stays enabled while busy, so Enter still works; the keyClick below starts
    // a second request.
    QVERIFY(child<PemoTextField>(page, u"loginPassword"_s)->isEnabled());
    QTest::keyClick(child<PemoTextField>(page, u"loginPassword"_s)->lineEdit(), Qt::Key_Return);

    QTRY_COMPARE_WITH_TIMEOUT(m_service->service().requestCount("POST", "/auth/login"), before + 2, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), kWait);
    QVERIFY(child<PemoButton>(page, u"createAccountButton"_s)->isEnabled());

    // Once busy ends, forgot-password only shows a fixed message and sends nothing.
    child<PemoButton>(page, u"forgotPasswordButton"_s)->click();
    QCOMPARE(window.message(), u"Recuperación de contraseña queda para la siguiente versión."_s);
}

// ---- sign-up ---------------------------------------------------------------------------------

void AuthScreensTest::registerChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("business");
    // Each row breaks one rule with all else valid: 5 characters, one under the minimum of 6; a
    // confirmation differing in its last character; a business name blank once trimmed. All three
    // give one shared message.
    QTest::newRow("five characters") << u"12345"_s << u"12345"_s << u"Brillo"_s;
    QTest::newRow("confirmation differs") << u"123456"_s << u"123450"_s << u"Brillo"_s;
    QTest::newRow("business of spaces") << u"123456"_s << u"123456"_s << u"   "_s;
}

void AuthScreensTest::registerChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, business);
    const int before = m_service->service().requestCount("POST", "/auth/register");
    Window window(new LoginPage);
    // Reaching register through the login screen gives a real two-screen stack, so the back button
    // can be checked against it.
    child<PemoButton>(window.top(), u"createAccountButton"_s)->click();
    QCOMPARE(window.stack(), (QStringList{u"loginPage"_s, u"registerPage"_s}));

    QWidget *page = window.top();
    type(page, u"registerFullName"_s, u"Eva Ruiz"_s);
    type(page, u"registerEmail"_s, u"checks@example.com"_s);
    type(page, u"registerPassword"_s, password);
    type(page, u"registerConfirmation"_s, confirmation);
    type(page, u"registerBusinessName"_s, business);
    child<PemoButton>(page, u"registerButton"_s)->click();

    QCOMPARE(window.message(), u"Completa los datos. La contraseña debe tener mínimo 6 caracteres y coincidir."_s);
    QCOMPARE(window.top(), page);
    // The typed password survives the refusal, and no register request is sent.
    QCOMPARE(child<PemoTextField>(page, u"registerPassword"_s)->text(), password);
    QCOMPARE(m_service->service().requestCount("POST", "/auth/register"), before);

    // The back button returns to the login screen.
    child<PemoIconButton>(page, u"backButton"_s)->click();
    QCOMPARE(window.stack(), QStringList{u"loginPage"_s});
}

void AuthScreensTest::registerOtherBusinessTypeField()
{
    Window window(new RegisterPage);
    auto *page = qobject_cast<RegisterPage *>(window.top());
    auto *choice = child<PemoDropdown>(page, u"registerBusinessType"_s);
    auto *other = child<PemoTextField>(page, u"registerOtherType"_s);
    // The dropdown starts on "Servicios profesionales" with the extra field hidden.
    QCOMPARE(choice->currentText(), u"Servicios profesionales"_s);
    QVERIFY(!other->isVisible());

    // Choosing "Otro" reveals the extra field; while that field is empty resolvedBusinessType
    // gives "Otro" itself, and once filled it gives the trimmed text, e.g. "  Panadería  " becomes
    // "Panadería".
    choice->setCurrentText(u"Otro"_s);
    QVERIFY(other->isVisible());
    QCOMPARE(page->resolvedBusinessType(), u"Otro"_s);
    other->setText(u"  Panadería  "_s);
    QCOMPARE(page->resolvedBusinessType(), u"Panadería"_s);

    // Switching away hides the field and uses the dropdown text, but keeps the typed text
    // untrimmed for when "Otro" is chosen again.
    choice->setCurrentText(u"Limpieza"_s);
    QVERIFY(!other->isVisible());
    QCOMPARE(page->resolvedBusinessType(), u"Limpieza"_s);
    choice->setCurrentText(u"Otro"_s);
    QVERIFY(other->isVisible());
    QCOMPARE(other->text(), u"  Panadería  "_s);
}

void AuthScreensTest::registerLogoChoice_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("message");
    // keptName and keptMime are the logo expected after the pick; message is the expected bar
    // text, empty when the pick is accepted.
    QTest::addColumn<QString>("keptName"); // the logo afterwards, over a previous "antes.png"
    QTest::addColumn<QString>("keptMime");
    // Read from auth_rules so the boundary rows follow it: a file of exactly max bytes is accepted
    // and max + 1 is refused.
    const qsizetype max = auth_rules::maxLogoBytes;
    // Accepted rows keep the name as given, upper-case "LOGO.JPEG" giving image/jpeg; an .svg name
    // is stored as image/png and a missing name becomes "logo.png". Refused rows leave antes.png
    // in place.
    QTest::newRow("exactly 3 MiB") << u"/fotos/LOGO.JPEG"_s << max << false << QString() << u"LOGO.JPEG"_s
                                   << u"image/jpeg"_s;
    QTest::newRow("one byte over") << u"grande.png"_s << max + 1 << false << u"El logo debe pesar máximo 3 MB."_s
                                   << u"antes.png"_s << u"image/png"_s;
    QTest::newRow("empty file") << u"vacio.png"_s << qsizetype(0) << false
                                << u"No se pudo leer la imagen seleccionada."_s << u"antes.png"_s << u"image/png"_s;
    QTest::newRow("svg sent as png") << u"logo.svg"_s << qsizetype(10) << false << QString() << u"logo.svg"_s
                                     << u"image/png"_s;
    QTest::newRow("no name") << QString() << qsizetype(10) << false << QString() << u"logo.png"_s << u"image/png"_s;
    QTest::newRow("chooser error") << u"x.png"_s << qsizetype(10) << true
                                   << u"No se pudo seleccionar el logo: disco no disponible"_s << u"antes.png"_s
                                   << u"image/png"_s;
}

void AuthScreensTest::registerLogoChoice()
{
    QFETCH(QString, fileName);
    QFETCH(qsizetype, size);
    QFETCH(bool, fail);
    QFETCH(QString, message);
    QFETCH(QString, keptName);
    QFETCH(QString, keptMime);

    Window window(new RegisterPage);
    auto *page = qobject_cast<RegisterPage *>(window.top());
    auto *pick = child<PemoButton>(page, u"logoPickButton"_s);
    QCOMPARE(pick->text(), u"Subir"_s);
    QVERIFY(!child<PemoIconButton>(page, u"logoRemoveButton"_s)->isVisible());

    // A first valid pick puts antes.png in place so refused rows can show it is kept; once a logo
    // exists the button label turns from "Subir" to "Cambiar".
    m_chooser->next = ChosenImage{u"antes.png"_s, QByteArray(64, 'a')};
    pick->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->hasLogo(), kWait);
    QCOMPARE(pick->text(), u"Cambiar"_s);

    m_chooser->next = ChosenImage{fileName, QByteArray(size, 'b')};
    m_chooser->fail = fail;
    pick->click();
    // Accepted picks are awaited through the file name and refused ones through the message;
    // either way name and type are then compared directly.
    if (message.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(page->logoFileName(), keptName, kWait);
    else
        QTRY_COMPARE_WITH_TIMEOUT(window.message(), message, kWait);
    QCOMPARE(page->logoFileName(), keptName);
    QCOMPARE(page->logoMimeType(), keptMime);

    // Cancelling the chooser changes nothing; removing clears the logo.
    m_chooser->fail = false;
    m_chooser->next.reset();
    pick->click();
    // The chooser answers at once, so a single qWait(0) pass of the event loop lets the cancelled
    // pick finish before the name is checked.
    QTest::qWait(0);
    QCOMPARE(page->logoFileName(), keptName);
    auto *remove = child<PemoIconButton>(page, u"logoRemoveButton"_s);
    QVERIFY(remove->isVisible());
    // Removal is synchronous: hasLogo is false and the label reads "Subir" again without waiting.
    remove->click();
    QVERIFY(!page->hasLogo());
    QCOMPARE(pick->text(), u"Subir"_s);
}

void AuthScreensTest::registerThenVerifyWithCode()
{
    Window window(new LoginPage);
    child<PemoButton>(window.top(), u"createAccountButton"_s)->click();
    auto *page = qobject_cast<RegisterPage *>(window.top());
    QVERIFY(page);
    // Spaces around name, e-mail, business name and other type check trimming end to end: the
    // verify screen and the stored company show the trimmed values.
    type(page, u"registerFullName"_s, u"  Eva Ruiz "_s);
    type(page, u"registerEmail"_s, u" alta@example.com "_s);
    type(page, u"registerPassword"_s, u"clave-segura-1"_s);
    type(page, u"registerConfirmation"_s, u"clave-segura-1"_s);
    type(page, u"registerBusinessName"_s, u" Brillo Total "_s);
    child<PemoDropdown>(page, u"registerBusinessType"_s)->setCurrentText(u"Otro"_s);
    type(page, u"registerOtherType"_s, u"  Panadería "_s);
    // A real 8x8 PNG is encoded in memory so the chosen logo is a valid image and the company ends
    // up with a logo_url.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    {
        // The buffer writes into png and is closed when this scope ends, before png is queued on
        // the chooser.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
    }
    m_chooser->next = ChosenImage{u"marca.png"_s, png};
    child<PemoButton>(page, u"logoPickButton"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->hasLogo(), kWait);

    auto *submit = child<PemoButton>(page, u"registerButton"_s);
    submit->click();
    // Checked right after the click: the submit button is busy and both back button and dropdown
    // are disabled before the request ends.
    QVERIFY(submit->isBusy());
    QVERIFY(!child<PemoIconButton>(page, u"backButton"_s)->isEnabled());
    QVERIFY(!child<PemoDropdown>(page, u"registerBusinessType"_s)->isEnabled());

    // The sign-up form gives way to verification, right above the login screen.
    QTRY_COMPARE_WITH_TIMEOUT(window.stack(), (QStringList{u"loginPage"_s, u"verifyEmailPage"_s}), kWait);
    QVERIFY(!window.message().isEmpty()); // the service's own "message"
    auto *verify = qobject_cast<VerifyEmailPage *>(window.top());
    QCOMPARE(verify->email(), u"alta@example.com"_s);

    // The fixture reports the code it issued for this address; keyClicks types it character by
    // character so the field's own input handling applies.
    const auto code = m_service->service().lastVerificationCode("alta@example.com");
    QVERIFY(code.has_value());
    auto *codeField = child<PemoTextField>(verify, u"verifyCode"_s);
    QTest::keyClicks(codeField->lineEdit(), QString::fromStdString(*code));
    QTest::keyClick(codeField->lineEdit(), Qt::Key_Return);
    // Enter starts verification at once, as isVerifying is already true with no wait.
    QVERIFY(verify->isVerifying());

    // A successful verification logs in and replaces both login and verify screens with the
    // dashboard alone.
    QTRY_COMPARE_WITH_TIMEOUT(window.navigator->screens().size(), 1, kWait);
    QVERIFY(qobject_cast<DashboardPage *>(window.top()) != nullptr);
    QVERIFY(AuthSession::instance().isLoggedIn());
    const auto &company = AuthSession::instance().company();
    QVERIFY(company.has_value());
    // The company stores the resolved type, the trimmed text typed under "Otro", not "Otro"
    // itself.
    QCOMPARE(QString::fromStdString(company->value("business_type", std::string())), u"Panadería"_s);
    QCOMPARE(QString::fromStdString(company->value("name", std::string())), u"Brillo Total"_s);
    QVERIFY(!company->value("logo_url", std::string()).empty());
}

// ---- verification ----------------------------------------------------------------------------

void AuthScreensTest::verifyCodeFieldTakesSixCharacters()
{
    // The second argument is the password the link-login button uses; this test never presses that
    // button.
    Window window(new VerifyEmailPage(u"siete@example.com"_s, u"x"_s));
    auto *field = child<PemoTextField>(window.top(), u"verifyCode"_s);
    // Seven keystrokes leave six characters, so the field caps input at 6; the explanation ends
    // with a newline and the address.
    QTest::keyClicks(field->lineEdit(), u"1234567"_s);
    QCOMPARE(field->text(), u"123456"_s);
    QVERIFY(child<QLabel>(window.top(), u"verifyExplanation"_s)->text().endsWith(u"\nsiete@example.com"_s));
}

void AuthScreensTest::verifyShortCodeNeedsNoService_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("five characters") << u"12345"_s;
    // Rows: one character short, and six spaces, which have the right length yet are still refused
    // locally.
    QTest::newRow("six spaces") << u"      "_s;
}

void AuthScreensTest::verifyShortCodeNeedsNoService()
{
    QFETCH(QString, code);
    const int before = m_service->service().requestCount("POST", "/auth/verify-email");
    Window window(new VerifyEmailPage(u"corto@example.com"_s, u"x"_s));
    type(window.top(), u"verifyCode"_s, code);
    // The refusal is synchronous: the message is compared at once, no verification starts and no
    // request is counted.
    child<PemoButton>(window.top(), u"verifyButton"_s)->click();
    QCOMPARE(window.message(), u"Escribe el código de 6 dígitos."_s);
    QVERIFY(!qobject_cast<VerifyEmailPage *>(window.top())->isVerifying());
    QCOMPARE(m_service->service().requestCount("POST", "/auth/verify-email"), before);
}

void AuthScreensTest::verifyWrongCodeAndResend()
{
    // An unverified account makes the service hold a real code, so a wrong one gets a refusal
    // rather than an unknown-account answer.
    registerUnverified(u"reenvio@example.com"_s, u"clave-segura-1"_s);
    Window window(new VerifyEmailPage(u"reenvio@example.com"_s, u"clave-segura-1"_s));
    auto *page = qobject_cast<VerifyEmailPage *>(window.top());
    const auto first = m_service->service().lastVerificationCode("reenvio@example.com");
    QVERIFY(first.has_value());
    // Picks a six-digit code sure to differ from the real one: 000000, or 111111 when 000000 is
    // the real code.
    const QString wrong = *first == "000000" ? u"111111"_s : u"000000"_s;

    type(page, u"verifyCode"_s, wrong);
    child<PemoButton>(page, u"verifyButton"_s)->click();
    // The verify button is disabled as soon as the request starts.
    QVERIFY(!child<PemoButton>(page, u"verifyButton"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isVerifying(), kWait);
    const QString refusal = window.message();
    QVERIFY(!refusal.isEmpty());
    // The refusal comes from the service, distinct from the local format message.
    QVERIFY(refusal != u"Escribe el código de 6 dígitos."_s);
    QCOMPARE(window.top(), page);
    QVERIFY(!AuthSession::instance().isLoggedIn());

    auto *resend = child<PemoButton>(page, u"resendButton"_s);
    resend->click();
    // While resending, only the resend button is blocked and shows "Enviando..."; verify and link
    // login stay usable.
    QCOMPARE(resend->text(), u"Enviando..."_s);
    QVERIFY(!resend->isEnabled());
    // The other two actions stay available while a resend runs.
    QVERIFY(child<PemoButton>(page, u"verifyButton"_s)->isEnabled());
    QVERIFY(child<PemoButton>(page, u"linkLoginButton"_s)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isResending(), kWait);
    // When resending ends the label is restored, and the message bar shows a new text, different
    // from the earlier refusal.
    QCOMPARE(resend->text(), u"Reenviar código"_s);
    QVERIFY(resend->isEnabled());
    QVERIFY(!window.message().isEmpty());
    QVERIFY(window.message() != refusal);
}

void AuthScreensTest::linkLoginStillUnverified()
{
    registerUnverified(u"enlace@example.com"_s, u"clave-segura-1"_s);
    Window window(new LoginPage);
    // Pushing verification onto login reproduces the stack the real flow builds, so the stack
    // after the attempt can be compared.
    window.navigator->push(new VerifyEmailPage(u"enlace@example.com"_s, u"clave-segura-1"_s));
    auto *page = qobject_cast<VerifyEmailPage *>(window.top());
    auto *link = child<PemoButton>(page, u"linkLoginButton"_s);
    link->click();
    // The link button is disabled while its login runs, then enabled again once the fixed hint
    // appears and the stack is unchanged.
    QVERIFY(!link->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLinkLoggingIn(), kWait);
    QCOMPARE(window.message(), u"Aún no aparece verificado. Espera unos segundos o usa el código."_s);
    QCOMPARE(window.stack(), (QStringList{u"loginPage"_s, u"verifyEmailPage"_s}));
    QVERIFY(link->isEnabled());
}

void AuthScreensTest::linkLoginSucceeds()
{
    m_service->createVerifiedAccount(u"enlace-ok@example.com"_s, u"clave-segura-1"_s);
    Window window(new LoginPage);
    window.navigator->push(new VerifyEmailPage(u"enlace-ok@example.com"_s, u"clave-segura-1"_s));
    child<PemoButton>(window.top(), u"linkLoginButton"_s)->click();
    // A successful link login leaves the dashboard as the only screen.
    QTRY_COMPARE_WITH_TIMEOUT(window.navigator->screens().size(), 1, kWait);
    QVERIFY(qobject_cast<DashboardPage *>(window.top()) != nullptr);
    QVERIFY(AuthSession::instance().isLoggedIn());
}

void AuthScreensTest::linkLoginWithoutPasswordGoesToLogin()
{
    const int before = m_service->service().requestCount("POST", "/auth/login");
    Window window(new LoginPage);
    QWidget *firstLogin = window.top();
    // With an empty password the link button cannot log in, so the navigator synchronously swaps
    // everything for a new LoginPage and no login request is made.
    window.navigator->push(new VerifyEmailPage(u"sin-clave@example.com"_s, QString()));
    child<PemoButton>(window.top(), u"linkLoginButton"_s)->click();
    QCOMPARE(window.stack(), QStringList{u"loginPage"_s});
    QVERIFY(window.top() != firstLogin); // a fresh login screen
    QCOMPARE(m_service->service().requestCount("POST", "/auth/login"), before);
}

// ---- frame -----------------------------------------------------------------------------------

void AuthScreensTest::shellFollowsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("desktop");
    // Rows straddle the breakpoint: 899 is the widest mobile width and 900 the narrowest desktop
    // width.
    QTest::newRow("360") << 360 << false;
    QTest::newRow("899") << 899 << false;
    QTest::newRow("900") << 900 << true;
    QTest::newRow("1500") << 1500 << true;
}

void AuthScreensTest::shellFollowsWidth()
{
    QFETCH(int, width);
    QFETCH(bool, desktop);
    Window window(new LoginPage, QSize(width, 700));
    auto *page = qobject_cast<LoginPage *>(window.top());
    // Waits for the layout to reach the full window width before reading isDesktop; exactly one of
    // the two shells is visible in each mode.
    QTRY_COMPARE(page->authLayout()->width(), width);
    QCOMPARE(page->authLayout()->isDesktop(), desktop);
    QCOMPARE(page->findChild<QWidget *>(u"desktopAuthShell"_s)->isVisible(), desktop);
    QCOMPARE(page->findChild<QWidget *>(u"mobileAuthShell"_s)->isVisible(), !desktop);
    // The form moves with the shell and stays usable.
    auto *email = child<PemoTextField>(page, u"loginEmail"_s);
    QVERIFY(email->isVisible());
    // A width over 200 shows the field is laid out in the visible shell rather than collapsed.
    QVERIFY(email->width() > 200);

    // Crossing the breakpoint the other way moves it back.
    window.widget->resize(desktop ? 899 : 900, 700);
    QTRY_COMPARE(page->authLayout()->isDesktop(), !desktop);
    QVERIFY(email->isVisible());
}

void AuthScreensTest::desktopCardSize_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("card");
    // Exact sizes expected from the layout; no single margin links them, as width loses 64 at 1500
    // but 36 at 1000 and 900.
    QTest::newRow("1500x900") << QSize(1500, 900) << QSize(1436, 833);
    QTest::newRow("1000x700") << QSize(1000, 700) << QSize(964, 620);
    QTest::newRow("900x500") << QSize(900, 500) << QSize(864, 468);
}

void AuthScreensTest::desktopCardSize()
{
    QFETCH(QSize, window);
    QFETCH(QSize, card);
    Window w(new LoginPage, window);
    QWidget *page = w.top();
    // Waits for the page to fill the window first, since the card size follows it.
    QTRY_COMPARE(page->size(), window);
    auto *cardWidget = child<QWidget>(page, u"authDesktopCard"_s);
    QTRY_COMPARE(cardWidget->size(), card);
    // Centred; the column is at most 455 wide inside the form pane.
    QCOMPARE(cardWidget->geometry().center().x(), QRect(QPoint(), window).center().x());
    // The page is found by name from the window root; its content column stays within 455 pixels
    // even in the widest row.
    QVERIFY(child<LoginPage>(w.widget.get(), u"loginPage"_s)->authLayout()->content()->width() <= 455);
}

void AuthScreensTest::picturesAndFallback()
{
    // Both backgrounds named in auth_rules must load.
    QVERIFY(!AuthLayout::loadPicture(QString::fromUtf16(auth_rules::loginBackground)).isNull());
    QVERIFY(!AuthLayout::loadPicture(QString::fromUtf16(auth_rules::registerBackground)).isNull());

    // Without its picture the frame draws the fallback and the form still works.
    for (const QSize size : {QSize(1200, 800), QSize(500, 800)}) {
        auto *content = new PemoTextField(QString(), u"Correo electrónico"_s);
        content->setObjectName(u"field"_s);
        // The path names no existing file, so hasPicture is false.
        auto *layout = new AuthLayout(content, u"assets/pemo/no_existe.png"_s);
        layout->setObjectName(u"layout"_s);
        // The layout goes straight onto the navigator as its only screen, and Window deletes it at
        // the end of each pass.
        Window window(layout, size);
        QVERIFY(!layout->hasPicture());
        QVERIFY(content->isVisible());
        QTest::keyClicks(content->lineEdit(), u"a@b.mx"_s);
        QCOMPARE(content->text(), u"a@b.mx"_s);
        // grab forces a paint, so drawing the fallback with no picture is exercised; a non-null
        // image shows it produced output.
        const QImage shot = window.widget->grab().toImage();
        QVERIFY(!shot.isNull());
    }
}

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots in declaration
// order; the moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(AuthScreensTest)
#include "auth_screens_test.moc"
