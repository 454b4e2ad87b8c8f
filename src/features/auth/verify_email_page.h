#pragma once

#include "features/auth/auth_page_parts.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class PemoButton;
class PemoTextField;
class QLabel;
class QVBoxLayout;

// Confirms the e-mail of a new account: with the six-character code (verifies and signs in at
// once) or, after following the link outside the program, by signing in with the password given
// by the previous screen. The code can be sent again. The three actions run independently.
class VerifyEmailPage final : public AuthScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerifyEmailPage)

public:
    // password stays in memory only, for signing in after the link.
    VerifyEmailPage(const QString &email, const QString &password, QWidget *parent = nullptr);
    ~VerifyEmailPage() override;

    QString email() const { return m_email; }
    bool isVerifying() const { return m_verifying; }
    bool isLinkLoggingIn() const { return m_linkLoggingIn; }
    bool isResending() const { return m_resending; }

private:
    QCoro::Task<void> verify();
    QCoro::Task<void> loginAfterLink();
    QCoro::Task<void> resend();
    void setVerifying(bool busy);
    void setLinkLoggingIn(bool busy);
    void setResending(bool busy);
    void applyCompact(bool compact) override;

    QString m_email;
    QString m_password;
    bool m_verifying = false;
    bool m_linkLoggingIn = false;
    bool m_resending = false;

    QVBoxLayout *m_column = nullptr;
    auth_parts::ColumnSpacing m_spacing;
    QLabel *m_title = nullptr;
    PemoTextField *m_code = nullptr;
    PemoButton *m_verify = nullptr;
    PemoButton *m_link = nullptr;
    PemoButton *m_resend = nullptr;
};
