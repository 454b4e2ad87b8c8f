#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QLabel;

// Named text styles of the theme. Sizes are logical pixels.
enum class TextStyle {
    DisplaySmall,   // 36, 900, ink
    HeadlineMedium, // 28, 900, ink
    HeadlineSmall,  // 24, 900, ink
    TitleLarge,     // 22, 900, ink
    TitleMedium,    // 16, 800, ink
    TitleSmall,     // 14, 700, ink
    BodyLarge,      // 16, regular, body
    BodyMedium,     // 14, regular, body
    BodySmall,      // 12, regular, muted
    LabelLarge,     // 14, 800, ink (buttons)
    LabelMedium,    // 12, 700, muted
    TopBarTitle,    // 20, 800, ink
};

// The colours of the one light theme. Every colour is opaque.
struct PemoPalette
{
    QColor accent{0x31, 0x57, 0xD5};  // #3157D5 focused borders, switch track, filled buttons
    QColor page{0xF5, 0xF7, 0xFA};    // #F5F7FA page and top bar background
    QColor surface{0xFF, 0xFF, 0xFF}; // #FFFFFF cards, dialogs, fields
    QColor ink{0x07, 0x0A, 0x12};     // #070A12 titles, outlined and text buttons
    QColor body{0x18, 0x20, 0x32};    // #182032 body text
    QColor muted{0x69, 0x75, 0x8B};   // #69758B labels, hints, secondary lines
    QColor line{0xE4, 0xE8, 0xEF};    // #E4E8EF borders and dividers
    QColor error{0xD1, 0x43, 0x43};   // #D14343 error border of fields
    QColor onAccent{0xFF, 0xFF, 0xFF}; // text and pictograms on the accent
    QColor accentSoft{0xEA, 0xEF, 0xFC}; // lightly tinted accent for tiles and selections
    QColor shade{0xF1, 0xF4, 0xF8};   // lightly shaded boxes inside cards
};

class PemoTheme final
{
public:
    PemoTheme() = delete;

    static const PemoPalette &light();

    // Sets the palette, the Roboto font and the application stylesheet.
    static void install(QApplication &app);

    // Font family and weight of a named style (family "Roboto").
    static QFont font(TextStyle style);
    static QFont font(TextStyle style, int pixelSize);
    static QColor color(TextStyle style);
    // Gives a label the font and colour of a style; a valid colour overrides the style's.
    static void apply(QLabel *label, TextStyle style, const QColor &color = {});

    // The one application stylesheet (scroll areas, drop-down lists, menus, top bar, divider).
    static QString styleSheet();

    static constexpr int cardRadius = 22;
    static constexpr int dialogRadius = 26;
    static constexpr int fieldRadius = 16;
    static constexpr int fieldPadding = 18;
    static constexpr int buttonRadius = 15;
    static constexpr int filledButtonHeight = 52;
    static constexpr int outlinedButtonHeight = 50;
    static constexpr int textButtonHeight = 40;
    static constexpr double focusedBorderWidth = 1.45;
};

// The page's font family; the system's when Roboto is not installed.
QString pemoFontFamily();
