/*
 * Draws pictograms as text in the Material Icons font, whose ligatures turn a name into its glyph.
 * The font family is looked up once and kept; when it is not found, paintPemoIcon() draws nothing.
 * The icon engine, the pixmap helper and IconLabel all paint through paintPemoIcon(), so they
 * share its sizing rule, and both the engine and the label draw disabled icons at alpha 0.38.
 */
#include "core/ui/icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

QString &iconFamily()
{
    // The lambda runs only on the first call; its result, found or empty, is kept for the life of
    // the program and never searched for again.
    static QString family = [] {
        QString found;
        const QStringList families = QFontDatabase::families();
        for (const QString &name : {u"Material Icons"_s, u"MaterialIcons"_s}) {
            if (families.contains(name)) {
                found = name;
                break;
            }
        }
        // When neither name is installed, the font file is loaded from a fixed system path; if
        // that also fails, the family stays empty.
        if (found.isEmpty()) {
            const int id = QFontDatabase::addApplicationFont(
                u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s);
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                found = QFontDatabase::applicationFontFamilies(id).constFirst();
        }
        return found;
    }();
    return family;
}

// Draws at whatever size and scale the icon is asked for, so pictograms stay sharp.
class GlyphIconEngine final : public QIconEngine
{
public:
    GlyphIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Every mode other than Disabled, and every state, draws in the same colour.
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38f);
        paintPemoIcon(*painter, rect, m_name, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // Filled with transparency first so only the glyph is opaque.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    // QIcon needs a copy of its engine when it detaches, so the copy carries over the name and
    // colour.
    QIconEngine *clone() const override { return new GlyphIconEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

QFont materialIconFont(int pixelSize)
{
    QFont font(iconFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool materialIconsAvailable()
{
    return !iconFamily().isEmpty();
}

void paintPemoIcon(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    // Without the font or a name nothing is drawn and the painter is left untouched.
    if (!materialIconsAvailable() || name.isEmpty())
        return;
    // save() and restore() return the painter to the caller with its font and pen as they were.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The glyph fills the shorter side: a 24 by 30.5 rectangle gives a 24-pixel font.
    const int size = static_cast<int>(std::min(rect.width(), rect.height()));
    painter.setFont(materialIconFont(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

QPixmap pemoIconPixmap(const QString &name, int size, const QColor &color)
{
    // Before a QGuiApplication exists the ratio falls back to 1. Example: size 24 at ratio 2 makes
    // a 48 by 48 pixmap that reports 24 by 24 logical pixels, so the glyph is painted in logical
    // coordinates and stays sharp.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintPemoIcon(p, QRectF(0, 0, size, size), name, color);
    return pm;
}

QIcon pemoIcon(const QString &name, const QColor &color)
{
    return QIcon(new GlyphIconEngine(name, color));
}

IconLabel::IconLabel(const QString &name, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color)
{
    // Fixed, so layouts keep the widget at its hint size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconLabel::setIconName(const QString &name)
{
    m_name = name;
    update();
}

void IconLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconLabel::setIconSize(int size)
{
    m_size = size;
    // updateGeometry() is called only where the hint changes; name and colour changes just
    // repaint.
    updateGeometry();
    update();
}

void IconLabel::setTile(int tileSize, const QColor &background, int radius)
{
    m_tileSize = tileSize;
    m_tileColor = background;
    m_tileRadius = radius;
    updateGeometry();
    update();
}

QSize IconLabel::sizeHint() const
{
    // Example: a 24 icon on a 40 tile gives 40 by 40; with no tile it gives 24 by 24.
    const int side = std::max(m_size, m_tileSize);
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // Tile and glyph are both centred on the widget, so a widget larger than its hint keeps them
    // in the middle.
    if (m_tileSize > 0) {
        const QRectF tile(area.center().x() - m_tileSize / 2.0, area.center().y() - m_tileSize / 2.0, m_tileSize,
                          m_tileSize);
        p.setPen(Qt::NoPen);
        p.setBrush(m_tileColor);
        p.drawRoundedRect(tile, m_tileRadius, m_tileRadius);
    }
    const QRectF glyph(area.center().x() - m_size / 2.0, area.center().y() - m_size / 2.0, m_size, m_size);
    QColor color = m_color;
    // The same dimming the icon engine applies to disabled icons.
    if (!isEnabled())
        color.setAlphaF(0.38f);
    paintPemoIcon(p, glyph, m_name, color);
}
