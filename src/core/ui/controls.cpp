/*
 * Paints the theme's small controls by hand: a sliding switch, a checkable chip, a coloured pill
 * label, a spinner, a combo box drawn as an outlined field, and two factory helpers. Each widget
 * keeps its look in a few members; setters change them, call update(), and call updateGeometry()
 * where the size hint depends on them. paintEvent redraws everything from those members and the
 * light palette. The switch and the spinner each own a QVariantAnimation whose valueChanged writes
 * a position or angle and triggers a repaint. BusyIndicator::paintArc is static so buttons can
 * draw the same spinner frame with their own painter.
 */
#include "core/ui/controls.h"

#include "core/theme/pemo_theme.h"
#include "core/ui/icons.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The colour is taken by value, so the caller's copy keeps its own alpha.
QColor withAlpha(QColor c, float alpha)
{
    c.setAlphaF(alpha);
    return c;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// PemoSwitch

PemoSwitch::PemoSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each animated value is written to m_position (0 off, 1 on). paintEvent uses it to blend the
    // colours, move the thumb and grow it.
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(140);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toDouble();
        update();
    });
}

QSize PemoSwitch::sizeHint() const
{
    return {52, 32};
}

bool PemoSwitch::hitButton(const QPoint &pos) const
{
    // The whole widget counts as the hit area, so clicks in the margin around a switch larger than
    // its hint still toggle it.
    return rect().contains(pos);
}

void PemoSwitch::checkStateSet()
{
    // setChecked() from code: jump without animation.
    m_animation->stop();
    // The animation is stopped just before this, so a pending frame cannot overwrite the snapped
    // position.
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

// Runs on a user toggle. The base class flips the checked state, then animateTo moves m_position
// toward the new state over 140 ms.
void PemoSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    animateTo(isChecked());
}

void PemoSwitch::animateTo(bool checked)
{
    // Stopping first lets the new start and end values replace any run already in progress.
    m_animation->stop();
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(checked ? 1.0 : 0.0);
    m_animation->start();
}

void PemoSwitch::paintEvent(QPaintEvent *)
{
    const PemoPalette &pal = PemoTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled switch is drawn whole at 45 % opacity rather than with separate colours.
    p.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QSizeF track(52, 32);
    // The track is always 52 × 32 and centred, so extra widget space becomes an even margin.
    const QRectF t(QPointF((width() - track.width()) / 2.0, (height() - track.height()) / 2.0), track);

    // This is a linear per-channel blend: k = 0 gives a, k = 1 gives b, and k = 0.5 lies halfway.
    // The result is always opaque.
    auto mix = [](const QColor &a, const QColor &b, double k) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * k, a.greenF() + (b.greenF() - a.greenF()) * k,
                                a.blueF() + (b.blueF() - a.blueF()) * k);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(mix(pal.line, pal.accent, m_position));
    p.drawRoundedRect(t, t.height() / 2, t.height() / 2);

    const double thumbOff = 16, thumbOn = 24;
    // The thumb diameter grows from 16 to 24; at position 0.5 it is 20.
    const double d = thumbOff + (thumbOn - thumbOff) * m_position;
    // The centre travels between points inset by half the track height. On a track starting at x =
    // 0 it moves from 16 to 36.
    const double left = t.left() + t.height() / 2;
    const double right = t.right() - t.height() / 2;
    const QPointF centre(left + (right - left) * m_position, t.center().y());
    p.setBrush(mix(pal.muted, pal.surface, m_position));
    p.drawEllipse(centre, d / 2, d / 2);

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(pal.accent, 0.45f), 2));
        // The ring sits 2 px outside the track, with its radius grown to match.
        p.drawRoundedRect(t.adjusted(-2, -2, 2, 2), t.height() / 2 + 2, t.height() / 2 + 2);
    }
}

// ---------------------------------------------------------------------------------------------
// PemoChip

PemoChip::PemoChip(const QString &text, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_color(PemoTheme::light().accent)
{
    setText(text);
    // Checkable, so a click toggles it, and paintEvent reads isChecked() for the marked look.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(PemoTheme::font(TextStyle::TitleSmall, 13));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void PemoChip::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void PemoChip::setColor(const QColor &color)
{
    // An invalid colour resets to the accent here, unlike PemoPill, where an invalid colour means
    // the neutral look.
    m_color = color.isValid() ? color : PemoTheme::light().accent;
    update();
}

void PemoChip::setShowCheckMark(bool show)
{
    m_showCheck = show;
    updateGeometry();
    update();
}

QSize PemoChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // Example: a 50 px label gives 14 + 50 + 14 = 78; with an icon or the check mark, 78 + 24 =
    // 102. The height is always 36.
    int w = 14 + fm.horizontalAdvance(text()) + 14;
    // The leading pictogram (or the check mark taking its place) is always reserved so that
    // marking a chip does not move its neighbours.
    if (!m_iconName.isEmpty() || m_showCheck)
        w += 18 + 6;
    return {w, 36};
}

QSize PemoChip::minimumSizeHint() const
{
    return sizeHint();
}

void PemoChip::paintEvent(QPaintEvent *)
{
    const PemoPalette &pal = PemoTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = 12;
    const bool on = isChecked();
    // A checked chip is filled with its colour at 12 % and outlined at 55 %. An unchecked chip
    // turns to the page colour on hover or press.
    QColor bg = on ? withAlpha(m_color, 0.12f) : pal.surface;
    if (!on && (m_hovered || isDown()))
        bg = pal.page;
    p.setPen(QPen(on ? withAlpha(m_color, 0.55f) : pal.line, 1));
    p.setBrush(bg);
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(pal.accent, 0.5f), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
    }

    const QColor fg = on ? m_color.darker(115) : pal.body;
    qreal x = r.left() + 14;
    // While checked with the mark on, the check replaces the icon. An unchecked chip with no icon
    // paints no glyph but still skips the reserved 24 px, matching sizeHint.
    const QString glyph = on && m_showCheck ? QStringLiteral("check") : m_iconName;
    if (!m_iconName.isEmpty() || m_showCheck) {
        if (!glyph.isEmpty())
            paintPemoIcon(p, QRectF(x, r.center().y() - 9, 18, 18), glyph, on ? m_color : pal.muted);
        x += 18 + 6;
    }
    p.setFont(font());
    p.setPen(fg);
    // The text is not elided; it is clipped at 10 px before the right edge.
    p.drawText(QRectF(x, r.top(), r.right() - x - 10, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void PemoChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PemoChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// PemoPill

PemoPill::PemoPill(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(PemoTheme::font(TextStyle::TitleSmall, 12));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PemoPill::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void PemoPill::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void PemoPill::setDot(bool dot)
{
    m_dot = dot;
    updateGeometry();
    update();
}

void PemoPill::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void PemoPill::setCompact(bool compact)
{
    m_compact = compact;
    // Compact mode uses an 11 pt font, 8 px padding and a 22 px height instead of 12 pt, 11 px and
    // 26 px.
    setFont(PemoTheme::font(TextStyle::TitleSmall, compact ? 11 : 12));
    updateGeometry();
    update();
}

QSize PemoPill::sizeHint() const
{
    const QFontMetrics fm(font());
    const int pad = m_compact ? 8 : 11;
    // Example, not compact: a 40 px text gives 22 + 40 = 62; adding the dot gives 75, and adding
    // an icon gives 94.
    int w = pad * 2 + fm.horizontalAdvance(m_text);
    if (m_dot)
        w += 7 + 6;
    if (!m_iconName.isEmpty())
        w += 14 + 5;
    return {w, m_compact ? 22 : 26};
}

QSize PemoPill::minimumSizeHint() const
{
    return sizeHint();
}

void PemoPill::paintEvent(QPaintEvent *)
{
    const PemoPalette &pal = PemoTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QColor fg = pal.body;
    if (m_color.isValid()) {
        // Rebuilding from RGB drops any alpha in the given colour. The text stays opaque, and the
        // 22 % and 10 % tints are relative to the full colour.
        fg = QColor(m_color.red(), m_color.green(), m_color.blue());
        p.setPen(QPen(withAlpha(fg, 0.22f), 1));
        p.setBrush(withAlpha(fg, 0.10f));
    } else {
        p.setPen(QPen(pal.line, 1));
        p.setBrush(pal.shade);
    }
    p.drawRoundedRect(r, radius, radius);

    // The start offset matches the padding in sizeHint, so the content fills the hinted width.
    qreal x = r.left() + (m_compact ? 8 : 11);
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        p.drawEllipse(QRectF(x, r.center().y() - 3.5, 7, 7));
        x += 7 + 6;
    }
    if (!m_iconName.isEmpty()) {
        paintPemoIcon(p, QRectF(x, r.center().y() - 7, 14, 14), m_iconName, fg);
        x += 14 + 5;
    }
    p.setFont(font());
    p.setPen(fg);
    const QFontMetrics fm(font());
    const QRectF textRect(x, r.top(), r.right() - x, r.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(m_text, Qt::ElideRight, static_cast<int>(textRect.width()) + 1));
}

// ---------------------------------------------------------------------------------------------
// BusyIndicator

BusyIndicator::BusyIndicator(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_color(PemoTheme::light().accent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One turn per second, looping. showEvent and hideEvent start and stop it, so a hidden spinner
    // costs no repaints.
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0);
    m_animation->setEndValue(360);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toInt();
        update();
    });
}

void BusyIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void BusyIndicator::setDiameter(int diameter)
{
    m_diameter = diameter;
    updateGeometry();
    update();
}

QSize BusyIndicator::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void BusyIndicator::paintArc(QPainter &painter, const QRectF &rect, const QColor &color, int angle)
{
    // save() and restore() leave the caller's pen, brush and hints as they were, since buttons
    // call this in the middle of their own painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the width but at least 2 px: a 40 px circle gets 4 px and a 20 px
    // circle gets 2 px.
    const qreal stroke = std::max<qreal>(2.0, rect.width() / 10.0);
    // The inset of half a stroke keeps the whole pen inside rect.
    const QRectF r = rect.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = color;
    track.setAlphaF(0.18f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(r);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt measures angles in sixteenths of a degree, counter-clockwise from three o'clock. A start
    // of 90 − angle begins at twelve o'clock and moves clockwise as the angle grows. The negative
    // span draws a 100° arc clockwise from there.
    painter.drawArc(r, (90 - angle) * 16, -100 * 16);
    painter.restore();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The circle shrinks to fit if the widget is smaller than m_diameter.
    const qreal d = std::min({width(), height(), m_diameter}) * 1.0;
    const QRectF r(rect().center().x() - d / 2 + 0.5, rect().center().y() - d / 2 + 0.5, d, d);
    paintArc(p, r, m_color, m_angle);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_animation->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

QWidget *makeCentredBusy(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->addStretch();
    // The stretches above and below centre the 40 px spinner vertically, and the alignment centres
    // it horizontally.
    layout->addWidget(new BusyIndicator(40, holder), 0, Qt::AlignHCenter);
    layout->addStretch();
    return holder;
}

// ---------------------------------------------------------------------------------------------
// PemoDropdown

PemoDropdown::PemoDropdown(const QString &label, QWidget *parent)
    : QComboBox(parent)
    , m_label(label)
{
    setFont(PemoTheme::font(TextStyle::BodyLarge, 15));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The 64 px height includes an 8 px strip above the box, where the label straddles the top
    // border.
    setMinimumHeight(64);
    setMaxVisibleItems(12);
}

void PemoDropdown::setLabel(const QString &label)
{
    m_label = label;
    update();
}

void PemoDropdown::setError(bool error)
{
    m_error = error;
    update();
}

QSize PemoDropdown::sizeHint() const
{
    const QSize base = QComboBox::sizeHint();
    // The 40 extra pixels leave room for the arrow, and 160 is the smallest hinted width.
    return {std::max(base.width() + 40, 160), 64};
}

QSize PemoDropdown::minimumSizeHint() const
{
    return {120, 64};
}

void PemoDropdown::paintEvent(QPaintEvent *)
{
    const PemoPalette &pal = PemoTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The field also counts as focused while its popup list is visible, so the accent border stays
    // on during selection.
    const bool focused = hasFocus() || (view() && view()->isVisible());
    // In the error state the border stays 1 px and red even when focused.
    const qreal bw = m_error ? 1.0 : focused ? PemoTheme::focusedBorderWidth : 1.0;
    const QRectF box = QRectF(rect()).adjusted(bw / 2 + 0.5, 8 + bw / 2, -bw / 2 - 0.5, -bw / 2 - 0.5);
    p.setPen(QPen(m_error ? pal.error : focused ? pal.accent : pal.line, bw));
    p.setBrush(isEnabled() ? pal.surface : pal.page);
    p.drawRoundedRect(box, PemoTheme::fieldRadius, PemoTheme::fieldRadius);

    if (!m_label.isEmpty()) {
        QFont lf = PemoTheme::font(TextStyle::LabelMedium, 12);
        lf.setWeight(focused ? QFont::Bold : QFont::DemiBold);
        const QFontMetrics fm(lf);
        // The label is centred on the top border line, 14 px in, and is 8 px wider than its text.
        const QRectF labelRect(box.left() + 14, box.top() - fm.height() / 2.0, fm.horizontalAdvance(m_label) + 8,
                               fm.height());
        p.setPen(Qt::NoPen);
        p.setBrush(pal.surface);
        // Only a thin strip across the border is filled. With a 16 px font height it runs from 1
        // px above to 2 px below the border, hiding the line behind the label.
        p.drawRect(labelRect.adjusted(0, fm.height() / 2.0 - 1, 0, -fm.height() / 2.0 + 2));
        p.setFont(lf);
        p.setPen(focused ? pal.accent : pal.muted);
        p.drawText(labelRect, Qt::AlignCenter, m_label);
    }

    // The arrow is a 22 px glyph placed 18 px in from the right edge. The text area stops 6 px
    // before it.
    const QRectF arrow(box.right() - 18 - 22, box.center().y() - 11, 22, 22);
    paintPemoIcon(p, arrow, QStringLiteral("expand_more"), pal.muted);

    // With no current item, the placeholder is shown in the muted colour.
    const bool empty = currentIndex() < 0;
    const QString shown = empty ? placeholderText() : currentText();
    QRectF textRect(box.left() + PemoTheme::fieldPadding, box.top(), arrow.left() - box.left() - PemoTheme::fieldPadding - 6,
                    box.height());
    const QIcon icon = empty ? QIcon() : itemIcon(currentIndex());
    if (!icon.isNull()) {
        icon.paint(&p, QRect(static_cast<int>(textRect.left()), static_cast<int>(box.center().y() - 10), 20, 20));
        // An item icon takes 20 px plus an 8 px gap before the text.
        textRect.setLeft(textRect.left() + 28);
    }
    p.setFont(font());
    p.setPen(empty ? pal.muted : isEnabled() ? pal.body : pal.muted);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(shown, Qt::ElideRight, static_cast<int>(textRect.width())));
}

QWidget *makeDivider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    // Only thickness, stretch and an object name are set; a style sheet can target horizontal and
    // vertical dividers separately by these names.
    line->setObjectName(orientation == Qt::Horizontal ? QStringLiteral("PemoDivider")
                                                      : QStringLiteral("PemoVerticalDivider"));
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return line;
}
