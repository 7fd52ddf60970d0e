#pragma once

#include <deque>
#include <optional>

namespace velmora {

// Tap tempo: the tempo of the taps the user makes, as the mean interval of the
// last ones. Times are milliseconds on any monotonic clock.
class TapTempo
{
public:
    static constexpr int MaxTaps = 8;
    static constexpr double ResetGapMs = 2000; // a longer pause starts over

    // One tap at `nowMs`. Returns the tempo once there are two taps in a row,
    // rounded and clamped to the tempo range; nothing for the first tap.
    std::optional<int> tap(double nowMs);
    void reset() { m_taps.clear(); }

private:
    std::deque<double> m_taps;
};

} // namespace velmora
