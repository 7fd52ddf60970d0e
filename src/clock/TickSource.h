#pragma once

#include <cstdint>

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
};

} // namespace velmora
