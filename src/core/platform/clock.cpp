/*
 * Reads wall-clock time in microseconds unless a test has pinned it; now() and today() both derive
 * from nowMicros(), so pinning moves all three.
 */
#include "core/platform/clock.h"

#include <chrono>

namespace {
std::optional<qint64> &fixedMicros()
{
    static std::optional<qint64> value;
    return value;
}
} // namespace

qint64 Clock::nowMicros()
{
    if (const auto &fixed = fixedMicros())
        return *fixed;
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QDateTime Clock::now()
{
    // Integer division truncates to milliseconds, for example 5123456 µs gives 5123 ms.
    return QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000, Qt::LocalTime);
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixedForTesting(std::optional<qint64> microsSinceEpoch)
{
    fixedMicros() = microsSinceEpoch;
}
