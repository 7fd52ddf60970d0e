#include "TimerSchedule.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>

namespace velmora {

double SteadyClock::nowMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void SteadyClock::sleepUntilMs(double deadlineMs)
{
    timespec ts{};
    const double secs = deadlineMs / 1e3;
    ts.tv_sec = time_t(secs);
    ts.tv_nsec = long((deadlineMs - double(ts.tv_sec) * 1e3) * 1e6);
    if (ts.tv_nsec >= 1'000'000'000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1'000'000'000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

namespace {

// The deadlines: tick n falls due at anchor + (n − anchorIndex) × period.
// Deadlines are computed from the anchor, not added up one by one, so that a
// long run does not gather rounding error.
struct TickGrid
{
    double anchor = 0;
    std::int64_t anchorIndex = 0;
    double period = 0;

    double deadline(std::int64_t n) const
    {
        return anchor + double(n - anchorIndex) * std::max(period, 0.0);
    }

    // A new period applies from the last deadline: the grid starts again there.
    void follow(double newPeriod, std::int64_t next)
    {
        if (newPeriod == period) return;
        if (next > 0) {
            anchor = deadline(next - 1);
            anchorIndex = next - 1;
        }
        period = newPeriod;
    }

    // The tick whose period holds `now` (at least `from`, which is due).
    std::int64_t tickAt(double now, std::int64_t from) const
    {
        auto n = anchorIndex + std::int64_t(std::floor((now - anchor) / period));
        n = std::max(n, from);
        while (deadline(n + 1) <= now)
            ++n;
        while (n > from && deadline(n) > now)
            --n;
        return n;
    }
};

} // namespace

void runTimerLoop(MonotonicClock& clock, const TimerLoopHooks& hooks)
{
    TickGrid grid{clock.nowMs(), 0, hooks.interval()};
    std::shared_ptr<const TickTimeline> timeline;
    std::int64_t next = 0; // the next tick to fall due
    double lastDeadline = grid.anchor;
    bool owing = false; // a tick fell due and has not been handed over yet
    TickDue owed;
    double lastPoll = -std::numeric_limits<double>::infinity();
    while (!hooks.stopRequested()) {
        std::shared_ptr<const TickTimeline> latest = hooks.timeline ? hooks.timeline() : nullptr;
        if (timeline && !latest) {
            // Back to the own grid: it goes on from the last deadline.
            grid.anchor = lastDeadline;
            grid.anchorIndex = next - 1;
            grid.period = hooks.interval();
        }
        timeline = std::move(latest);
        if (!timeline) grid.follow(hooks.interval(), next);
        const auto deadline = [&](std::int64_t n) {
            return timeline ? timeline->deadlineMs(n) : grid.deadline(n);
        };
        // With a period of 0 or less a tick falls due at every poll, but only
        // once the previous one has been taken.
        const bool paced = timeline || grid.period > 0;
        const double now = clock.nowMs();
        if (now >= deadline(next) && (paced || !owing)) {
            std::int64_t current = next;
            if (timeline) {
                // A timeline that jumped ahead (a new phase) leaves ticks
                // behind at once, as a stall does; never too many to count.
                for (int guard = 0; guard < 100000 && deadline(current + 1) <= now; ++guard)
                    ++current;
            } else if (paced) {
                current = grid.tickAt(now, next);
            }
            const double dueAt = deadline(current);
            const double period =
                timeline ? (current > 0 ? dueAt - deadline(current - 1) : 0.0) : grid.period;
            // Passed ticks that were not yet due at the last poll were passed
            // over by the timeline, not slept through.
            int skipped = 0;
            if (timeline)
                while (next + skipped < current && deadline(next + skipped) < lastPoll)
                    ++skipped;
            const TickDue due{current, int(current - next), dueAt, period, skipped};
            if (hooks.keep) hooks.keep(due);
            // The ticks not handed over: the one owed so far, the ones the
            // worker slept through, and this one, which stands for them all.
            owed = {current, owing ? owed.missed + int(current - owed.index) : due.missed,
                    due.deadlineMs, due.periodMs};
            owing = true;
            next = current + 1;
            lastDeadline = dueAt;
            if (!paced) {
                grid.anchor = now;
                grid.anchorIndex = next;
            }
        }
        lastPoll = now;
        if (owing && !hooks.stopRequested() && hooks.handOver(owed)) owing = false;

        // Wait, polling, for the next deadline; a tick still owed is offered
        // again at every poll.
        if (hooks.stopRequested()) return;
        if (hooks.ultraPrecise()) continue;
        const double polled = clock.nowMs();
        const double target = paced ? deadline(next) : polled + 1.0;
        if (target > polled) clock.sleepUntilMs(std::min(polled + 1.0, target));
    }
}

} // namespace velmora
