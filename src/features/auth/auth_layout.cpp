/*
 * Builds the frame for the screens before the workspace. AuthLayout owns two shells, a desktop
 * card and a scrolling mobile card, and sizes both to its whole rect. On a width change it shows
 * one of them and moves the content widget into it. Both shells paint the picture through
 * CoverPixmap, or the painted fallback when it is missing, and then a white wash. Each card's
 * shadow is painted by the widget beneath it, from the card's geometry. PemoAuthBrand draws its
 * tile and two words from its own size hint, so what it paints matches the space it asks for.
 */
#include "features/auth/auth_layout.h"

#include "features/auth/auth_rules.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QColor kSurface(0xFF, 0xFF, 0xFF);
const QColor kInk(0x07, 0x0A, 0x12);
const QColor kShadow(0x18, 0x20, 0x32);

// Each card's shadow is drawn with the same radius as the card it lies under.
constexpr double kDesktopCardRadius = 30;
constexpr double kMobileCardRadius = 26;

// The colour is taken by value, so the caller's colour keeps its own alpha; alpha runs from 0 to
// 1.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// A soft shadow under a rounded rectangle: a stack of widening translucent outlines, a little
// lower than the rectangle itself.
void paintSoftShadow(QPainter &p, const QRectF &rect, double radius)
{
    // An empty rect means the card has no geometry yet, so nothing is painted.
    if (rect.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Layers run from widest and faintest to narrowest and darkest. i=14 spreads 22.4 at alpha
    // 0.016/14, and i=1 spreads 1.6 at alpha 0.016. The overlapping layers add up, so the shadow
    // is densest near the card.
    constexpr int layers = 14;
    for (int i = layers; i >= 1; --i) {
        const double spread = i * 1.6;
        const double alpha = 0.016 * (layers - i + 1) / layers;
        p.setBrush(withAlpha(kShadow, alpha));
        // The top moves by -spread+6 and the bottom by spread+10, so the shadow sits 6 to 10
        // pixels below the card. The radius grows with the spread to keep each outline parallel to
        // the card's corners.
        p.drawRoundedRect(rect.adjusted(-spread, -spread + 6, spread, spread + 10), radius + spread, radius + spread);
    }
    p.restore();
}

// The picture's slice that covers `target` keeping its proportions, scaled once per size.
class CoverPixmap
{
public:
    explicit CoverPixmap(QPixmap source) : m_source(std::move(source)) {}

    bool isNull() const { return m_source.isNull(); }

    // Rescales only when the device-pixel size changes, so repeated paints at one size reuse the
    // cached slice. An empty size returns the previous slice, which is a null pixmap before the
    // first real size.
    const QPixmap &at(QSize size, qreal dpr)
    {
        // Works in device pixels: a 400x300 widget at ratio 2 asks for 800x600.
        const QSize device = (QSizeF(size) * dpr).toSize();
        if (device != m_scaledFor && !device.isEmpty()) {
            // Expanding keeps the proportions while covering both sides, so one side overshoots.
            // For example, 1600x900 into 800x800 becomes about 1422x800, and the copy below crops
            // about 311 pixels from each side.
            const QPixmap scaled =
                m_source.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QPoint offset((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2);
            m_scaled = scaled.copy(QRect(offset, device));
            // With the ratio set, drawPixmap at logical (0,0) covers exactly the widget's logical
            // size.
            m_scaled.setDevicePixelRatio(dpr);
            m_scaledFor = device;
        }
        return m_scaled;
    }

private:
    QPixmap m_source;
    QPixmap m_scaled;
    QSize m_scaledFor;
};

// Drawn where the background picture cannot be loaded: a warm-to-cool sky, three wavy bands
// across the lower part, a terracotta disc and a thin terracotta curve. Scales with the area.
class MinimalFallbackPainter
{
public:
    // Clips to the area and moves the origin there, so every coordinate below is a fraction of w
    // or h. save/restore hands the clip, pen and transform back to the caller unchanged.
    static void paint(QPainter &p, const QRectF &area)
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(area, Qt::IntersectClip);
        p.translate(area.topLeft());
        const double w = area.width();
        const double h = area.height();

        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0.0, QColor(0xFB, 0xF7, 0xF1));
        sky.setColorAt(1.0, QColor(0xDD, 0xE4, 0xEE));
        p.fillRect(QRectF(0, 0, w, h), sky);

        // Each band is a cubic curve from the left edge at y0 to the right edge at y3 (fractions
        // of the height), closed down to the bottom corners. Later bands are painted over earlier
        // ones.
        const auto band = [&](double y0, double c1x, double c1y, double c2x, double c2y, double y3) {
            QPainterPath path(QPointF(0, y0 * h));
            path.cubicTo(QPointF(c1x * w, c1y * h), QPointF(c2x * w, c2y * h), QPointF(w, y3 * h));
            path.lineTo(w, h);
            path.lineTo(0, h);
            path.closeSubpath();
            return path;
        };
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1F, 0x2A, 0x48));
        p.drawPath(band(0.70, 0.30, 0.58, 0.62, 0.80, 0.64));
        p.setBrush(QColor(0xE9, 0xDB, 0xC6));
        p.drawPath(band(0.80, 0.32, 0.72, 0.66, 0.90, 0.76));
        p.setBrush(withAlpha(Qt::white, 0.72));
        p.drawPath(band(0.90, 0.36, 0.84, 0.70, 0.98, 0.88));

        // The disc size follows the shorter side: for a 1200x800 area the radius is 40.
        const double unit = std::min(w, h);
        p.setBrush(PemoAuthBrand::brandColor());
        p.drawEllipse(QPointF(0.78 * w, 0.22 * h), 0.05 * unit, 0.05 * unit);

        QPainterPath line(QPointF(0, 0.66 * h));
        line.cubicTo(QPointF(0.30 * w, 0.54 * h), QPointF(0.62 * w, 0.76 * h), QPointF(w, 0.60 * h));
        p.setBrush(Qt::NoBrush);
        // The line width is 0.3% of the shorter side but at least 1.5; for example, 800 gives 2.4.
        p.setPen(QPen(withAlpha(PemoAuthBrand::brandColor(), 0.45), std::max(1.5, unit * 0.003), Qt::SolidLine,
                      Qt::RoundCap));
        p.drawPath(line);
        p.restore();
    }
};

// The picture under a wash of white that grows toward the form side.
class MinimalArtPanel final : public QWidget
{
public:
    MinimalArtPanel(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        setObjectName(u"authArtPanel"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Round the left corners with the card; the right edge meets the form pane square.
        QPainterPath clip;
        // The clip rectangle runs two radii past the right edge, so only the left corners fall
        // inside the widget and are rounded.
        clip.addRoundedRect(QRectF(0, 0, width() + 2 * kDesktopCardRadius, height()), kDesktopCardRadius,
                            kDesktopCardRadius);
        p.setClipPath(clip);
        if (m_picture.isNull())
            MinimalFallbackPainter::paint(p, rect());
        else
            p.drawPixmap(0, 0, m_picture.at(size(), devicePixelRatioF()));
        // Horizontal wash: transparent at the left, 10% white at 70% of the width, and 45% at the
        // edge that meets the form.
        QLinearGradient wash(0, 0, width(), 0);
        wash.setColorAt(0.0, withAlpha(Qt::white, 0.0));
        wash.setColorAt(0.7, withAlpha(Qt::white, 0.10));
        wash.setColorAt(1.0, withAlpha(Qt::white, 0.45));
        p.fillRect(rect(), wash);
    }

private:
    // This panel keeps its own scaled cache, sized to the panel; the mobile shell holds a separate
    // one.
    CoverPixmap m_picture;
};

// A scrolling column whose page grows to the viewport, so a short column sits centred.
QScrollArea *makeScrollArea(QWidget *parent, QWidget *page)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the page gets at least the viewport's height and its stretches can centre a
    // short column.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the area are made transparent so that what the widget beneath paints shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->setObjectName(u"PemoTransparentScroll"_s);
    scroll->setWidget(page);
    // setWidget() turns background filling on; what lies behind must show through.
    page->setAutoFillBackground(false);
    return scroll;
}

// The white right pane of the desktop card: the screen's column, at most 455 wide, centred.
class DesktopFormArea final : public QWidget
{
public:
    explicit DesktopFormArea(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"authFormArea"_s);
        auto *outer = new QVBoxLayout(this);
        // Keeps the scroll bar clear of the card's rounded corners.
        outer->setContentsMargins(0, 16, 6, 16);
        auto *page = new QWidget;
        m_scroll = makeScrollArea(this, page);
        outer->addWidget(m_scroll);
        m_column = new QVBoxLayout(page);
        m_column->setContentsMargins(40, 24, 34, 24);
        // Vertically the column is stretch, row, stretch. The row starts as two stretches, and
        // setContent inserts the content between them.
        m_column->addStretch(1);
        m_row = new QHBoxLayout;
        m_row->addStretch(1);
        m_row->addStretch(1);
        m_column->addLayout(m_row);
        m_column->addStretch(1);
    }

    // Centred and as wide as it may be: the side stretches only take what the column leaves.
    void setContent(QWidget *content)
    {
        content->setMaximumWidth(auth_rules::desktopFormMaxWidth);
        // A stretch of 1000 against 1 and 1 gives nearly all spare width to the content until its
        // maximum width stops it. The side stretches split the rest evenly, which centres the
        // content. Adding the widget here reparents it to this page.
        m_row->insertWidget(1, content, 1000);
        // A widget moved to a new parent is hidden, so it has to be shown again.
        content->show();
    }

private:
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_row = nullptr;
};

// The white rounded card of the desktop shell: art panel (11 parts) and form pane (10 parts).
class DesktopCard final : public QWidget
{
public:
    DesktopCard(const QPixmap &picture, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"authDesktopCard"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Stretch factors 11 and 10 split the width about 52/48 between the art panel and the form
        // pane.
        row->addWidget(new MinimalArtPanel(picture, this), 11);
        m_form = new DesktopFormArea(this);
        row->addWidget(m_form, 10);
    }

    DesktopFormArea *form() const { return m_form; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kSurface);
        // Fills the whole card white with rounded corners; the art panel clips itself to the same
        // radius on its left side.
        p.drawRoundedRect(QRectF(rect()), kDesktopCardRadius, kDesktopCardRadius);
    }

private:
    DesktopFormArea *m_form = nullptr;
};

class DesktopAuthShell final : public QWidget
{
public:
    DesktopAuthShell(const QPixmap &picture, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"desktopAuthShell"_s);
        m_card = new DesktopCard(picture, this);
    }

    void setContent(QWidget *content) { m_card->form()->setContent(content); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // auth_rules::desktopCard gives the card size for the shell's size, and the card is
        // centred in the leftover space.
        const auto g = auth_rules::desktopCard(width(), height());
        const double x = (width() - g.width) / 2.0;
        const double y = (height() - g.height) / 2.0;
        m_card->setGeometry(QRectF(x, y, g.width, g.height).toRect());
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF5, 0xF7, 0xFA));
        // The shell paints the shadow beneath the card from the card's geometry, which resizeEvent
        // sets.
        paintSoftShadow(p, QRectF(m_card->geometry()), kDesktopCardRadius);
    }

private:
    DesktopCard *m_card = nullptr;
};

// The almost opaque card of the narrow shell; it holds the screen's column.
class MobileCard final : public QWidget
{
public:
    explicit MobileCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"authMobileCard"_s);
        // The width is capped by auth_rules; together with the row's stretch of 1000, the card
        // fills the width up to that cap.
        setMaximumWidth(auth_rules::mobileCardMaxWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_layout = new QVBoxLayout(this);
    }

    void setNarrow(bool narrow)
    {
        // Padding is 18 or 26 at the sides, with 4 more at the top and bottom.
        const int pad = narrow ? 18 : 26;
        m_layout->setContentsMargins(pad, pad + 4, pad, pad + 4);
    }

    void setContent(QWidget *content)
    {
        // Lifts the width cap the desktop pane set, so the content fills the card.
        content->setMaximumWidth(QWIDGETSIZE_MAX);
        m_layout->addWidget(content);
        content->show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Alpha 0.985 lets a trace of the picture show through the card.
        p.setBrush(withAlpha(kSurface, 0.985));
        p.drawRoundedRect(QRectF(rect()), kMobileCardRadius, kMobileCardRadius);
    }

private:
    QVBoxLayout *m_layout = nullptr;
};

// The scrolled page of the narrow shell; it paints the card's shadow.
class MobileStage final : public QWidget
{
public:
    explicit MobileStage(QWidget *parent = nullptr) : QWidget(parent) {}
    // Set by MobileAuthShell; while it is null the stage paints nothing.
    QWidget *card = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (card == nullptr)
            return;
        QPainter p(this);
        // The card is a child of the stage, so the shadow is painted before the card, beneath it.
        paintSoftShadow(p, QRectF(card->geometry()), kMobileCardRadius);
    }
};

class MobileAuthShell final : public QWidget
{
public:
    MobileAuthShell(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        setObjectName(u"mobileAuthShell"_s);
        // Qt skips erasing the background, because paintEvent fills the whole rect with the
        // picture or fallback and then the wash.
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *stage = new MobileStage;
        m_scroll = makeScrollArea(this, stage);
        outer->addWidget(m_scroll);

        // The stage's column is stretch, card row, stretch, so a short card sits centred and the
        // view scrolls only when the content is taller than the viewport.
        m_column = new QVBoxLayout(stage);
        m_card = new MobileCard(stage);
        stage->card = m_card;
        m_column->addStretch(1);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_card, 1000);
        row->addStretch(1);
        m_column->addLayout(row);
        m_column->addStretch(1);
        // Applies the wide spacing before any width is known.
        setNarrow(false);
    }

    void setContent(QWidget *content) { m_card->setContent(content); }

    void setNarrow(bool narrow)
    {
        // Margins are 12 or 22 at the sides with 8 more top and bottom; narrow gives 12, 20, 12,
        // 20.
        const int margin = narrow ? 12 : 22;
        m_column->setContentsMargins(margin, margin + 8, margin, margin + 8);
        m_card->setNarrow(narrow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_picture.isNull())
            MinimalFallbackPainter::paint(p, rect());
        else
            p.drawPixmap(0, 0, m_picture.at(size(), devicePixelRatioF()));
        // Vertical wash from 10% white at the top to 55% at the bottom.
        QLinearGradient wash(0, 0, 0, height());
        wash.setColorAt(0.0, withAlpha(Qt::white, 0.10));
        wash.setColorAt(1.0, withAlpha(Qt::white, 0.55));
        p.fillRect(rect(), wash);
    }

private:
    CoverPixmap m_picture;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    MobileCard *m_card = nullptr;
};

} // namespace

AuthLayout::AuthLayout(QWidget *content, const QString &picture, QWidget *parent)
    : QWidget(parent), m_content(content), m_picture(loadPicture(picture))
{
    setObjectName(u"authLayout"_s);
    // Expanding horizontally, so each shell's row stretches can hand the content its width.
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Both shells are built at once and share the pixmap; applyWidth decides which one is visible.
    m_desktopShell = new DesktopAuthShell(m_picture, this);
    m_mobileShell = new MobileAuthShell(m_picture, this);
    // Places the content at the construction-time width; later resizes run applyWidth again.
    applyWidth(width());
}

AuthLayout::~AuthLayout() = default;

QPixmap AuthLayout::loadPicture(const QString &name)
{
    if (name.isEmpty())
        return {};
    // The resource is tried first. The plain file path is tried only when the resource is null and
    // that file exists. An empty name or a failed load gives a null pixmap, which leads to the
    // fallback drawing.
    QPixmap picture(u":/"_s + name);
    if (picture.isNull() && QFile::exists(name))
        picture.load(name);
    return picture;
}

void AuthLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void AuthLayout::applyWidth(int width)
{
    const bool desktop = auth_rules::useDesktopShell(width);
    // Narrowness is updated on every call, even when the shell stays the same.
    static_cast<MobileAuthShell *>(m_mobileShell)->setNarrow(auth_rules::isNarrowMobile(width));
    // The content moves only on the first placement or when the desktop choice flips, so ordinary
    // resizes do not reparent it. If the content widget has been destroyed, the QPointer is null
    // and only visibility changes.
    if (!m_placed || desktop != m_desktop) {
        m_desktop = desktop;
        m_placed = true;
        if (m_content) {
            if (desktop)
                static_cast<DesktopAuthShell *>(m_desktopShell)->setContent(m_content);
            else
                static_cast<MobileAuthShell *>(m_mobileShell)->setContent(m_content);
        }
        m_desktopShell->setVisible(desktop);
        m_mobileShell->setVisible(!desktop);
    }
    // Both shells always get the whole rect, the hidden one included, so it is already sized when
    // it is shown.
    m_desktopShell->setGeometry(rect());
    m_mobileShell->setGeometry(rect());
}

// ---- brand mark ------------------------------------------------------------------------------

PemoAuthBrand::PemoAuthBrand(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact)
{
    setObjectName(u"pemoAuthBrand"_s);
    // The fixed policy makes the layout use sizeHint as the widget's size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor PemoAuthBrand::brandColor() { return QColor(0xC2, 0x5E, 0x3A); }

void PemoAuthBrand::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // sizeHint depends on m_compact, so the layout must ask for it again.
    updateGeometry();
    update();
}

QFont PemoAuthBrand::titleFont() const
{
    QFont f(u"Roboto"_s);
    f.setPixelSize(m_compact ? 17 : 20);
    f.setWeight(QFont::Black);
    return f;
}

QFont PemoAuthBrand::subtitleFont() const
{
    QFont f(u"Roboto"_s);
    f.setPixelSize(m_compact ? 12 : 13);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return f;
}

QSize PemoAuthBrand::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    const int textWidth =
        std::max(title.horizontalAdvance(u"Pemo"_s), subtitle.horizontalAdvance(u"Vadimor"_s));
    // The two lines overlap by 2 pixels. The width is the tile, a gap of 12, the wider word, and 2
    // more.
    const int textHeight = title.height() + subtitle.height() - 2;
    return {tileSize() + 12 + textWidth + 2, std::max(tileSize(), textHeight)};
}

void PemoAuthBrand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // Drawing starts from an origin offset by half the spare space, so a larger allocation leaves
    // even margins around the mark.
    const QPointF origin((width() - hint.width()) / 2.0, (height() - hint.height()) / 2.0);
    const int tile = tileSize();

    // The tile is centred vertically within the hint height, which the text block sets when it is
    // taller than the tile.
    const QRectF tileRect(origin.x(), origin.y() + (hint.height() - tile) / 2.0, tile, tile);
    p.setPen(Qt::NoPen);
    p.setBrush(brandColor());
    p.drawRoundedRect(tileRect, tile * 0.3, tile * 0.3);
    QFont initial = titleFont();
    // The initial uses the title face at 19 or 23, larger than the title words.
    initial.setPixelSize(m_compact ? 19 : 23);
    p.setFont(initial);
    p.setPen(Qt::white);
    p.drawText(tileRect, Qt::AlignCenter, u"P"_s);

    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    const double textX = tileRect.right() + 12;
    // Uses the same 2-pixel overlap as sizeHint, so the text block is centred against the tile.
    const double textTop = origin.y() + (hint.height() - (title.height() + subtitle.height() - 2)) / 2.0;
    p.setFont(titleFont());
    p.setPen(kInk);
    p.drawText(QPointF(textX, textTop + title.ascent()), u"Pemo"_s);
    p.setFont(subtitleFont());
    p.setPen(brandColor());
    // The second baseline sits one title height, less the overlap, below the top of the text
    // block.
    p.drawText(QPointF(textX, textTop + title.height() - 2 + subtitle.ascent()), u"Vadimor"_s);
}
