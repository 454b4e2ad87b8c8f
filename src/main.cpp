#include "app/pemo_vadimor_app.h"
#include "core/platform/app_paths.h"
#include "core/platform/platform_services.h"
#include "core/platform/preferences_store.h"

#include <QApplication>

#include <iostream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(u"Pemo"_s);
    QCoreApplication::setApplicationName(u"Pemo Vadimor"_s);

    // Each platform service is registered on its own; one that fails is reported and skipped.
    registerPlatformService(u"carpetas de la aplicación"_s, [] { AppPaths::dataDir(); }, std::cerr);
    registerPlatformService(u"preferencias"_s, [] { PreferencesStore::instance().value(u"_"_s); }, std::cerr);

    QApplication app(argc, argv);
    PemoVadimorApp::loadFonts();

    PemoVadimorApp window;
    window.show();
    return app.exec();
}
