/*
 * Every setter goes through set(), which clamps bar and beat, stores all three values and emits
 * changed() only when one of them differs.
 */
#include "Timeline.h"

#include <algorithm>

namespace velmora {

QString Timeline::Position() const
{
    return QStringLiteral("%1.%2").arg(m_bar).arg(m_beat);
}

void Timeline::setBar(int bar)
{
    set(bar, m_beat, m_limit);
}

void Timeline::setBeat(int beat)
{
    set(m_bar, beat, m_limit);
}

void Timeline::moveTo(int bar, int beat)
{
    set(bar, beat, m_limit);
}

void Timeline::scrollTo(int bar)
{
    set(bar, FirstBeat, m_limit);
}

void Timeline::EnlargeButtonClick()
{
    set(m_bar, m_beat, m_limit + EnlargeStep);
}

void Timeline::set(int bar, int beat, int limit)
{
    // The bar is clamped against the new limit: setBar(150) under limit 100 stores 100, and a
    // negative bar stores 0.
    bar = std::clamp(bar, FirstBar, limit);
    beat = std::clamp(beat, FirstBeat, LastBeat);
    if (bar == m_bar && beat == m_beat && limit == m_limit) return;
    m_bar = bar;
    m_beat = beat;
    m_limit = limit;
    Q_EMIT changed();
}

} // namespace velmora
