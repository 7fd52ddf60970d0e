/*
 * Reads std::chrono's steady_clock in nanoseconds for a stopwatch that holds only a start and a
 * stop reading. Start and startAt set both readings to the same point, so the watch reads zero
 * until Stop.
 */
#include "HighResTimer.h"

#include <chrono>

namespace {
std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Elapsed divides by this, so 12 hours read 0.5.
constexpr double NsPerDay = 86'400.0 * 1e9;
} // namespace

void THighResTimer::Start()
{
    FStartCount = nowNs();
    FStopCount = FStartCount;
}

void THighResTimer::startAt(std::int64_t steadyNs)
{
    FStartCount = steadyNs;
    FStopCount = steadyNs;
}

void THighResTimer::Stop()
{
    FStopCount = nowNs();
}

double THighResTimer::Elapsed() const
{
    return double(FStopCount - FStartCount) / NsPerDay;
}

double THighResTimer::elapsedMs() const
{
    return double(FStopCount - FStartCount) / 1e6;
}
