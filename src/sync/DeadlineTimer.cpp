#include "DeadlineTimer.h"

#include "ThreadTimer.h"
#include "TimerSchedule.h"

#include <QMetaObject>

#include <chrono>
#include <cmath>


namespace velmora {

namespace {

// The steady clock's time point for a reading of SteadyClock: both read the
// system's monotonic clock.
std::chrono::steady_clock::time_point steadyPoint(double ms)
{
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(std::llround(ms * 1e6)));
}

} // namespace

DeadlineTimer::DeadlineTimer(QObject* parent) : QObject(parent) {}

DeadlineTimer::~DeadlineTimer()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable()) m_worker.join();
    // A call still queued for this object is dropped with it.
}

double DeadlineTimer::nowMs() const
{
    return SteadyClock().nowMs();
}

void DeadlineTimer::scheduleAt(double deadlineMs, std::function<void()> due)
{
    // The worker starts with the first deadline: most runs never follow a server.
    if (!m_worker.joinable()) {
        m_worker = std::thread([this] {
            // Wake-ups at the deadline and ahead of the ordinary threads where
            // the system allows it, as the beat clock's worker.
            applyThreadPriority(tpHigher);
            run();
        });
    }
    m_due = std::move(due);
    {
        std::lock_guard lock(m_mutex);
        m_deadlineMs = deadlineMs;
        m_armed = true;
        ++m_generation;
    }
    m_changed.notify_all();
}

void DeadlineTimer::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        ++m_generation;
    }
    m_changed.notify_all();
}

void DeadlineTimer::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        const double deadline = m_deadlineMs;
        const std::uint64_t generation = m_generation;
        m_changed.wait_until(lock, steadyPoint(deadline));
        // Woken early, or the deadline was changed meanwhile: look again.
        if (m_quit || !m_armed || m_generation != generation) continue;
        if (SteadyClock().nowMs() < deadline) continue;
        m_armed = false;
        QMetaObject::invokeMethod(
            this, [this, generation] { deliver(generation); }, Qt::QueuedConnection);
    }
}

void DeadlineTimer::deliver(std::uint64_t generation)
{
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation) return; // replaced or cancelled on the way
    }
    // Taken out first: the call may set the next deadline.
    const std::function<void()> due = m_due;
    if (due) due();
}

} // namespace velmora
