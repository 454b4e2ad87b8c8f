#include "app/pemo_vadimor_app.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

using namespace Qt::StringLiterals;

PemoVadimorApp::PemoVadimorApp(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(u"Pemo Vadimor"_s);
}

PemoVadimorApp::~PemoVadimorApp() = default;

void PemoVadimorApp::loadFonts()
{
    const QDir roboto(u"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"_s);
    for (const QString &file : roboto.entryList({u"Roboto-*.ttf"_s}, QDir::Files))
        QFontDatabase::addApplicationFont(roboto.filePath(file));
    QFontDatabase::addApplicationFont(
        u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s);
    QFont font(u"Roboto"_s);
    font.setPointSizeF(QApplication::font().pointSizeF());
    QApplication::setFont(font);
}
