#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// On/off switch: track #3157D5 / #E4E8EF, thumb white / #69758B. Checkable; use toggled(bool).
class PemoSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoSwitch)

public:
    explicit PemoSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    bool hitButton(const QPoint &pos) const override;

private:
    void animateTo(bool checked);
    double m_position = 0.0; // 0 off, 1 on
    QVariantAnimation *m_animation = nullptr;
};

// Selectable chip: rounded, outlined; marked (tinted, accent border and check) when checked.
class PemoChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoChip)

public:
    explicit PemoChip(const QString &text, const QString &iconName = {}, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    // Colour of the mark when checked; default the accent.
    void setColor(const QColor &color);
    // Shows a check mark in front of the text while checked (default true).
    void setShowCheckMark(bool show);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_iconName;
    QColor m_color;
    bool m_showCheck = true;
    bool m_hovered = false;
};

// A short text in a coloured rounded label. With a colour: text (and the optional dot) in that
// colour, filled with it at 10 % and outlined with it at 22 %. Without: a neutral grey pill.
class PemoPill final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoPill)

public:
    explicit PemoPill(const QString &text, const QColor &color = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // A 7 × 7 dot before the text.
    void setDot(bool dot);
    void setIconName(const QString &name);
    // Smaller text and padding.
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    QString m_iconName;
    bool m_dot = false;
    bool m_compact = false;
};

// Spinning circle; turns only while visible.
class BusyIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyIndicator)

public:
    explicit BusyIndicator(int diameter = 36, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    void setDiameter(int diameter);
    QSize sizeHint() const override;

    // Paints one frame of the circle at angle (degrees) into rect; buttons use it too.
    static void paintArc(QPainter &painter, const QRectF &rect, const QColor &color, int angle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    int m_angle = 0;
    QVariantAnimation *m_animation = nullptr;
};

// A centred BusyIndicator filling its space: what a section shows while it loads.
QWidget *makeCentredBusy(QWidget *parent = nullptr);

// Drop-down list drawn like the text fields: white, radius 16, border #E4E8EF, accent when
// focused, optional label above the border. Items are QComboBox items (text, data).
class PemoDropdown final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoDropdown)

public:
    explicit PemoDropdown(const QString &label = {}, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setError(bool error);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_error = false;
};

// A 1-pixel line in the line colour.
QWidget *makeDivider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
