#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QVariantAnimation;

// Filled, outlined and text buttons of the theme: radius 15, label weight 800, heights 52 (filled)
// and 50 (outlined). setMinimumHeight() overrides the height (the larger account buttons).
// While busy the button is disabled and shows a small busy circle in place of its label.
// Space and Enter click a focused button.
class PemoButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoButton)

public:
    enum class Kind { Filled, Outlined, Text };

    explicit PemoButton(Kind kind, const QString &text = {}, const QString &iconName = {},
                        QWidget *parent = nullptr);
    ~PemoButton() override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

    // A Material Icons ligature name shown before the label; empty for none.
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }

    // Background of a filled button (default the accent) or text colour of the other kinds
    // (default ink). An invalid colour goes back to the default.
    void setColor(const QColor &color);

    // Busy: disabled, busy circle instead of the label. Leaving busy enables the button again.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Kind m_kind;
    QString m_iconName;
    QColor m_color;
    bool m_busy = false;
    bool m_hovered = false;
    QVariantAnimation *m_spin = nullptr;
};

// A small round button showing only a pictogram (close ×, eye, edit, delete...).
class PemoIconButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoIconButton)

public:
    explicit PemoIconButton(const QString &iconName, const QString &toolTip = {}, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    void setIconColor(const QColor &color);
    void setIconPixelSize(int size);
    // A light tinted disc behind the pictogram even when not hovered.
    void setFilled(bool filled);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    QColor m_color;
    int m_iconSize = 22;
    bool m_filled = false;
    bool m_hovered = false;
};
