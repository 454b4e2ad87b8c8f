#pragma once

#include <QString>

#include <functional>
#include <ostream>

// Start-up registration of one platform service. A failure is reported as one console line
// naming the service and the error; start-up then goes on without that service.
// Returns whether the registration succeeded.
bool registerPlatformService(const QString &serviceName, const std::function<void()> &registration,
                             std::ostream &console);
