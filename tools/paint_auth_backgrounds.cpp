// Paints the two background pictures of the account screens:
//   paint-auth-backgrounds OUT_DIR
// writes OUT_DIR/login_bg_minimal.png and OUT_DIR/register_bg_minimal.png. The committed
// pictures in src/assets/pemo were made with it; run it again after changing the drawing.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Both pictures are squares of this many pixels. Every shape is placed and sized as a fraction of
// the side s, so changing this value rescales the whole drawing without moving anything relative
// to the edges.
constexpr int kSize = 1400;

const QColor kWarmWhite(0xFB, 0xF9, 0xF6);
const QColor kPage(0xF5, 0xF7, 0xFA);
const QColor kMist(0xE6, 0xEC, 0xF7);
const QColor kAccent(0x31, 0x57, 0xD5);
const QColor kTerracotta(0xC8, 0x64, 0x3B);
const QColor kMuted(0x69, 0x75, 0x8B);

// The colour is taken by value, so the named constants stay untouched and a copy with the new
// alpha is returned.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Mixes a toward b by t (0..1).
QColor mix(const QColor &a, const QColor &b, double t)
{
    // Interpolates each channel on its own: red = a + (b − a)·t. For a red of 0.2 mixed toward
    // white at t = 0.78, the result is 0.2 + 0.8·0.78 = 0.824. The result is built from RGB only,
    // so it is opaque whatever the alphas of a and b.
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Paints a vertical gradient over the whole square, covering every pixel of the image. The middle
// stop at 0.55 puts the page tone a little below the centre: at s = 1400 it is reached at y = 770.
void fillBackground(QPainter &p, double s)
{
    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0.0, kWarmWhite);
    sky.setColorAt(0.55, kPage);
    sky.setColorAt(1.0, kMist);
    p.fillRect(QRectF(0, 0, s, s), sky);
}

// The colour falls off in three steps: full alpha at the centre, 35% of it at 60% of the radius,
// and zero at the rim. For alpha 0.16 that is 0.056 at 0.6·radius. The pen and brush set here stay
// on the painter after the call.
void glow(QPainter &p, QPointF centre, double radius, const QColor &colour, double alpha)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0.0, withAlpha(colour, alpha));
    g.setColorAt(0.6, withAlpha(colour, alpha * 0.35));
    g.setColorAt(1.0, withAlpha(colour, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// A band bounded above by one cubic curve through (0, y0) and (s, y3) and below by the bottom edge.
QPainterPath band(double s, double y0, double c1x, double c1y, double c2x, double c2y, double y3)
{
    // All arguments except s are fractions of the side. The path starts on the left edge at y0
    // (0.66 gives (0, 924) at s = 1400) and curves to the right edge at y3. It then runs down the
    // right edge, along the bottom, and closes back to the start.
    QPainterPath path(QPointF(0, y0 * s));
    path.cubicTo(QPointF(c1x * s, c1y * s), QPointF(c2x * s, c2y * s), QPointF(s, y3 * s));
    path.lineTo(s, s);
    path.lineTo(0, s);
    path.closeSubpath();
    return path;
}

// Traces the same kind of top edge as band but leaves it open, so it is only ever stroked. The
// callers pass slightly smaller y values than the matching band, so each line runs just above a
// band's top.
QPainterPath curve(double s, double y0, double c1x, double c1y, double c2x, double c2y, double y3)
{
    QPainterPath path(QPointF(0, y0 * s));
    path.cubicTo(QPointF(c1x * s, c1y * s), QPointF(c2x * s, c2y * s), QPointF(s, y3 * s));
    return path;
}

void fillBand(QPainter &p, const QPainterPath &path, const QColor &top, const QColor &bottom, double s)
{
    // The gradient runs from the highest point of the band's outline to the bottom of the picture,
    // not from y = 0. This way the top colour always starts where the band begins.
    const QRectF box = path.boundingRect();
    QLinearGradient g(0, box.top(), 0, s);
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

void strokeCurve(QPainter &p, const QPainterPath &path, const QColor &colour, double width)
{
    // The brush is cleared so the open path is not filled with the brush left behind by an earlier
    // fillBand or glow.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
}

// A small field of dots, fading out to the right.
void dotField(QPainter &p, QPointF origin, int columns, int rows, double gap, double radius)
{
    p.setPen(Qt::NoPen);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Alpha falls linearly across the columns and never reaches zero. With 9 columns,
            // column 0 gets 0.22 and column 8 gets 0.22·(1/9) ≈ 0.024.
            const double fade = 1.0 - static_cast<double>(c) / columns;
            p.setBrush(withAlpha(kMuted, 0.22 * fade));
            p.drawEllipse(QPointF(origin.x() + c * gap, origin.y() + r * gap), radius, radius);
        }
    }
}

void sun(QPainter &p, QPointF centre, double radius)
{
    // The wide faint glow goes down first so the disc is drawn over it. The disc gradient is
    // centred 0.3·radius up and left with 1.3× the radius, which puts the lightest point toward
    // the top-left.
    glow(p, centre, radius * 2.4, kTerracotta, 0.10);
    QRadialGradient disc(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
    disc.setColorAt(0.0, mix(kTerracotta, Qt::white, 0.25));
    disc.setColorAt(1.0, kTerracotta);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(centre, radius, radius);
}

// The layers go from back to front: background, glows, dots and sun, then the three bands from the
// highest and palest to the near-white front one, then the lines. Each later layer covers the
// earlier ones, so changing this order changes what shows.
void paintLogin(QPainter &p, double s)
{
    fillBackground(p, s);
    glow(p, QPointF(0.80 * s, 0.18 * s), 0.55 * s, kAccent, 0.16);
    glow(p, QPointF(0.10 * s, 0.05 * s), 0.40 * s, kTerracotta, 0.08);
    dotField(p, QPointF(0.09 * s, 0.12 * s), 9, 6, 0.026 * s, 0.0036 * s);
    sun(p, QPointF(0.70 * s, 0.33 * s), 0.042 * s);

    const QColor paleAccent = mix(kAccent, Qt::white, 0.78);
    const QColor softAccent = mix(kAccent, Qt::white, 0.60);
    fillBand(p, band(s, 0.66, 0.28, 0.52, 0.62, 0.78, 0.58), paleAccent, mix(paleAccent, kMist, 0.5), s);
    fillBand(p, band(s, 0.80, 0.30, 0.70, 0.66, 0.92, 0.74), withAlpha(softAccent, 0.55),
             withAlpha(mix(softAccent, kMist, 0.6), 0.55), s);
    fillBand(p, band(s, 0.90, 0.35, 0.82, 0.70, 0.98, 0.86), withAlpha(Qt::white, 0.80),
             withAlpha(Qt::white, 0.95), s);

    // The accent lines start at 0.62 and 0.585 on the left, above the first band's 0.66. The
    // terracotta line follows just above the second band.
    strokeCurve(p, curve(s, 0.62, 0.30, 0.47, 0.62, 0.74, 0.53), withAlpha(kAccent, 0.22), 0.0022 * s);
    strokeCurve(p, curve(s, 0.585, 0.32, 0.43, 0.60, 0.70, 0.49), withAlpha(kAccent, 0.12), 0.0018 * s);
    strokeCurve(p, curve(s, 0.77, 0.30, 0.66, 0.66, 0.88, 0.70), withAlpha(kTerracotta, 0.30), 0.0020 * s);
}

// Uses the same layering as paintLogin, with the glow, sun and rings moved to the upper left and
// the dots to the upper right.
void paintRegister(QPainter &p, double s)
{
    fillBackground(p, s);
    glow(p, QPointF(0.22 * s, 0.22 * s), 0.55 * s, kAccent, 0.14);
    glow(p, QPointF(0.95 * s, 0.10 * s), 0.35 * s, kTerracotta, 0.07);

    // Concentric rings around the sun, like a quiet orbit diagram.
    const QPointF centre(0.30 * s, 0.30 * s);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 4; ++i) {
        // Ring alpha drops by 0.025 per ring and the radius grows by 0.055·s. Ring 1 has alpha
        // 0.135 and radius 0.115·s (161 px at s = 1400); ring 4 has alpha 0.06 and radius 0.28·s
        // (392 px).
        p.setPen(QPen(withAlpha(kAccent, 0.16 - i * 0.025), 0.0018 * s));
        const double r = (0.06 + i * 0.055) * s;
        p.drawEllipse(centre, r, r);
    }
    // The sun is painted after the rings, so its glow lies over the innermost ring.
    sun(p, centre, 0.045 * s);
    dotField(p, QPointF(0.66 * s, 0.14 * s), 8, 5, 0.026 * s, 0.0036 * s);

    const QColor paleAccent = mix(kAccent, Qt::white, 0.80);
    const QColor softAccent = mix(kAccent, Qt::white, 0.62);
    fillBand(p, band(s, 0.58, 0.36, 0.76, 0.70, 0.50, 0.64), paleAccent, mix(paleAccent, kMist, 0.5), s);
    fillBand(p, band(s, 0.76, 0.38, 0.88, 0.72, 0.66, 0.80), withAlpha(softAccent, 0.55),
             withAlpha(mix(softAccent, kMist, 0.6), 0.55), s);
    fillBand(p, band(s, 0.88, 0.40, 0.96, 0.74, 0.82, 0.92), withAlpha(Qt::white, 0.80),
             withAlpha(Qt::white, 0.95), s);

    strokeCurve(p, curve(s, 0.54, 0.36, 0.71, 0.70, 0.45, 0.60), withAlpha(kAccent, 0.22), 0.0022 * s);
    strokeCurve(p, curve(s, 0.505, 0.36, 0.67, 0.70, 0.41, 0.56), withAlpha(kAccent, 0.12), 0.0018 * s);
    strokeCurve(p, curve(s, 0.73, 0.38, 0.84, 0.72, 0.62, 0.76), withAlpha(kTerracotta, 0.30), 0.0020 * s);
}

bool write(const QDir &dir, const QString &name, const std::function<void(QPainter &, double)> &paint)
{
    // The format has no alpha channel and the pixels are not initialised; both paint functions
    // begin with fillBackground, which covers every pixel.
    QImage image(kSize, kSize, QImage::Format_RGB32);
    {
        // The inner block ends the painter, so all drawing is finished before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p, kSize);
    }
    const QString path = dir.filePath(name);
    // On failure the path is reported on stderr and false is returned; nothing is retried.
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Exit code 2 means wrong usage and 1 means a directory or file could not be made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Missing parent directories are created as well.
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "could not create %s\n", argv[1]);
        return 1;
    }
    // && stops early: if the login picture fails, the register picture is not attempted.
    const bool ok = write(dir, u"login_bg_minimal.png"_s, paintLogin)
        && write(dir, u"register_bg_minimal.png"_s, paintRegister);
    return ok ? 0 : 1;
}
