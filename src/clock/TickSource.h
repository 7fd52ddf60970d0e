#pragma once

#include <cstdint>
#include <memory>

namespace velmora {

// One tick as the timer hands it on. The timer keeps a fixed grid of deadlines
// from the moment it starts (a change of period starts a new grid at the last
// deadline), so a tick is known by its number on that grid.
struct TickDue
{
    std::int64_t index = 0; // ticks since the timer started; the first is 0
    // Ticks before this one whose whole period passed without being handed on
    // (a stall): their number moves the count on, they are not delivered.
    int missed = 0;
    double deadlineMs = 0; // this tick's point on the grid, monotonic clock
    double periodMs = 0;   // the grid's period when the tick fell due
    // The first `skipped` of the missed ticks were passed over by a jump of
    // the timeline the ticks follow (a shared session's phase corrected), not
    // slept through: they count, but a beat among them is not sounded late.
    int skipped = 0;
};

// Where the ticks fall while another clock keeps the beat (a shared session):
// the timer's worker asks at every poll, so a change of the other clock's tempo
// or phase moves every tick still to come.
class TickTimeline
{
public:
    virtual ~TickTimeline() = default;
    // The point of the monotonic clock (ms) at which tick `tick` of the
    // timer's run falls due; never earlier than that of the tick before.
    virtual double deadlineMs(std::int64_t tick) const = 0;
};

// What the beat clock needs of its periodic tick source. The real one is
// TThreadTimer; tests drive the clock by hand through a double of this.
class TickSource
{
public:
    virtual ~TickSource() = default;

    // Period in milliseconds, fractional: tick periods are exact, not rounded.
    virtual void SetInterval(double ms) = 0;
    virtual double Interval() const = 0;

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;

    // The ticks follow this timeline instead of a grid of their own, from the
    // next poll on (null: back to the own grid, which goes on from the last
    // deadline at the period set).
    virtual void setTimeline(std::shared_ptr<const TickTimeline> timeline) = 0;
};

} // namespace velmora
