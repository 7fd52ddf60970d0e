#pragma once

#include "TickSource.h"

#include <functional>
#include <memory>

namespace velmora {

// Time as the timer's worker sees it: a monotonic clock in milliseconds that it
// can sleep on. Tests substitute a clock they control.
class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual double nowMs() const = 0;
    // Sleeps until the clock reads at least deadlineMs (may wake a little late).
    virtual void sleepUntilMs(double deadlineMs) = 0;
};

// The system's steady clock (CLOCK_MONOTONIC, the clock of std::chrono's
// steady_clock), sleeping to absolute deadlines so that sleep overshoot is never
// added on top of the period.
class SteadyClock final : public MonotonicClock
{
public:
    double nowMs() const override;
    void sleepUntilMs(double deadlineMs) override;
};

// What one worker loop reads and calls. Interval and precision are read at every
// poll so that a change applies to the period already under way.
struct TimerLoopHooks
{
    std::function<double()> interval;    // period in ms
    std::function<bool()> ultraPrecise;  // poll without sleeping
    std::function<bool()> stopRequested; // this worker's own stop request
    // Where the ticks fall while another clock keeps the beat; null (or no
    // hook): the loop's own grid. May be empty.
    std::function<std::shared_ptr<const TickTimeline>()> timeline;
    // Called on the worker as soon as a tick has fallen due, whatever the
    // user-interface thread is doing: the place to keep time (sound the beat).
    // `missed` counts the ticks the worker itself slept through. May be empty.
    std::function<void(const TickDue&)> keep;
    // Offers the tick to the user-interface thread without waiting; false while
    // that thread is still handling the previous one.
    std::function<bool(const TickDue&)> handOver;
};

// The worker loop of the periodic timer.
//
// The ticks keep the grid fixed when the loop starts: tick n falls due at
// start + n × Interval; a change of Interval starts a new grid at the last
// deadline. The wait polls until the next deadline, sleeping at most 1 ms per
// poll (the last sleep ends on the deadline) or, in ultra-precise mode, not at
// all. The first tick comes at once.
//
// While a timeline is given, the deadlines are the timeline's, asked afresh at
// every poll; when it is taken away, the own grid goes on from the last
// deadline at the current Interval.
//
// A tick is handed over as soon as it can be, and never more than one at a
// time: while the user-interface thread still handles one, the ticks falling
// due meanwhile wait, and when it is free again the latest of them is handed
// over at once, carrying the number of the earlier ones it stands for. So a
// stall delays a tick but never moves the grid, and ticks are never delivered
// in a burst. keep() sees every tick at its deadline meanwhile.
void runTimerLoop(MonotonicClock& clock, const TimerLoopHooks& hooks);

} // namespace velmora
