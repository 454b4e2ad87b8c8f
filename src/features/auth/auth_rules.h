#pragma once

#include <QString>
#include <QStringList>

// Rules of the account screens that need no widget: the width breakpoints, the size of the
// desktop card, and the checks the forms make before calling the service.
namespace auth_rules {

// Names of the two pictures delivered with the program (resource ":/" + name).
inline constexpr const char16_t *loginBackground = u"assets/pemo/login_bg_minimal.png";
inline constexpr const char16_t *registerBackground = u"assets/pemo/register_bg_minimal.png";

// The two-pane desktop card from 900 wide; below that, one floating card.
bool useDesktopShell(double width);
// Login and sign-up draw a smaller brand and title below 600.
bool isCompact(double width);
// The floating card narrows its margins and padding below 380.
bool isNarrowMobile(double width);

struct DesktopCardGeometry
{
    double marginX = 0; // outer margin, left and right
    double marginY = 0; // outer margin, top and bottom
    double width = 0;
    double height = 0;
};

// Size of the desktop card in an area of availableWidth x availableHeight.
DesktopCardGeometry desktopCard(double availableWidth, double availableHeight);

// Widest the screen's column may be inside the desktop form pane.
inline constexpr int desktopFormMaxWidth = 455;
// Widest the floating card may be.
inline constexpr int mobileCardMaxWidth = 440;

// ---- login -----------------------------------------------------------------------------------

// True when the login can be attempted: an e-mail that is not only spaces and a password that
// is not empty (spaces count in a password).
bool loginInputComplete(const QString &email, const QString &password);

// ---- sign-up ---------------------------------------------------------------------------------

QStringList businessTypes();
QString defaultBusinessType(); // "Servicios profesionales"
QString otherBusinessType();   // "Otro"

// The choice itself, or for "Otro" the trimmed free text ("Otro" when that is empty).
QString resolvedBusinessType(const QString &choice, const QString &otherText);

inline constexpr int minPasswordLength = 6;

// Names and business are trimmed by the caller's rule here; passwords are taken as typed.
bool registrationInputComplete(const QString &fullName, const QString &email, const QString &password,
                               const QString &confirmation, const QString &businessName);

// Largest logo accepted, in bytes (3 MiB; a file of exactly this size is accepted).
inline constexpr qsizetype maxLogoBytes = 3 * 1024 * 1024;

// MIME type sent with a logo, from the file's name.
QString mimeFromName(const QString &fileName);
// The file's name without its folders, or "logo.png" when that is empty.
QString logoFileName(const QString &chosenName);

// ---- verification ----------------------------------------------------------------------------

inline constexpr int verificationCodeLength = 6;

// True when the trimmed code has at least six characters; the service judges the characters.
bool verificationCodeComplete(const QString &code);

} // namespace auth_rules
