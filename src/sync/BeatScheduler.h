#pragma once

#include <functional>

namespace velmora {

// When a predicted beat falls: a monotonic clock and one deadline at a time. The
// predictive follower asks for nothing else, so the beat can move to another
// timing path (sounding from the timing thread itself) without the follower
// changing; tests give it a clock they move by hand.
class BeatScheduler
{
public:
    virtual ~BeatScheduler() = default;

    // The monotonic clock in milliseconds (fractional), the one the client stamps
    // its requests and arrivals with.
    virtual double nowMs() const = 0;
    // Calls `due` on the scheduler's own thread once the clock reads deadlineMs;
    // replaces a deadline still waiting. A deadline already past is due at once.
    virtual void scheduleAt(double deadlineMs, std::function<void()> due) = 0;
    // The waiting deadline, if any, is dropped: `due` is not called for it.
    virtual void cancel() = 0;
};

} // namespace velmora
