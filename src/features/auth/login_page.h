#pragma once

#include "features/auth/auth_page_parts.h"

#include <QCoroTask>
#include <QWidget>

class PemoAuthBrand;
class PemoButton;
class PemoTextField;
class QLabel;
class QVBoxLayout;

// The first screen of every run: e-mail and password, then the workspace. An account whose
// e-mail is not verified yet goes to the verification screen; a new user goes to sign-up.
class LoginPage final : public AuthScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPage)

public:
    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<void> login();
    void setBusy(bool busy);
    void togglePasswordHidden();
    void applyCompact(bool compact) override;

    bool m_busy = false;
    bool m_passwordHidden = true;

    QVBoxLayout *m_column = nullptr;
    auth_parts::ColumnSpacing m_spacing;
    PemoAuthBrand *m_brand = nullptr;
    QLabel *m_title = nullptr;
    PemoTextField *m_email = nullptr;
    PemoTextField *m_password = nullptr;
    PemoButton *m_forgot = nullptr;
    PemoButton *m_login = nullptr;
    PemoButton *m_signUp = nullptr;
};
