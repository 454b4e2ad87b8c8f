/*
 * Widget-free rules for the account screens: the width breakpoints, the desktop card's size, the
 * checks that decide whether a form may be sent, the business types, and the logo name and MIME
 * helpers. Each function is pure, so screens and tests can call them in any order.
 */
#include "features/auth/auth_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace auth_rules {

bool useDesktopShell(double width) { return width >= 900; }

bool isCompact(double width) { return width < 600; }

bool isNarrowMobile(double width) { return width < 380; }

// Worked example: 1600 x 900 gives margins 32 and 24, width min(1536, 1440) = 1440, and height
// min(852, max(700, 835.2)) = 835.2. For 1000 x 700 the result is margins 18 and 16, width 964,
// and height min(668, 620) = 620.
DesktopCardGeometry desktopCard(double availableWidth, double availableHeight)
{
    const double w = availableWidth;
    const double h = availableHeight;
    DesktopCardGeometry g;
    g.marginX = w >= 1500 ? 32 : (w >= 1200 ? 26 : 18);
    g.marginY = h >= 850 ? 24 : 16;
    // The clamp at zero keeps a window narrower than both margins from producing a negative width.
    g.width = std::min(std::max(w - 2 * g.marginX, 0.0), w >= 1500 ? 1440.0 : 1340.0);
    // The preferred height is at least 0.58 of the card's width, so wide cards do not become thin
    // strips.
    const double preferredHeight = std::max(h >= 780 ? 700.0 : 620.0, 0.58 * g.width);
    g.height = std::min(std::max(h - 2 * g.marginY, 0.0), preferredHeight);
    return g;
}

bool loginInputComplete(const QString &email, const QString &password)
{
    return !email.trimmed().isEmpty() && !password.isEmpty();
}

QStringList businessTypes()
{
    return {
        u"Eventos / salón"_s,        u"Servicios profesionales"_s, u"Limpieza"_s,
        u"Taller / mantenimiento"_s, u"Escuela / cursos"_s,        u"Renta de equipo"_s,
        u"Comercio / ventas"_s,      u"Salud / estética"_s,        u"Granja / actividades"_s,
        u"Otro"_s,
    };
}

QString defaultBusinessType() { return u"Servicios profesionales"_s; }

QString otherBusinessType() { return u"Otro"_s; }

// Example: the choice "Otro" with the text "  Bodega " gives "Bodega". With blank text it gives
// "Otro". Any other choice is returned as it is, and the text is ignored.
QString resolvedBusinessType(const QString &choice, const QString &otherText)
{
    if (choice != otherBusinessType())
        return choice;
    const QString typed = otherText.trimmed();
    return typed.isEmpty() ? otherBusinessType() : typed;
}

bool registrationInputComplete(const QString &fullName, const QString &email, const QString &password,
                               const QString &confirmation, const QString &businessName)
{
    // Example: a password "abc123" with the confirmation "abc123 " fails, because both are
    // compared exactly as typed.
    return !fullName.trimmed().isEmpty() && !email.trimmed().isEmpty() && !businessName.trimmed().isEmpty()
        && password.size() >= minPasswordLength && confirmation == password;
}

QString mimeFromName(const QString &fileName)
{
    // The suffix check ignores case, so "LOGO.JPEG" gives image/jpeg. An unknown suffix, or none,
    // falls back to image/png.
    const QString name = fileName.toLower();
    if (name.endsWith(u".jpg"_s) || name.endsWith(u".jpeg"_s))
        return u"image/jpeg"_s;
    if (name.endsWith(u".webp"_s))
        return u"image/webp"_s;
    if (name.endsWith(u".gif"_s))
        return u"image/gif"_s;
    return u"image/png"_s;
}

QString logoFileName(const QString &chosenName)
{
    QString name = chosenName;
    // This takes the later of the two separators, so mixed paths work: "C:\fotos/sub\logo.webp"
    // gives "logo.webp". A name that ends in a separator becomes empty, and then becomes
    // "logo.png".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    return name.isEmpty() ? u"logo.png"_s : name;
}

// The character count is taken after trimming, so "123456 " passes and "12345" fails. Longer codes
// also pass.
bool verificationCodeComplete(const QString &code) { return code.trimmed().size() >= verificationCodeLength; }

} // namespace auth_rules
