/*
 * Turns timer ticks into deadlines on a shared beat: ticks up to the last one handed over keep its
 * time, ticks before the entry are spread evenly toward it, and later ticks fall where the session
 * puts their beat.
 */
#include "SharedTicks.h"

#include "TempoMath.h"

namespace velmora {

SharedTicks::SharedTicks(std::shared_ptr<const SharedBeat> beat, const Entry& entry)
    : m_beat(std::move(beat)), m_entry(entry)
{
}

double SharedTicks::beatsFromOpening(std::int64_t tickCount)
{
    constexpr int SecondBeatTick = TicksPerBeat - 1; // 11
    // Tick 6 is (6 - 1) / (11 - 1) = 0.5 beat in; tick 23 is 1 + 12 / 12 = 2.
    if (tickCount <= SecondBeatTick) return double(tickCount - 1) / (SecondBeatTick - 1);
    return 1.0 + double(tickCount - SecondBeatTick) / TicksPerBeat;
}

int SharedTicks::nextBeatTick(int tickCount)
{
    if (tickCount < 1) return 1;
    int t = tickCount + 1;
    // From tick 1 this stops at 11, from 11 at 23.
    while ((t + 1) % TicksPerBeat != 0)
        ++t;
    return t;
}

double SharedTicks::entryMs() const
{
    return m_beat->timeAt(m_entry.entryBeat, m_entry.quantum);
}

double SharedTicks::deadlineMs(std::int64_t tick) const
{
    const Entry& e = m_entry;
    if (tick <= e.fromTick) return e.fromMs;
    if (tick < e.entryTick) {
        const double share = double(tick - e.fromTick) / double(e.entryTick - e.fromTick);
        return e.fromMs + (entryMs() - e.fromMs) * share;
    }
    const std::int64_t count = e.entryCount + (tick - e.entryTick);
    const double beat = e.entryBeat + beatsFromOpening(count) - beatsFromOpening(e.entryCount);
    return m_beat->timeAt(beat, e.quantum);
}

} // namespace velmora
