/*
 * Draws the theme's push buttons and round pictogram buttons by hand on top of QAbstractButton,
 * which still handles clicking, focus and the Space key. Each setter stores a value and calls
 * update(), adding updateGeometry() only where the size hint depends on it. paintEvent rebuilds
 * the whole look each time from those members, the light palette and a hover flag that the enter
 * and leave handlers keep. A busy PemoButton disables itself and runs a looping animation whose
 * current value is the spinner angle passed to BusyIndicator::paintArc.
 */
#include "core/ui/buttons.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/controls.h"
#include "core/ui/icons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
// Side of the square pictogram; sizeHint and paintEvent both use it, so the reserved width matches
// what is drawn.
constexpr int glyphSize = 20;
// Space between pictogram and label; sizeHint and the content width leave it out when the label is
// empty.
constexpr int iconGap = 8;

// Enter and Return click a focused button, like Space; true when the key was used.
bool clickOnEnter(QAbstractButton *button, QKeyEvent *event)
{
    // Other keys return false so the caller hands them to QAbstractButton, which keeps its own
    // Space handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Holding the key sends auto-repeat presses. Only the first one clicks, but all are accepted
    // so none reach the parent widget.
    if (!event->isAutoRepeat())
        button->click();
    event->accept();
    return true;
}

// Padding on each side; the Text kind sits tighter than the framed kinds.
int horizontalPadding(PemoButton::Kind kind)
{
    return kind == PemoButton::Kind::Text ? 14 : 22;
}
} // namespace

// The minimum height comes from a theme constant per kind. sizeHint uses it as the floor for both
// width and height, so a later setMinimumHeight() also changes the hint.
PemoButton::PemoButton(Kind kind, const QString &text, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_iconName(iconName)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(PemoTheme::font(TextStyle::LabelLarge, 15));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    switch (kind) {
    case Kind::Filled: setMinimumHeight(PemoTheme::filledButtonHeight); break;
    case Kind::Outlined: setMinimumHeight(PemoTheme::outlinedButtonHeight); break;
    case Kind::Text: setMinimumHeight(PemoTheme::textButtonHeight); break;
    }
}

PemoButton::~PemoButton() = default;

// The kind changes the padding and therefore the hint. The minimum height chosen in the
// constructor is kept.
void PemoButton::setKind(Kind kind)
{
    m_kind = kind;
    updateGeometry();
    update();
}

void PemoButton::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

// Colour does not affect size, so only a repaint is needed; an invalid colour makes paintEvent use
// the palette default.
void PemoButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void PemoButton::setBusy(bool busy)
{
    // An unchanged state returns early, so repeated calls never restart the spinner from zero.
    if (m_busy == busy)
        return;
    m_busy = busy;
    // Disabling blocks clicks while busy. paintEvent checks m_busy so the button keeps its enabled
    // colours instead of the disabled grey.
    setEnabled(!busy);
    if (busy) {
        // The animation is created on the first busy call and reused afterwards; the button is its
        // parent.
        if (!m_spin) {
            m_spin = new QVariantAnimation(this);
            m_spin->setStartValue(0);
            m_spin->setEndValue(360);
            m_spin->setDuration(900);
            // A loop count of -1 repeats forever, one turn every 900 ms. Each valueChanged
            // repaints, and paintEvent reads currentValue() as the angle.
            m_spin->setLoopCount(-1);
            connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
        m_spin->start();
    } else if (m_spin) {
        m_spin->stop();
    }
    update();
}

// Example: a Filled button with a 60 px label and an icon gives 60 + 2 × 22 = 104, plus 20 + 8, so
// 132 wide.
QSize PemoButton::sizeHint() const
{
    const QFontMetrics fm(font());
    int width = fm.horizontalAdvance(text()) + 2 * horizontalPadding(m_kind);
    if (!m_iconName.isEmpty())
        width += glyphSize + (text().isEmpty() ? 0 : iconGap);
    // The width never drops below the minimum height, so a button showing only a pictogram is at
    // least square.
    return {std::max(width, minimumHeight()), std::max(minimumHeight(), fm.height() + 16)};
}

// Returning the full hint keeps layouts from squeezing the label below its natural width.
QSize PemoButton::minimumSizeHint() const
{
    return sizeHint();
}

void PemoButton::paintEvent(QPaintEvent *)
{
    const PemoPalette &pal = PemoTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on pixel centres, so it stays crisp with
    // antialiasing.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = PemoTheme::buttonRadius;
    const bool enabled = isEnabled();
    const bool pressed = isDown();

    QColor fg;
    switch (m_kind) {
    case Kind::Filled: {
        QColor bg = m_color.isValid() ? m_color : pal.accent;
        // A busy button is disabled, but the !m_busy test keeps its accent background behind the
        // spinner. A pressed button is darkened more than a hovered one.
        if (!enabled && !m_busy)
            bg = pal.line;
        else if (pressed)
            bg = bg.darker(118);
        else if (m_hovered)
            bg = bg.darker(108);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, radius, radius);
        fg = enabled || m_busy ? pal.onAccent : pal.muted;
        break;
    }
    case Kind::Outlined: {
        QColor bg = pal.surface;
        if (pressed)
            bg = pal.line;
        else if (m_hovered && enabled)
            bg = pal.page;
        p.setPen(QPen(pal.line, 1));
        p.setBrush(bg);
        p.drawRoundedRect(r, radius, radius);
        fg = m_color.isValid() ? m_color : pal.ink;
        break;
    }
    case Kind::Text: {
        if (enabled && (pressed || m_hovered)) {
            QColor tint = m_color.isValid() ? m_color : pal.ink;
            // The tint is the text colour at 10 % when pressed and 5 % when hovered.
            tint.setAlphaF(pressed ? 0.10f : 0.05f);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(r, radius, radius);
        }
        fg = m_color.isValid() ? m_color : pal.ink;
        break;
    }
    }
    // A disabled Filled button keeps full opacity because its colour has already switched to
    // muted. The other kinds fade to 45 %.
    if (!enabled && !m_busy)
        fg.setAlphaF(m_kind == Kind::Filled ? 1.0f : 0.45f);

    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        QColor ring = pal.accent;
        ring.setAlphaF(0.45f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // The ring is inset 1 px so the 2 px pen stays inside the widget.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    // A busy button draws only a centred 20 px spinner and returns before the icon and label.
    // Without an animation the angle is 0.
    if (m_busy) {
        const qreal d = 20;
        const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        BusyIndicator::paintArc(p, circle, fg, m_spin ? m_spin->currentValue().toInt() : 0);
        return;
    }

    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    const bool hasIcon = !m_iconName.isEmpty();
    // The content block is centred. Example: a 60 px label with an icon gives 60 + 20 + 8 = 88, so
    // x starts 44 px left of the centre.
    const int contentWidth = textWidth + (hasIcon ? glyphSize + (text().isEmpty() ? 0 : iconGap) : 0);
    qreal x = r.center().x() - contentWidth / 2.0;
    if (hasIcon) {
        paintPemoIcon(p, QRectF(x, r.center().y() - glyphSize / 2.0, glyphSize, glyphSize), m_iconName, fg);
        x += glyphSize + iconGap;
    }
    p.setFont(font());
    p.setPen(fg);
    // The width is capped at the space left to the right edge, so a narrow button elides the label
    // with an ellipsis. The extra pixel keeps a label that exactly fits from being elided.
    const QRectF textRect(x, r.top(), std::min<qreal>(textWidth + 1, r.right() - x), r.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));
}

void PemoButton::keyPressEvent(QKeyEvent *event)
{
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

void PemoButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PemoButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Every colour depends on isEnabled(), so the enabled-state change from setBusy() also triggers a
// repaint.
void PemoButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

// The tooltip doubles as the accessible name, giving a button with only a pictogram a name for
// assistive tools.
PemoIconButton::PemoIconButton(const QString &iconName, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_color(PemoTheme::light().ink)
{
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void PemoIconButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void PemoIconButton::setIconColor(const QColor &color)
{
    m_color = color;
    update();
}

// The side is the icon size plus 18, so the default 22 gives a 40 × 40 button.
void PemoIconButton::setIconPixelSize(int size)
{
    m_iconSize = size;
    updateGeometry();
    update();
}

void PemoIconButton::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

QSize PemoIconButton::sizeHint() const
{
    const int side = m_iconSize + 18;
    return {side, side};
}

void PemoIconButton::paintEvent(QPaintEvent *)
{
    const PemoPalette &pal = PemoTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor bg = Qt::transparent;
    if (m_filled)
        bg = pal.shade;
    // Hover or press replaces the filled shade with the icon colour at 7 % or 14 %.
    if (isEnabled() && (m_hovered || isDown())) {
        bg = m_color;
        bg.setAlphaF(isDown() ? 0.14f : 0.07f);
    }
    // A fully transparent background is skipped, so an idle unfilled button draws no disc.
    if (bg.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawEllipse(r);
    }
    if (hasFocus()) {
        QColor ring = pal.accent;
        ring.setAlphaF(0.5f);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    QColor fg = m_color;
    if (!isEnabled())
        fg.setAlphaF(0.38f);
    // The glyph keeps m_iconSize and is centred, whatever size the layout gives the button.
    const QRectF glyph(r.center().x() - m_iconSize / 2.0, r.center().y() - m_iconSize / 2.0, m_iconSize, m_iconSize);
    paintPemoIcon(p, glyph, m_iconName, fg);
}

void PemoIconButton::keyPressEvent(QKeyEvent *event)
{
    if (!clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

void PemoIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PemoIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
