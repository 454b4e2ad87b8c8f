/*
 * Builds the login screen's column and runs the login coroutine. The constructor stacks the brand,
 * the fields and the buttons with ColumnSpacing gaps, then hands the column to setContent(), which
 * applies the first compact mode. login() checks the input and marks the page busy. It then awaits
 * AuthSession::login() and either replaces this screen with the workspace, pushes verification for
 * the not-verified error code, or shows the error. A QPointer is checked after the await, because
 * the page may have been destroyed in the meantime.
 */
#include "features/auth/login_page.h"

#include "core/api/api_exception.h"
#include "core/theme/pemo_theme.h"
#include "core/ui/buttons.h"
#include "core/ui/flow_layout.h"
#include "core/ui/message_bar.h"
#include "core/ui/navigator.h"
#include "core/ui/text_field.h"
#include "features/auth/auth_layout.h"
#include "features/auth/auth_page_parts.h"
#include "features/auth/auth_rules.h"
#include "features/auth/auth_session.h"
#include "features/auth/register_page.h"
#include "features/auth/verify_email_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// This is compared with ApiException::code to tell an unverified account from other login errors.
const QString kNotVerifiedCode = u"pemo_email_not_verified"_s;
}

LoginPage::LoginPage(QWidget *parent) : AuthScreen(parent)
{
    setObjectName(u"loginPage"_s);

    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);

    m_brand = new PemoAuthBrand(false, content);
    m_title = auth_parts::makeTitle(u"Hola, bienvenido"_s, content);
    auto *subtitle = auth_parts::makeSubtitle(u"Accede a tu calendario operativo"_s, content);

    m_email = auth_parts::makeInputField(u"Correo electrónico"_s, u"loginEmail"_s, content);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password = auth_parts::makeInputField(u"Contraseña"_s, u"loginPassword"_s, content);
    // The field starts hidden, because m_passwordHidden starts true.
    auth_parts::setPasswordHidden(m_password, m_passwordHidden);

    m_forgot = new PemoButton(PemoButton::Kind::Text, u"¿Olvidaste tu contraseña?"_s, {}, content);
    m_forgot->setObjectName(u"forgotPasswordButton"_s);
    m_login = new PemoButton(PemoButton::Kind::Filled, u"Entrar"_s, {}, content);
    m_login->setObjectName(u"loginButton"_s);
    m_login->setMinimumHeight(56);

    auto *signUpLine = new QWidget(content);
    auto *flow = new FlowLayout(signUpLine, 0, 0);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setAlignment(Qt::AlignHCenter);
    auto *noAccount = new QLabel(u"¿No tienes cuenta? "_s, signUpLine);
    PemoTheme::apply(noAccount, TextStyle::BodyMedium, PemoTheme::light().muted);
    noAccount->setMinimumHeight(PemoTheme::textButtonHeight);
    m_signUp = new PemoButton(PemoButton::Kind::Text, u"Crear cuenta"_s, {}, signUpLine);
    m_signUp->setObjectName(u"createAccountButton"_s);
    m_signUp->setColor(PemoTheme::light().accent);
    flow->addWidget(noAccount);
    flow->addWidget(m_signUp);

    m_column->addWidget(m_brand, 0, Qt::AlignHCenter);
    // Each gap is registered with m_spacing, so applyCompact() can tighten all of them together.
    // Widgets added between calls keep their order in the column.
    m_spacing.add(m_column, 22);
    m_column->addWidget(m_title);
    m_spacing.add(m_column, 6);
    m_column->addWidget(subtitle);
    m_spacing.add(m_column, 28);
    m_column->addWidget(m_email);
    m_spacing.add(m_column, 14);
    m_column->addWidget(m_password);
    m_spacing.add(m_column, 4);
    m_column->addWidget(m_forgot, 0, Qt::AlignRight);
    m_spacing.add(m_column, 10);
    m_column->addWidget(m_login);
    m_spacing.add(m_column, 14);
    m_column->addWidget(signUpLine);

    setTabOrder(m_email->lineEdit(), m_password->lineEdit());
    // The screen hands its focus to the e-mail field, so typing can start at once.
    setFocusProxy(m_email->lineEdit());

    connect(m_email, &PemoTextField::returnPressed, this, [this] { m_password->lineEdit()->setFocus(); });
    // Enter works while busy too: it starts another login, as the button would if it could.
    connect(m_password, &PemoTextField::returnPressed, this, [this] { login(); });
    connect(m_password, &PemoTextField::endButtonClicked, this, &LoginPage::togglePasswordHidden);
    connect(m_login, &PemoButton::clicked, this, [this] { login(); });
    connect(m_forgot, &PemoButton::clicked, this,
            [this] { showMessage(this, u"Recuperación de contraseña queda para la siguiente versión."_s); });
    connect(m_signUp, &PemoButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new RegisterPage);
    });

    // This must stay last: setContent() calls applyCompact(), which uses m_brand, m_title and
    // m_spacing.
    setContent(content, QString::fromUtf16(auth_rules::loginBackground));
}

LoginPage::~LoginPage() = default;

void LoginPage::applyCompact(bool compact)
{
    m_brand->setCompact(compact);
    auth_parts::setTitleCompact(m_title, compact);
    m_spacing.apply(compact);
}

void LoginPage::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    auth_parts::setPasswordHidden(m_password, m_passwordHidden);
}

void LoginPage::setBusy(bool busy)
{
    // Only the buttons change here. The fields stay editable while a login runs.
    m_busy = busy;
    m_login->setBusy(busy);
    m_forgot->setEnabled(!busy);
    m_signUp->setEnabled(!busy);
}

QCoro::Task<void> LoginPage::login()
{
    // The e-mail is trimmed both for the check and for the request. The password is sent exactly
    // as typed.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    if (!auth_rules::loginInputComplete(email, password)) {
        showMessage(this, u"Escribe correo y contraseña."_s);
        co_return;
    }

    // self becomes null if the page is destroyed during the await. Each resume checks it before
    // touching any member.
    QPointer self(this);
    setBusy(true);
    try {
        co_await AuthSession::instance().login(email, password);
        if (!self)
            co_return;
        // If another screen now covers this one, for example after a second Enter, nothing moves,
        // so the stack changes once.
        if (Navigator *navigator = auth_parts::navigatorIfOnTop(this))
            navigator->replace(auth_parts::createSignedInScreen());
    } catch (const ApiException &error) {
        if (!self)
            co_return;
        if (error.code == kNotVerifiedCode) {
            if (Navigator *navigator = auth_parts::navigatorIfOnTop(this))
                navigator->push(new VerifyEmailPage(email, password));
        } else {
            showMessage(this, error.message);
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        showMessage(this, QString::fromUtf8(error.what()));
    }
    // The busy state is cleared on every path that keeps the page alive, including after errors.
    if (self)
        setBusy(false);
}
