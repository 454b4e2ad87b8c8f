/*
 * Declares the sign-up screen, an AuthScreen whose account registration and logo picking run as
 * QCoro coroutines, with the m_busy flag (changed through setBusy) reporting a registration in
 * progress. A chosen logo is kept as three separate optionals for its bytes, file name and MIME
 * type, and the public accessors read them, giving an empty string when a value is absent.
 */
#pragma once

#include "features/auth/auth_page_parts.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class PemoAuthBrand;
class PemoButton;
class PemoDropdown;
class PemoIconButton;
class PemoTextField;
class QLabel;
class QVBoxLayout;

namespace register_page_detail {
class LogoPicker;
}

// Sign-up: the owner, the business and an optional logo. Pushed over the login screen; on
// success it makes way for the e-mail verification screen.
class RegisterPage final : public AuthScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegisterPage)

public:
    explicit RegisterPage(QWidget *parent = nullptr);
    ~RegisterPage() override;

    bool isBusy() const { return m_busy; }
    // The chosen business type as it will be sent.
    QString resolvedBusinessType() const;
    // Only the bytes decide whether a logo is present; the name and type accessors fall back to
    // empty strings on their own.
    bool hasLogo() const { return m_logoBytes.has_value(); }
    QString logoFileName() const { return m_logoFileName.value_or(QString()); }
    QString logoMimeType() const { return m_logoMimeType.value_or(QString()); }

private:
    QCoro::Task<void> registerAccount();
    QCoro::Task<void> pickLogo();
    void removeLogo();
    void setBusy(bool busy);
    void applyCompact(bool compact) override;
    void updateOtherField();

    bool m_busy = false;
    bool m_passwordHidden = true;
    bool m_confirmationHidden = true;
    // removeLogo and pickLogo act on these three optionals, which the accessors above read.
    std::optional<QByteArray> m_logoBytes;
    std::optional<QString> m_logoFileName;
    std::optional<QString> m_logoMimeType;

    QVBoxLayout *m_column = nullptr;
    auth_parts::ColumnSpacing m_spacing;
    PemoIconButton *m_back = nullptr;
    PemoAuthBrand *m_brand = nullptr;
    QLabel *m_title = nullptr;
    PemoTextField *m_fullName = nullptr;
    PemoTextField *m_email = nullptr;
    PemoTextField *m_password = nullptr;
    PemoTextField *m_confirmation = nullptr;
    PemoTextField *m_businessName = nullptr;
    PemoDropdown *m_businessType = nullptr;
    PemoTextField *m_otherType = nullptr;
    QWidget *m_otherTypeGap = nullptr;
    register_page_detail::LogoPicker *m_logoPicker = nullptr;
    PemoButton *m_submit = nullptr;
};
