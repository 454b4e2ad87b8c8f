#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AuthLayout;
class QBoxLayout;
class QLabel;
class QSpacerItem;
class Navigator;
class PemoTextField;

// Pieces shared by the login, sign-up and verification screens.
namespace auth_parts {

// The gaps of a screen's column, tightened on compact windows.
class ColumnSpacing
{
public:
    void add(QBoxLayout *layout, int size);
    void apply(bool compact);

private:
    struct Gap
    {
        QSpacerItem *item;
        QBoxLayout *layout;
        int size;
    };
    QList<Gap> m_gaps;
    bool m_compact = false;
};

// Centred title in large heavy type; compact makes it smaller.
QLabel *makeTitle(const QString &text, QWidget *parent = nullptr);
void setTitleCompact(QLabel *title, bool compact);

// Centred, wrapping line in muted text.
QLabel *makeSubtitle(const QString &text, QWidget *parent = nullptr);

// A single-line field with a hint and no label, in the theme's field style.
PemoTextField *makeInputField(const QString &hint, const QString &objectName, QWidget *parent = nullptr);

// Hidden input with the eye at its end: crossed out while hidden, plain while shown.
void setPasswordHidden(PemoTextField *field, bool hidden);

// The navigator of screen while screen is its top screen; null otherwise. A call that ends after
// its screen was covered (a second login started with Enter, for instance) must not move the
// stack a second time.
Navigator *navigatorIfOnTop(const QWidget *screen);

// The workspace, shown once someone is signed in.
QWidget *createSignedInScreen();

} // namespace auth_parts

// Base of the login, sign-up and verification screens: the screen's column inside an AuthLayout,
// and a compact mode that follows the screen's width.
class AuthScreen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthScreen)

public:
    AuthLayout *authLayout() const { return m_layout; }

protected:
    explicit AuthScreen(QWidget *parent = nullptr);

    // Frames the finished column with the given background picture and applies the compact mode
    // of the current width. Called once, at the end of the subclass's constructor.
    void setContent(QWidget *content, const QString &background);
    // Called whenever the compact mode changes, and once from setContent().
    virtual void applyCompact(bool compact) = 0;

    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCompact(int width);

    AuthLayout *m_layout = nullptr;
    std::optional<bool> m_compact;
};

