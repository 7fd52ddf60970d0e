// The beat clock following a beat shared with other programs (an Ableton Link
// session): joining it at a start, leaving it, and keeping the bar's phase when
// the number of beats in a bar changes. The rest of the clock is in BeatClock.cpp.
#include "BeatClock.h"

#include "TempoMath.h"
#include "TimerSchedule.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A join never takes a beat closer than this: the timer's worker has to see it coming.
constexpr double JoinLeadMs = 2.0;
// A shared beat read this close below a whole beat counts as that beat.
constexpr double WholeBeatTolerance = 1e-4;

int positiveModulo(long long value, int modulus)
{
    return int(((value % modulus) + modulus) % modulus);
}

double monotonicNowMs()
{
    return SteadyClock().nowMs();
}

} // namespace

bool BeatClock::sharing() const
{
    return m_shared != nullptr && m_mode != PlayMode::SyncClient;
}

void BeatClock::setSharedBeat(std::shared_ptr<SharedBeat> beat)
{
    const Change change(*this);
    m_shared = std::move(beat);
    if (!m_state.playing || m_mode == PlayMode::SyncClient) return;
    if (!m_shared)
        leaveSharedBeat();
    else if (!m_state.paused) // a paused count joins when it resumes
        joinSharedBeat(false);
}

// The ticks from here on follow the shared beat. At a start the count adapts
// to the session: its opening beat is the session's next beat, numbered by
// its place in the session's bar, so the count-in bar ends on the session's
// bar line. A running count keeps its numbers and waits instead for the
// session beat that has its next beat's place in the bar, so that nothing of
// a song is skipped.
void BeatClock::joinSharedBeat(bool atStart)
{
    const int up = m_state.beatsInBar;
    const double now = monotonicNowMs();
    SharedTicks::Entry entry;
    if (atStart) {
        m_shared->startBarAt(now + tickInterval(), up);
        entry.fromTick = -1;
        entry.fromMs = now;
    } else {
        entry.fromTick = m_lastTimerTick;
        entry.fromMs = std::min(m_lastTickMs, now);
    }
    entry.entryCount = SharedTicks::nextBeatTick(m_tickCount);
    entry.entryTick = entry.fromTick + (entry.entryCount - m_tickCount);
    entry.quantum = up;
    long long beat =
        std::llround(std::ceil(m_shared->beatAt(now + JoinLeadMs, up) - WholeBeatTolerance));
    if (atStart) {
        m_beatCount = positiveModulo(beat, up);
        setCounterTexts(m_state.barText, QString::number(m_beatCount + 1));
    } else {
        const int wanted = (entry.entryCount == 1 ? m_beatCount : m_beatCount + 1) % up;
        while (positiveModulo(beat, up) != wanted)
            ++beat;
    }
    entry.entryBeat = double(beat);
    auto ticks = std::make_shared<const SharedTicks>(m_shared, entry);
    m_sharedTicks = ticks;
    m_timer.setTimeline(std::move(ticks));
}

void BeatClock::leaveSharedBeat()
{
    m_sharedTicks.reset();
    m_timer.setTimeline(nullptr);
}

// Free play with a new number of beats in a bar: the counter moves to the
// session's phase in a bar of that many beats at once, so that the next bar
// line is the session's. The ticks stay where they are (whole beats are the
// same for every bar length). A song keeps its own bars.
void BeatClock::alignBarToSharedBeat()
{
    if (!m_sharedTicks || m_mode != PlayMode::Free || !m_state.playing) return;
    const int up = m_state.beatsInBar;
    // The beat the counter shows: the last one counted, or the opening beat to come.
    const bool opened = m_tickCount >= 1;
    const double shownMs = opened ? m_lastBeatMs : m_sharedTicks->entryMs();
    const int phase = positiveModulo(std::llround(m_shared->beatAt(shownMs, up)), up);
    if (!opened)
        m_beatCount = phase;
    else
        m_beatCount += positiveModulo(phase - m_beatCount, up);
    setCounterTexts(m_state.barText, QString::number(m_beatCount % up + 1));
}

} // namespace velmora
