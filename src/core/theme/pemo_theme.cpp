/*
 * Turns the fixed light palette and the named text styles into Qt fonts, colours, a palette and a
 * stylesheet. specFor maps each style to a size, weight and tone; font() and color() read that
 * mapping, and apply() puts both on a label. install() loads fonts from fixed system folders, then
 * sets the palette, base font and stylesheet on the application. pemoFontFamily() caches its
 * answer on first call, so the fonts must be loadable by then.
 */
#include "core/theme/pemo_theme.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace {

// Pixel size, weight and one of three palette tones for a TextStyle.
struct StyleSpec
{
    int pixelSize;
    QFont::Weight weight;
    enum Tone { Ink, Body, Muted } tone;
};

// For example TitleMedium gives 16 px, ExtraBold and the ink tone.
StyleSpec specFor(TextStyle style)
{
    switch (style) {
    case TextStyle::DisplaySmall: return {36, QFont::Black, StyleSpec::Ink};
    case TextStyle::HeadlineMedium: return {28, QFont::Black, StyleSpec::Ink};
    case TextStyle::HeadlineSmall: return {24, QFont::Black, StyleSpec::Ink};
    case TextStyle::TitleLarge: return {22, QFont::Black, StyleSpec::Ink};
    case TextStyle::TitleMedium: return {16, QFont::ExtraBold, StyleSpec::Ink};
    case TextStyle::TitleSmall: return {14, QFont::Bold, StyleSpec::Ink};
    case TextStyle::BodyLarge: return {16, QFont::Normal, StyleSpec::Body};
    case TextStyle::BodyMedium: return {14, QFont::Normal, StyleSpec::Body};
    case TextStyle::BodySmall: return {12, QFont::Normal, StyleSpec::Muted};
    case TextStyle::LabelLarge: return {14, QFont::ExtraBold, StyleSpec::Ink};
    case TextStyle::LabelMedium: return {12, QFont::Bold, StyleSpec::Muted};
    case TextStyle::TopBarTitle: return {20, QFont::ExtraBold, StyleSpec::Ink};
    }
    // Reached only for a value outside the enum's cases; it falls back to BodyMedium's spec.
    return {14, QFont::Normal, StyleSpec::Body};
}

void loadInstalledFonts()
{
    // Fonts are registered once per process, although both install() and pemoFontFamily() call
    // this.
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const QDir roboto(u"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"_s);
    // A missing folder gives an empty list, so nothing is added and the family falls back to the
    // system font.
    for (const QString &file : roboto.entryList({u"Roboto-*.ttf"_s}, QDir::Files))
        QFontDatabase::addApplicationFont(roboto.filePath(file));
    QFontDatabase::addApplicationFont(
        u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s);
}

QString rgb(const QColor &c)
{
    // Gives #RRGGBB without alpha, which is enough for the palette's opaque colours.
    return c.name(QColor::HexRgb);
}

} // namespace

QString pemoFontFamily()
{
    // Computed on the first call and kept for the whole process; fonts registered later do not
    // change the answer.
    static const QString family = [] {
        loadInstalledFonts();
        // Falls back to the application's current font family when Roboto did not load.
        return QFontDatabase::families().contains(u"Roboto"_s) ? u"Roboto"_s : QApplication::font().family();
    }();
    return family;
}

const PemoPalette &PemoTheme::light()
{
    static const PemoPalette palette;
    return palette;
}

QFont PemoTheme::font(TextStyle style)
{
    // Uses the style's own size; the two-argument form keeps the style's weight but lets the
    // caller choose the size.
    return font(style, specFor(style).pixelSize);
}

QFont PemoTheme::font(TextStyle style, int pixelSize)
{
    QFont f(pemoFontFamily());
    f.setPixelSize(pixelSize);
    f.setWeight(specFor(style).weight);
    return f;
}

QColor PemoTheme::color(TextStyle style)
{
    const PemoPalette &p = light();
    // For example BodySmall has the Muted tone, so it gets p.muted.
    switch (specFor(style).tone) {
    case StyleSpec::Ink: return p.ink;
    case StyleSpec::Body: return p.body;
    case StyleSpec::Muted: return p.muted;
    }
    return p.body;
}

void PemoTheme::apply(QLabel *label, TextStyle style, const QColor &color)
{
    label->setFont(font(style));
    QPalette pal = label->palette();
    // A default-constructed QColor is invalid, so apply(label, style) without a colour uses the
    // style's tone.
    pal.setColor(QPalette::WindowText, color.isValid() ? color : PemoTheme::color(style));
    label->setPalette(pal);
}

QString PemoTheme::styleSheet()
{
    const PemoPalette &p = light();
    // Placeholders such as @line are replaced below with palette colours.
    QString css = uR"(
QScrollArea, QScrollArea > QWidget > QWidget#qt_scrollarea_viewport { background: transparent; border: none; }
QScrollArea#PemoTransparentScroll > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @line; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: @line; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: #C9D0DB; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QFrame#PemoDivider { background: @line; border: none; min-height: 1px; max-height: 1px; }
QFrame#PemoVerticalDivider { background: @line; border: none; min-width: 1px; max-width: 1px; }
QWidget#PemoTopBar { background: @page; }
QLabel#PemoTopBarTitle { color: @ink; font-size: 20px; font-weight: 800; }
QToolTip { background: @ink; color: white; border: none; border-radius: 6px; padding: 5px 8px; }
QMenu { background: @surface; border: 1px solid @line; border-radius: 12px; padding: 6px; }
QMenu::item { color: @body; padding: 8px 18px; border-radius: 8px; }
QMenu::item:selected { background: @accentSoft; color: @ink; }
QComboBox QAbstractItemView { background: @surface; border: 1px solid @line; border-radius: 12px; padding: 6px;
    outline: none; selection-background-color: @accentSoft; selection-color: @ink; color: @body; }
QComboBox QAbstractItemView::item { min-height: 34px; padding: 0 10px; border-radius: 8px; }
QCalendarWidget QWidget { alternate-background-color: @page; }
)"_s;
    // Each placeholder is replaced everywhere it occurs; none is a prefix of another, so the order
    // of the replacements does not change the result.
    css.replace(u"@line"_s, rgb(p.line))
        .replace(u"@page"_s, rgb(p.page))
        .replace(u"@ink"_s, rgb(p.ink))
        .replace(u"@surface"_s, rgb(p.surface))
        .replace(u"@body"_s, rgb(p.body))
        .replace(u"@accentSoft"_s, rgb(p.accentSoft));
    return css;
}

void PemoTheme::install(QApplication &app)
{
    loadInstalledFonts();
    const PemoPalette &p = light();

    // Starts from the current palette, so any role not set below keeps its value.
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, p.page);
    pal.setColor(QPalette::WindowText, p.body);
    pal.setColor(QPalette::Base, p.surface);
    pal.setColor(QPalette::AlternateBase, p.page);
    pal.setColor(QPalette::Text, p.body);
    pal.setColor(QPalette::PlaceholderText, p.muted);
    pal.setColor(QPalette::Button, p.surface);
    pal.setColor(QPalette::ButtonText, p.ink);
    pal.setColor(QPalette::Highlight, p.accent);
    pal.setColor(QPalette::HighlightedText, p.onAccent);
    pal.setColor(QPalette::Link, p.accent);
    pal.setColor(QPalette::ToolTipBase, p.ink);
    pal.setColor(QPalette::ToolTipText, p.onAccent);
    pal.setColor(QPalette::Light, p.surface);
    pal.setColor(QPalette::Midlight, p.line);
    pal.setColor(QPalette::Mid, p.line);
    pal.setColor(QPalette::Dark, p.muted);
    // setColor without a group sets every group, so only these three disabled roles differ and
    // turn muted.
    pal.setColor(QPalette::Disabled, QPalette::Text, p.muted);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, p.muted);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, p.muted);
    app.setPalette(pal);

    QFont base(pemoFontFamily());
    // 14 px, the BodyMedium size, for widgets that have no styled font of their own.
    base.setPixelSize(14);
    app.setFont(base);

    // Set after the palette and font; where its rules match a widget, they override the palette
    // colours set above.
    app.setStyleSheet(styleSheet());
}
