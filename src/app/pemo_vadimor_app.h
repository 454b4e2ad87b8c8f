#pragma once

#include <QMainWindow>

// The root of the program: the main window with its title, theme and first screen.
class PemoVadimorApp final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PemoVadimorApp)

public:
    explicit PemoVadimorApp(QWidget *parent = nullptr);
    ~PemoVadimorApp() override;

    // Loads Roboto and the Material Icons font from the installed packages; the system font
    // stands in for a font that is missing.
    static void loadFonts();
};
