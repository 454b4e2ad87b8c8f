// Snapshot scenes of the account screens: login, sign-up (with and without a logo),
// verification, a validation message and a busy button.
#include "snapshot_scene.h"

#include "core/platform/image_chooser.h"
#include "core/ui/buttons.h"
#include "core/ui/controls.h"
#include "core/ui/navigator.h"
#include "core/ui/text_field.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"
#include "features/auth/verify_email_page.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// A small made-up logo, so that the sign-up form can show a chosen picture.
QByteArray sampleLogo()
{
    // A premultiplied ARGB image filled transparent keeps the corners outside the rounded square
    // clear. The picture is encoded to PNG bytes in memory, the form a chosen file's contents
    // take.
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x31, 0x57, 0xD5));
        p.drawRoundedRect(QRectF(0, 0, 160, 160), 36, 36);
        p.setBrush(QColor(0xF5, 0xB7, 0x4A));
        p.drawEllipse(QPointF(112, 48), 22, 22);
        p.setBrush(Qt::white);
        QPolygonF hill;
        hill << QPointF(18, 132) << QPointF(68, 62) << QPointF(104, 112) << QPointF(120, 92) << QPointF(146, 132);
        p.drawPolygon(hill);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers every pickImage call at once with the same name and bytes, without showing a dialog.
class SceneImageChooser final : public ImageChooser
{
public:
    QCoro::Task<std::optional<ChosenImage>> pickImage() override
    {
        co_return ChosenImage{u"logo-salon-aurora.png"_s, sampleLogo()};
    }
};

template<typename T>
T *find(QWidget *screen, const QString &name)
{
    // Searches every descendant by object name and returns null when none matches. Every caller
    // checks for null, so a renamed widget leaves its scene unchanged instead of crashing.
    return screen->findChild<T *>(name);
}

void type(QWidget *screen, const QString &field, const QString &text)
{
    // Sets the text directly; a field that is not found is skipped silently.
    if (auto *f = find<PemoTextField>(screen, field))
        f->setText(text);
}

// Scrolls every scrolling area around w so that w shows.
void scrollIntoView(QWidget *w)
{
    // Walks up through every ancestor, so nested visible scroll areas each scroll. The margins are
    // 0 across and 24 down.
    for (QWidget *p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(p); scroll != nullptr && scroll->isVisible())
            scroll->ensureWidgetVisible(w, 0, 24);
    }
}

QWidget *showLogin(SnapshotContext &c)
{
    auto *login = new LoginPage;
    // pushAndClear leaves the login page as the only page, so each scene starts from a one-page
    // stack. showRegister and the verify scenes push their page on top of it.
    c.navigator->pushAndClear(login);
    return login;
}

QWidget *showRegister(SnapshotContext &c)
{
    showLogin(c);
    auto *page = new RegisterPage;
    c.navigator->push(page);
    return page;
}

void fillRegister(QWidget *page)
{
    type(page, u"registerFullName"_s, u"Ana Pérez"_s);
    type(page, u"registerEmail"_s, u"ana@salonaurora.mx"_s);
    type(page, u"registerPassword"_s, u"clave-segura"_s);
    type(page, u"registerConfirmation"_s, u"clave-segura"_s);
    type(page, u"registerBusinessName"_s, u"Salón Aurora"_s);
}

const SnapshotRegistrar registrar{{
    {u"auth-login"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         showLogin(c);
         co_await c.settle();
     }},
    {u"auth-login-filled-busy"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         // Only the look of a running login is set: the login button is made busy and the other
         // buttons are disabled. The login button is never clicked, so no request is sent and the
         // state stays put for the picture.
         QWidget *login = showLogin(c);
         type(login, u"loginEmail"_s, c.demoEmail);
         type(login, u"loginPassword"_s, u"contraseña"_s);
         // The busy look of a running login, held still for the picture.
         if (auto *button = find<PemoButton>(login, u"loginButton"_s))
             button->setBusy(true);
         for (const QString &name : {u"forgotPasswordButton"_s, u"createAccountButton"_s}) {
             if (auto *button = find<PemoButton>(login, name))
                 button->setEnabled(false);
         }
         co_await c.settle();
     }},
    {u"auth-login-validation"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         QWidget *login = showLogin(c);
         // The email holds only spaces, then a real click is made, so the page's own submit
         // handling decides what is shown.
         type(login, u"loginEmail"_s, u"   "_s);
         if (auto *button = find<PemoButton>(login, u"loginButton"_s))
             button->click();
         co_await c.settle();
     }},
    {u"auth-register"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         showRegister(c);
         co_await c.settle();
     }},
    {u"auth-register-logo-other"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         QWidget *page = showRegister(c);
         fillRegister(page);
         if (auto *choice = find<PemoDropdown>(page, u"registerBusinessType"_s))
             choice->setCurrentText(u"Otro"_s);
         type(page, u"registerOtherType"_s, u"Banquetes a domicilio"_s);
         // Installed before the pick button is clicked, so the click gets the sample logo instead
         // of a real dialog.
         ImageChooser::setInstance(std::make_unique<SceneImageChooser>());
         if (auto *pick = find<PemoButton>(page, u"logoPickButton"_s))
             pick->click();
         // The longer wait gives the asynchronous pick and the page time to show the logo before
         // scrolling.
         co_await c.settle(400);
         // Scrolled to the end, where the logo box and the submit button are.
         if (auto *submit = find<PemoButton>(page, u"registerButton"_s))
             scrollIntoView(submit);
         co_await c.settle();
     }},
    {u"auth-register-validation"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         QWidget *page = showRegister(c);
         fillRegister(page);
         // The confirmation is one character shorter than the password, so the two differ when
         // submit is clicked.
         type(page, u"registerConfirmation"_s, u"clave-segur"_s);
         if (auto *submit = find<PemoButton>(page, u"registerButton"_s))
             submit->click();
         co_await c.settle();
     }},
    {u"auth-verify"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         showLogin(c);
         auto *page = new VerifyEmailPage(u"ana@salonaurora.mx"_s, u"clave-segura"_s);
         c.navigator->push(page);
         type(page, u"verifyCode"_s, u"4821"_s);
         co_await c.settle();
     }},
    {u"auth-verify-validation-resending"_s,
     [](SnapshotContext &c) -> QCoro::Task<void> {
         showLogin(c);
         auto *page = new VerifyEmailPage(u"ana@salonaurora.mx"_s, u"clave-segura"_s);
         c.navigator->push(page);
         // Three characters here, where the plain verify scene enters four.
         type(page, u"verifyCode"_s, u"482"_s);
         if (auto *verify = find<PemoButton>(page, u"verifyButton"_s))
             verify->click();
         // The resend button's running look, held still for the picture.
         if (auto *resend = find<PemoButton>(page, u"resendButton"_s)) {
             // The resend button's text and state are set directly instead of clicking it, so no
             // resend is requested.
             resend->setText(u"Enviando..."_s);
             resend->setEnabled(false);
         }
         co_await c.settle();
     }},
}};

} // namespace
