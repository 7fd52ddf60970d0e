#include "TapTempo.h"

#include "TempoMath.h"

#include <algorithm>

namespace velmora {

std::optional<int> TapTempo::tap(double nowMs)
{
    if (!m_taps.empty() && (nowMs - m_taps.back() > ResetGapMs || nowMs <= m_taps.back()))
        m_taps.clear();
    m_taps.push_back(nowMs);
    if (m_taps.size() > std::size_t(MaxTaps)) m_taps.pop_front();
    if (m_taps.size() < 2) return std::nullopt;
    // The mean interval is the span over the number of gaps.
    const double meanMs = (m_taps.back() - m_taps.front()) / double(m_taps.size() - 1);
    const long long tempo = roundHalfEven(60000.0 / meanMs);
    return int(std::clamp<long long>(tempo, MinTempo, MaxTempo));
}

} // namespace velmora
