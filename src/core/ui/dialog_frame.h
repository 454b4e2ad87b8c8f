#pragma once

#include "core/ui/buttons.h"
#include "core/ui/modal_layer.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class PemoIconButton;

// The standard dialog: title with a close button (closes without result), a body that scrolls
// when taller than the room left, and the actions aligned to the right. Margins and title size
// follow the window: title 28 (24 below a window width of 640), inner padding 28 (20).
class DialogFrame : public PemoDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogFrame)

public:
    explicit DialogFrame(const QString &title, int maximumWidth = 560, QWidget *parent = nullptr);
    ~DialogFrame() override;

    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    // Keeps this title font whatever the window width (by default 28, or 24 when narrow).
    void setTitleFont(const QFont &font);
    void setShowCloseButton(bool show);
    PemoIconButton *closeButton() const { return m_close; }

    // The body's layout (vertical, spacing 14).
    QVBoxLayout *bodyLayout() const { return m_body; }
    void addBodyWidget(QWidget *widget);
    // Removes every widget of the body (for dialogs that rebuild their content).
    void clearBody();

    // Adds a button to the action row, left to right. A filled button becomes the default action.
    PemoButton *addAction(PemoButton::Kind kind, const QString &text, const QString &iconName = {});
    void addActionWidget(QWidget *widget);
    QHBoxLayout *actionsLayout() const { return m_actions; }
    // "Cancelar" as a text button that dismisses the dialog.
    PemoButton *addCancelAction(const QString &text = QStringLiteral("Cancelar"));
    // The button that Enter clicks when the focused widget does not use Enter itself (a
    // single-line field, a switch, the dialog itself); null for none. So a field's
    // returnPressed need not be connected to the same action.
    void setDefaultAction(PemoButton *button);
    PemoButton *defaultAction() const { return m_default; }

    int preferredHeight(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void applyWindowWidth(int width);

private:
    QLabel *m_title = nullptr;
    PemoIconButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_bodyWidget = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_actionsWidget = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QVBoxLayout *m_outer = nullptr;
    QPointer<PemoButton> m_default;
    bool m_titleFontPinned = false;
};

// Asks for confirmation with "Cancelar" and actionVerb. Dismissible; dismissal answers false.
QCoro::Task<bool> confirmDialog(QWidget *anchor, QString title, QString message, QString actionVerb);
