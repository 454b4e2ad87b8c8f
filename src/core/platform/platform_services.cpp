/*
 * Runs one registration callback and turns any exception into a single console line, so the
 * failure does not escape start-up.
 */
#include "core/platform/platform_services.h"

#include <exception>

bool registerPlatformService(const QString &serviceName, const std::function<void()> &registration,
                             std::ostream &console)
{
    try {
        registration();
        return true;
    } catch (const std::exception &error) {
        console << "No se pudo registrar el servicio " << serviceName.toStdString() << ": " << error.what() << '\n';
    } catch (...) {
        console << "No se pudo registrar el servicio " << serviceName.toStdString() << ": error desconocido\n";
    }
    // Flushed only after a failure, so the report line shows at once.
    console.flush();
    return false;
}
