#include "BeatKeeper.h"

#include "TempoMath.h"

namespace velmora {

BeatKeeper::BeatKeeper(TimedBeats& beats) : m_beats(beats) {}

void BeatKeeper::plan(const BeatPlan& plan)
{
    // The sounds first, outside the lock: a beat kept meanwhile sounds as it
    // was prepared before. Nothing is prepared (no device opened) for a clock
    // that does not count.
    if (plan.counting) m_beats.prepareBeats(plan.barVolume, plan.beatVolume);
    bool stopped = false;
    {
        std::lock_guard lock(m_mutex);
        stopped = !plan.counting && m_plan.counting;
        if (plan.run != m_plan.run) m_kept = -1;
        m_plan = plan;
        m_position = {plan.tickCount, plan.beatCount, plan.barCount, plan.shownBeat, false};
        m_positionTick = plan.lastTick;
    }
    // After the plan, so that no beat is kept on a lane that has gone.
    if (stopped) m_beats.releaseBeats();
}

BeatKeeper::Beat BeatKeeper::step(Position& at, const BeatPlan& plan)
{
    ++at.tickCount;
    // The opening beat, ten ticks before the second: a bar beat, unless it
    // joined a shared bar in the middle.
    if (at.tickCount == 1) return at.beatCount % plan.beatsInBar == 0 ? Beat::Bar : Beat::Ordinary;
    if ((at.tickCount + 1) % TicksPerBeat != 0 || at.ended) return Beat::None;
    ++at.beatCount;
    // Before the counter moves: a bar beat follows a beat that closed a bar.
    const Beat beat = at.shownBeat == plan.beatsInBar ? Beat::Bar : Beat::Ordinary;
    const int up = plan.beatsInBar;
    if (at.beatCount % up == 0) {
        ++at.barCount;
        // The beat that opens the bar after the song's last one sounds, and the
        // song stops on it.
        if (plan.songEndBar && *plan.songEndBar + 2 == at.barCount) at.ended = true;
    }
    at.shownBeat = at.beatCount % up + 1;
    return beat;
}

void BeatKeeper::keep(const TickDue& due)
{
    std::lock_guard lock(m_mutex);
    if (!m_plan.counting || due.index <= m_kept) {
        m_kept = std::max(m_kept, due.index);
        return;
    }
    // Ticks a jump of a shared timeline passed over count without a sound.
    const std::int64_t firstHeard = due.index - due.missed + due.skipped;
    for (std::int64_t tick = m_positionTick + 1; tick <= due.index; ++tick) {
        m_positionTick = tick;
        if (m_plan.paused) continue; // swallowed: the count does not move
        const Beat beat = step(m_position, m_plan);
        if (beat == Beat::None || tick <= m_kept || tick < firstHeard || !m_plan.audible) continue;
        const double deadline = due.deadlineMs - double(due.index - tick) * due.periodMs;
        m_beats.soundBeatAt(beat == Beat::Bar, deadline);
    }
    m_kept = due.index;
}

} // namespace velmora
