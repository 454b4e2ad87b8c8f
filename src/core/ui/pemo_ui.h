#pragma once

#include "core/theme/pemo_theme.h"

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QBoxLayout;
class FlowLayout;

// A centred, width-limited column that scrolls vertically. Its inner padding on all four sides
// is 28 while the window is at least 700 wide and 18 below.
class ResponsiveContent final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveContent)

public:
    explicit ResponsiveContent(int maximumWidth = 1250, QWidget *parent = nullptr);

    void addWidget(QWidget *widget, int stretch = 0);
    void addLayout(QLayout *layout, int stretch = 0);
    void addSpacing(int size);
    // Space between blocks (default 18).
    void setSpacing(int spacing);
    QVBoxLayout *columnLayout() const { return m_column; }

    // Widest the column may become, padding included.
    void setMaximumContentWidth(int width);
    int maximumContentWidth() const { return m_maxWidth; }
    // The padding in use now.
    int padding() const { return m_padding; }
    // The column widget (its width is the content width).
    QWidget *column() const { return m_columnWidget; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    int m_maxWidth;
    int m_padding = 28;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QWidget *m_columnWidget = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_watchedWindow = nullptr;
};

// Title block of a section with its action buttons. Compact below 640 of its own width: smaller
// title and the actions wrapped under it; otherwise one row with the actions at its end.
class PageHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageHeader)

public:
    explicit PageHeader(const QString &title, const QString &subtitle = {},
                        const QList<QWidget *> &actions = {}, QWidget *parent = nullptr);

    bool isCompact() const { return m_compact; }
    QLabel *titleLabel() const { return m_title; }
    // Null when the subtitle is empty.
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *actionsWidget() const { return m_actions; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyCompact(bool compact);
    void arrange(int width);

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_titleBlock = nullptr;
    QWidget *m_actions = nullptr;
    FlowLayout *m_actionsFlow = nullptr;
    bool m_compact = false;
};

// White card: 1px #E4E8EF border, radius 22, faint shadow, inner padding. With a tap action the
// whole card is clickable and shows press feedback clipped to its rounded shape.
class PemoCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoCard)

public:
    PemoCard();
    // child becomes the card's content (may be null); parent is the card's own parent.
    explicit PemoCard(QWidget *child, int padding = 22, QWidget *parent = nullptr);

    // The card's layout (a QVBoxLayout); add content here or use setChild().
    QVBoxLayout *contentLayout() const { return m_layout; }
    void setChild(QWidget *child);
    void setPadding(int padding);
    void setPadding(const QMargins &padding);
    void setRadius(int radius);
    void setBackground(const QColor &color);
    void setBorderColor(const QColor &color);

    // A null action makes the card plain again.
    void setOnTap(std::function<void()> action);
    bool isTappable() const { return static_cast<bool>(m_onTap); }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF cardRect() const;

    QVBoxLayout *m_layout = nullptr;
    QMargins m_padding;
    int m_radius = 22;
    QColor m_background;
    QColor m_border;
    std::function<void()> m_onTap;
    bool m_pressed = false;
    bool m_hovered = false;
};

// The card shown where a list has nothing: a pictogram on a tinted tile, a title, a message and
// an optional action, centred and at most 420 wide.
class EmptyState final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)

public:
    EmptyState(const QString &iconName, const QString &title, const QString &message,
               QWidget *action = nullptr, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
};

// A word-wrapping label in a text style of the theme.
QLabel *makeLabel(const QString &text, TextStyle style, QWidget *parent = nullptr, const QColor &color = {});
