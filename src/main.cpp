#include "app/pemo_vadimor_app.h"
#include "core/platform/app_paths.h"
#include "core/platform/image_chooser.h"
#include "core/platform/platform_services.h"
#include "core/platform/preferences_store.h"
#include "core/ui/native_image_chooser.h"
#include "features/auth/auth_session.h"

#include <QApplication>

#include <iostream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(u"Pemo"_s);
    QCoreApplication::setApplicationName(u"Pemo Vadimor"_s);

    // Each platform service is registered on its own; one that fails is reported on one console
    // line and start-up goes on without it.
    registerPlatformService(u"selector de archivos nativo"_s, [] { registerNativeFileChooser(); }, std::cerr);
    registerPlatformService(u"selector de imágenes"_s,
                            [] { ImageChooser::setInstance(std::make_unique<NativeImageChooser>()); }, std::cerr);
    registerPlatformService(u"carpetas de la aplicación"_s, [] { AppPaths::dataDir(); }, std::cerr);
    registerPlatformService(u"preferencias"_s, [] { PreferencesStore::instance().value(u"_"_s); }, std::cerr);

    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(u"--smoke"_s);

    AuthSession::configure(AuthSession::configuredBaseUrl(app.arguments()));

    PemoVadimorApp window;
    if (smoke) {
        // Start exactly as usual and leave once the first screen is on screen.
        QObject::connect(&window, &PemoVadimorApp::firstScreenPainted, &app, [] { QCoreApplication::exit(0); });
    }
    window.show();
    return app.exec();
}
