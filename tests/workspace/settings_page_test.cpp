/*
 * Drives the settings page through choosing, removing and saving a company logo and texts, against
 * either the shared service fixture or a small local HTTP server. Each test gets fresh temporary
 * preferences and a fake image chooser installed as the global chooser in init. cleanup destroys
 * the page before clearing that chooser and the preferences. A test loads the fake's `next` and
 * clicks the change-logo button to simulate a pick, starts saves by clicking the save button, and
 * waits for them by polling the page's busy flag.
 */
#include "core/platform/image_chooser.h"
#include "core/ui/buttons.h"
#include "core/ui/message_bar.h"
#include "core/ui/network_image.h"
#include "core/ui/text_field.h"
#include "features/auth/auth_session.h"
#include "features/modules/module_models.h"
#include "features/settings/settings_page.h"
#include "support/service_fixture.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Hands out whatever the test put in `next`.
class FakeChooser final : public ImageChooser
{
public:
    // Returns a copy of `next`; an empty optional is what the logo-limit test uses to stand for a
    // cancelled pick.
    QCoro::Task<std::optional<ChosenImage>> pickImage() override { co_return next; }
    std::optional<ChosenImage> next;
};

// Encodes an 8x8 solid-colour image as PNG in memory, giving a small, real image payload for the
// chooser.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(0x31, 0x57, 0xD5));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before QImage::save can fill `bytes`.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A service that accepts logins and answers profile updates without a "company" member.
class BareProfileService
{
public:
    // Registers both handlers, binds to a free loopback port, and only then starts serving on a
    // background thread, so m_port is already known when the constructor returns;
    // listen_after_bind blocks that thread until stop.
    BareProfileService()
    {
        m_server.Post("/wp-json/pemovadi/v1/auth/login", [](const httplib::Request &, httplib::Response &res) {
            // The login answer carries company name "Antes", type "Eventos" and a null logo; these
            // are the values the page's fields start with in the tests that use this server.
            const nlohmann::ordered_json answer{
                {"access_token", "token-1"},
                {"user", {{"full_name", "Ana"}}},
                {"company", {{"name", "Antes"}, {"business_type", "Eventos"}, {"logo_url", nullptr}}}};
            res.set_content(answer.dump(), "application/json");
        });
        // Stores each raw request body under the mutex, because this handler runs on the server
        // thread while the test reads it through lastBody; the reply holds only a message and no
        // "company" member.
        m_server.Put("/wp-json/pemovadi/v1/company/profile", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            m_lastBody = req.body;
            res.set_content(R"({"message":"Perfil actualizado."})", "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // stop makes listen_after_bind return, so join does not block.
    ~BareProfileService()
    {
        m_server.stop();
        m_thread.join();
    }
    QString baseUrl() const { return u"http://127.0.0.1:%1/wp-json/pemovadi/v1"_s.arg(m_port); }

    // Parses the most recent profile-update body, so each call reflects only the latest save.
    nlohmann::ordered_json lastBody() const
    {
        std::lock_guard lock(m_mutex);
        return nlohmann::ordered_json::parse(m_lastBody);
    }

private:
    // mutable so the const lastBody can still lock it.
    mutable std::mutex m_mutex;
    std::string m_lastBody;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace

class SettingsPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void withoutCompanyShowsEmptyFieldsAndHint();
    void logoLimitIs3MiB();
    void savesTrimmedTextsWithoutLogo();
    void savesChosenLogoAndShowsItFromTheService();
    void removedLogoIsNotSent();
    void failedSaveKeepsTextsAndLogo();
    void answerWithoutCompanyKeepsTheCompany();

private:
    SettingsPage *openPage();
    // The label named logoHint shows the format and size hint when no logo is chosen, and the
    // chosen file name otherwise.
    QString hint() const { return m_page->findChild<QLabel *>(u"logoHint"_s)->text(); }
    QAbstractButton *button(const char *name) const
    {
        return m_page->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // The tests check the page right after this click with no waiting, so the pick is expected to
    // take effect within the click.
    void choose(const QString &name, const QByteArray &bytes)
    {
        m_chooser->next = ChosenImage{name, bytes};
        button("changeLogoButton")->click();
    }
    // QTRY_VERIFY keeps the event loop running and polls until the page is no longer busy, failing
    // the test at its timeout.
    void saveAndWait()
    {
        button("saveButton")->click();
        QTRY_VERIFY(!m_page->isBusy());
    }

    std::unique_ptr<TempPreferences> m_prefs;
    // Non-owning pointer; after setInstance the global chooser owns the object.
    FakeChooser *m_chooser = nullptr;
    std::unique_ptr<SettingsPage> m_page;
};

void SettingsPageTest::init()
{
    m_prefs = std::make_unique<TempPreferences>();
    auto chooser = std::make_unique<FakeChooser>();
    m_chooser = chooser.get();
    // Ownership moves into the global chooser, while m_chooser keeps a raw pointer for setting
    // `next`.
    ImageChooser::setInstance(std::move(chooser));
}

void SettingsPageTest::cleanup()
{
    // The page goes first, before the chooser it may use is cleared and the preferences are
    // removed.
    m_page.reset();
    ImageChooser::setInstance(nullptr);
    m_prefs.reset();
}

SettingsPage *SettingsPageTest::openPage()
{
    m_page = std::make_unique<SettingsPage>();
    m_page->resize(1000, 900);
    m_page->show();
    return m_page.get();
}

// No session is configured here, so there is no company: empty fields, the default hint, no remove
// button, and the fallback shown instead of a logo.
void SettingsPageTest::withoutCompanyShowsEmptyFieldsAndHint()
{
    openPage();
    QVERIFY(m_page->companyNameField()->text().isEmpty());
    QVERIFY(m_page->businessTypeField()->text().isEmpty());
    QCOMPARE(hint(), u"PNG/JPG/WebP hasta 3 MB"_s);
    QVERIFY(!button("removeLogoButton")->isVisible());
    QVERIFY(m_page->findChild<QWidget *>(u"logoFallback"_s)->isVisible());
}

void SettingsPageTest::logoLimitIs3MiB()
{
    openPage();
    // 3'145'728 is 3 × 1024 × 1024 bytes, exactly the limit, so this choice is accepted.
    choose(u"grande.jpg"_s, QByteArray(3'145'728, 'x'));
    QVERIFY(m_page->hasChosenLogo());
    QCOMPARE(hint(), u"grande.jpg"_s);
    QVERIFY(button("removeLogoButton")->isVisible());

    // One byte more is refused and the previous choice stays.
    choose(u"enorme.png"_s, QByteArray(3'145'729, 'x'));
    // The refused choice is reported in the message bar and leaves the earlier choice's name in
    // the hint.
    QCOMPARE(MessageBar::currentText(m_page.get()), u"El logo debe pesar máximo 3 MB."_s);
    QCOMPARE(hint(), u"grande.jpg"_s);

    // A chooser that gives no name gets "logo.png"; cancelling changes nothing.
    choose(QString(), pngBytes());
    QCOMPARE(hint(), u"logo.png"_s);
    // With `next` empty the chooser returns no image, which is treated as a cancel.
    m_chooser->next.reset();
    button("changeLogoButton")->click();
    QCOMPARE(hint(), u"logo.png"_s);
}

void SettingsPageTest::savesTrimmedTextsWithoutLogo()
{
    ServiceFixture service;
    // The fixture account's company starts as "Salón Aurora" with type "Eventos".
    service.loginAs(service.createVerifiedAccount());
    openPage();
    QCOMPARE(m_page->companyNameField()->text(), u"Salón Aurora"_s);
    QCOMPARE(m_page->businessTypeField()->text(), u"Eventos"_s);

    m_page->companyNameField()->setText(u"  Salón Aurora Norte "_s);
    m_page->businessTypeField()->setText(u" Bodas\t"_s);
    // The texts carry leading and trailing spaces and a tab; the session's stored company,
    // refreshed from the service answer, must hold them trimmed.
    saveAndWait();
    QCOMPARE(MessageBar::currentText(m_page.get()), u"Configuración guardada."_s);
    const auto &company = *AuthSession::instance().company();
    QCOMPARE(json_read::text(company.at("name")), u"Salón Aurora Norte"_s);
    QCOMPARE(json_read::text(company.at("business_type")), u"Bodas"_s);
    // No logo was chosen, so the stored logo_url stays null.
    QVERIFY(company.at("logo_url").is_null());
    // The save button is enabled again once the page stops being busy.
    QVERIFY(m_page->saveButton()->isEnabled());
}

void SettingsPageTest::savesChosenLogoAndShowsItFromTheService()
{
    ServiceFixture service;
    service.loginAs(service.createVerifiedAccount());
    openPage();
    // Upper-case extension, still accepted as an image.
    choose(u"logo.PNG"_s, pngBytes());
    saveAndWait();
    QCOMPARE(MessageBar::currentText(m_page.get()), u"Configuración guardada."_s);

    // The choice is discarded and the preview now shows the company's stored logo.
    QVERIFY(!m_page->hasChosenLogo());
    QCOMPARE(hint(), u"PNG/JPG/WebP hasta 3 MB"_s);
    // After saving, the session's company has a non-empty logo_url string; the preview must point
    // at that address and finish loading it from the service.
    const nlohmann::ordered_json logoUrl = AuthSession::instance().company()->at("logo_url");
    QVERIFY(logoUrl.is_string() && !logoUrl.get<std::string>().empty());
    auto *preview = m_page->findChild<NetworkImage *>(u"logoPreview"_s);
    QCOMPARE(preview->url(), QUrl(QString::fromStdString(logoUrl.get<std::string>())));
    QTRY_COMPARE(preview->state(), NetworkImage::State::Loaded);
}

void SettingsPageTest::removedLogoIsNotSent()
{
    BareProfileService bare;
    // Points the session at the local server and logs in synchronously, so the page opens with
    // "Antes"/"Eventos".
    AuthSession::configure(bare.baseUrl());
    QCoro::waitFor(AuthSession::instance().login(u"a@b.test"_s, u"x"_s));
    openPage();

    choose(u"logo.png"_s, pngBytes());
    button("removeLogoButton")->click();
    QCOMPARE(hint(), u"PNG/JPG/WebP hasta 3 MB"_s);
    saveAndWait();
    // A logo that was chosen and then removed leaves no logo_base64 key in the request body.
    QVERIFY(!bare.lastBody().contains("logo_base64"));

    // An empty file is accepted but has nothing to send either.
    choose(u"vacío.png"_s, QByteArray());
    QCOMPARE(hint(), u"vacío.png"_s);
    saveAndWait();
    // An empty file yields a body holding only the unchanged name and business type.
    QVERIFY(bare.lastBody() == (nlohmann::ordered_json{{"name", "Antes"}, {"business_type", "Eventos"}}));
    AuthSession::configure(bare.baseUrl());
}

void SettingsPageTest::failedSaveKeepsTextsAndLogo()
{
    ServiceFixture service;
    service.loginAs(service.createVerifiedAccount());
    openPage();
    m_page->companyNameField()->setText(u"Otro nombre"_s);
    choose(u"logo.png"_s, pngBytes());
    // Stopping the service after the page has loaded makes the save fail to connect.
    service.stop();

    saveAndWait();
    QCOMPARE(MessageBar::currentText(m_page.get()), u"No se pudo conectar con el servidor."_s);
    QCOMPARE(m_page->companyNameField()->text(), u"Otro nombre"_s);
    QVERIFY(m_page->hasChosenLogo());
    QCOMPARE(hint(), u"logo.png"_s);
    // The failed save leaves the session's stored company name unchanged.
    QCOMPARE(json_read::text(AuthSession::instance().company()->at("name")), u"Salón Aurora"_s);
}

void SettingsPageTest::answerWithoutCompanyKeepsTheCompany()
{
    BareProfileService bare;
    AuthSession::configure(bare.baseUrl());
    QCoro::waitFor(AuthSession::instance().login(u"a@b.test"_s, u"x"_s));
    openPage();
    m_page->companyNameField()->setText(u"Después"_s);
    saveAndWait();
    QCOMPARE(MessageBar::currentText(m_page.get()), u"Configuración guardada."_s);
    // The answer has no "company" member, so the session keeps "Antes" even though the request
    // sent "Después".
    QCOMPARE(json_read::text(AuthSession::instance().company()->at("name")), u"Antes"_s);
    QVERIFY(bare.lastBody() == (nlohmann::ordered_json{{"name", "Después"}, {"business_type", "Eventos"}}));
    AuthSession::configure(bare.baseUrl());
}

QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
