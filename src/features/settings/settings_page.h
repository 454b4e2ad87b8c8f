/*
 * Declares the company settings widget, which edits the business name and business type and picks,
 * previews and removes a logo. pickLogo and save run as QCoro tasks. A chosen logo stays in m_logo
 * until removeChosenLogo discards it. isBusy reports the flag that setBusy keeps. The logo block
 * widgets are held as members so that layoutLogoBlock can arrange them again for a given width.
 */
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class NetworkImage;
class PemoButton;
class PemoTextField;
class QBoxLayout;
class QLabel;

// The company settings section: the business name, its type and its logo, saved to the service
// through the session.
class SettingsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)

public:
    explicit SettingsPage(QWidget *parent = nullptr);
    ~SettingsPage() override;

    PemoTextField *companyNameField() const { return m_companyName; }
    PemoTextField *businessTypeField() const { return m_businessType; }
    PemoButton *saveButton() const { return m_save; }
    // True exactly when m_logo holds a chosen logo; the optional is empty otherwise.
    bool hasChosenLogo() const { return m_logo.has_value(); }
    bool isBusy() const { return m_busy; }

    QCoro::Task<void> pickLogo();
    QCoro::Task<void> save();
    // Discards the chosen logo.
    void removeChosenLogo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The raw bytes of a chosen logo, kept together with the file name and MIME type that go with
    // them.
    struct ChosenLogo
    {
        QByteArray bytes;
        QString fileName;
        QString mimeType;
    };

    QWidget *buildLogoBlock();
    void refreshLogo();
    void layoutLogoBlock(int width);
    void setBusy(bool busy);

    PemoTextField *m_companyName = nullptr;
    PemoTextField *m_businessType = nullptr;
    PemoButton *m_save = nullptr;
    std::optional<ChosenLogo> m_logo;
    // Each change to the chosen logo moves this counter on, so two values taken at different times
    // differ if the logo changed between them.
    quint64 m_logoGeneration = 0; // counts changes of the chosen logo
    bool m_busy = false;

    QWidget *m_logoBlock = nullptr;
    QBoxLayout *m_logoLayout = nullptr;
    NetworkImage *m_preview = nullptr;
    QString m_previewUrl;
    QWidget *m_logoTexts = nullptr;
    QLabel *m_logoTitle = nullptr;
    QLabel *m_logoHint = nullptr;
    QWidget *m_logoButtons = nullptr;
    PemoButton *m_removeLogo = nullptr;
    bool m_narrowLogo = false;
};
