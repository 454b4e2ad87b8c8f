/*
 * Builds the e-mail verification screen and runs its three asynchronous actions: checking the
 * typed code, signing in with the kept password after the user followed the link, and resending
 * the code. Each action sets its own busy flag through a setter before awaiting AuthSession and
 * clears it afterwards. Each guards every use of the page after the await with a QPointer, because
 * the widget can be destroyed while the coroutine is suspended. A successful verification or link
 * login replaces the navigation stack with the signed-in screen.
 */
#include "features/auth/verify_email_page.h"

#include "core/api/api_exception.h"
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/icons.h"
#include "core/ui/message_bar.h"
#include "core/ui/navigator.h"
#include "core/ui/text_field.h"
#include "features/auth/auth_layout.h"
#include "features/auth/auth_rules.h"
#include "features/auth/auth_session.h"
#include "features/auth/login_page.h"
#include "features/modules/module_models.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

VerifyEmailPage::VerifyEmailPage(const QString &email, const QString &password, QWidget *parent)
    : AuthScreen(parent), m_email(email), m_password(password)
{
    setObjectName(u"verifyEmailPage"_s);
    const auto &palette = PemoTheme::light();

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);

    auto *symbol = new IconLabel(u"mark_email_read"_s, 44, palette.accent, content);
    symbol->setTile(84, palette.accentSoft, 26);
    m_title = auth_parts::makeTitle(u"Verifica tu correo"_s, content);
    // The address goes on the second line of the subtitle, below the fixed sentence.
    auto *explanation = auth_parts::makeSubtitle(u"Mandamos un código y un enlace a\n"_s + email, content);
    explanation->setObjectName(u"verifyExplanation"_s);
    // Plain text, so the address is shown literally and never read as rich-text markup.
    explanation->setTextFormat(Qt::PlainText);

    m_code = auth_parts::makeInputField(u"000000"_s, u"verifyCode"_s, content);
    // Caps typing at the length that verificationCodeComplete later checks.
    m_code->setMaxLength(auth_rules::verificationCodeLength);
    QLineEdit *codeEdit = m_code->lineEdit();
    // Focusing the page puts the cursor straight into the code box.
    setFocusProxy(codeEdit);
    codeEdit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    codeEdit->setAlignment(Qt::AlignCenter);
    // Balances the spacing after the last digit, so the digits sit in the middle.
    codeEdit->setTextMargins(10, 0, 0, 0);
    QFont codeFont = PemoTheme::font(TextStyle::HeadlineSmall, 26);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    codeEdit->setFont(codeFont);

    m_verify = new PemoButton(PemoButton::Kind::Filled, u"Verificar y entrar"_s, {}, content);
    m_verify->setObjectName(u"verifyButton"_s);
    m_verify->setMinimumHeight(56);
    m_link = new PemoButton(PemoButton::Kind::Outlined, u"Ya verifiqué con el enlace, entrar"_s, u"link"_s, content);
    m_link->setObjectName(u"linkLoginButton"_s);
    m_link->setMinimumHeight(54);
    m_resend = new PemoButton(PemoButton::Kind::Text, u"Reenviar código"_s, {}, content);
    m_resend->setObjectName(u"resendButton"_s);
    m_resend->setColor(palette.accent);

    m_column->addWidget(symbol, 0, Qt::AlignHCenter);
    m_spacing.add(m_column, 20);
    m_column->addWidget(m_title);
    m_spacing.add(m_column, 8);
    m_column->addWidget(explanation);
    m_spacing.add(m_column, 26);
    m_column->addWidget(m_code);
    m_spacing.add(m_column, 16);
    m_column->addWidget(m_verify);
    m_spacing.add(m_column, 12);
    m_column->addWidget(m_link);
    m_spacing.add(m_column, 8);
    m_column->addWidget(m_resend);

    // Enter verifies, also while a verification runs.
    connect(m_code, &PemoTextField::returnPressed, this, [this] { verify(); });
    connect(m_verify, &PemoButton::clicked, this, [this] { verify(); });
    connect(m_link, &PemoButton::clicked, this, [this] { loginAfterLink(); });
    connect(m_resend, &PemoButton::clicked, this, [this] { resend(); });

    // The screen shares the login background.
    setContent(content, QString::fromUtf16(auth_rules::loginBackground));
}

VerifyEmailPage::~VerifyEmailPage() = default;

void VerifyEmailPage::applyCompact(bool compact)
{
    auth_parts::setTitleCompact(m_title, compact);
    m_spacing.apply(compact);
}

void VerifyEmailPage::setVerifying(bool busy)
{
    m_verifying = busy;
    // The verify button only shows its busy state; unlike the other two setters, this one does not
    // call setEnabled itself.
    m_verify->setBusy(busy);
}

void VerifyEmailPage::setLinkLoggingIn(bool busy)
{
    m_linkLoggingIn = busy;
    m_link->setEnabled(!busy);
}

void VerifyEmailPage::setResending(bool busy)
{
    m_resending = busy;
    // The resend button's label doubles as its progress indicator and is restored when the request
    // ends.
    m_resend->setText(busy ? u"Enviando..."_s : u"Reenviar código"_s);
    m_resend->setEnabled(!busy);
}

QCoro::Task<void> VerifyEmailPage::verify()
{
    // Surrounding spaces are trimmed, so " 123456 " counts as complete; an incomplete code shows a
    // hint and sends nothing.
    const QString code = m_code->text().trimmed();
    if (!auth_rules::verificationCodeComplete(code)) {
        showMessage(this, u"Escribe el código de 6 dígitos."_s);
        co_return;
    }

    // self becomes null if the page is deleted while the request is pending, so nothing below
    // touches a destroyed widget.
    QPointer self(this);
    setVerifying(true);
    try {
        co_await AuthSession::instance().verifyEmail(code, m_email);
        if (!self)
            co_return;
        // Navigation happens only when navigatorIfOnTop returns a navigator; otherwise the page
        // just clears its busy state.
        if (Navigator *navigator = auth_parts::navigatorIfOnTop(this))
            navigator->pushAndClear(auth_parts::createSignedInScreen());
    } catch (const ApiException &error) {
        // ApiException carries its own message; any other std::exception falls back to what().
        if (self)
            showMessage(this, error.message);
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
    }
    // Reached after success and after every failure, so the busy flag is cleared unless the page
    // is gone.
    if (self)
        setVerifying(false);
}

QCoro::Task<void> VerifyEmailPage::loginAfterLink()
{
    // With no password kept, nothing can be signed in here, so the user is sent to a fresh login
    // screen instead.
    if (m_password.isEmpty()) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pushAndClear(new LoginPage);
        co_return;
    }

    QPointer self(this);
    setLinkLoggingIn(true);
    try {
        co_await AuthSession::instance().login(m_email, m_password);
        if (!self)
            co_return;
        if (Navigator *navigator = auth_parts::navigatorIfOnTop(this))
            navigator->pushAndClear(auth_parts::createSignedInScreen());
    } catch (const ApiException &error) {
        if (self) {
            // The not-verified error code gets a hint to wait or use the code; every other error
            // shows its own message.
            showMessage(this, error.code == u"pemo_email_not_verified"_s
                                  ? u"Aún no aparece verificado. Espera unos segundos o usa el código."_s
                                  : error.message);
        }
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
    }
    if (self)
        setLinkLoggingIn(false);
}

QCoro::Task<void> VerifyEmailPage::resend()
{
    QPointer self(this);
    setResending(true);
    try {
        const Json answer = co_await AuthSession::instance().resendVerification(m_email);
        if (!self)
            co_return;
        QString text = u"Código enviado."_s;
        // The default text stays unless the answer is an object with a non-null "message"; for
        // example {"message": null} still shows "Código enviado.".
        if (answer.is_object()) {
            const auto message = answer.find("message");
            if (message != answer.end() && !message->is_null())
                text = json_read::text(*message);
        }
        showMessage(this, text);
    } catch (const ApiException &error) {
        if (self)
            showMessage(this, error.message);
    } catch (const std::exception &error) {
        if (self)
            showMessage(this, QString::fromUtf8(error.what()));
    }
    if (self)
        setResending(false);
}
