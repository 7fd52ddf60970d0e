#pragma once

#include "SharedBeat.h"
#include "TickSource.h"

#include <cstdint>
#include <memory>

namespace velmora {

// The ticks of a run that follows a shared beat. From the entry on, the
// count's beats fall on whole beats of the session: the entry tick, which
// carries a beat of the count, on `entryBeat`, and every later tick as far on
// as the count's own rule puts it (the opening beat lasts ten ticks, every
// other beat twelve). The ticks between the last one handed over and the
// entry are spread evenly over the time up to it.
//
// Every deadline is asked of the session when the timer needs it, so a tempo
// or phase change of the session moves the ticks still to come; the fixed
// part is only which tick falls on which beat.
class SharedTicks final : public TickTimeline
{
public:
    struct Entry
    {
        std::int64_t fromTick = -1; // the last tick handed over; −1 at a start
        double fromMs = 0;          // its deadline (at a start: the time of Play)
        std::int64_t entryTick = 1; // the timer tick of the count's next beat
        int entryCount = 1;         // that tick's TickCount (1: the opening beat)
        double entryBeat = 0;       // the shared beat it falls on, a whole one
        int quantum = 4;            // the beats in a bar the beats are numbered for
    };

    SharedTicks(std::shared_ptr<const SharedBeat> beat, const Entry& entry);

    double deadlineMs(std::int64_t tick) const override;
    // When the entry beat falls, as the session stands now.
    double entryMs() const;
    const Entry& entry() const { return m_entry; }

    // Where a tick of the count lies in beats from the opening beat: tick 1 is
    // 0, tick 11 is 1, and every twelve ticks after it one more.
    static double beatsFromOpening(std::int64_t tickCount);
    // The TickCount of the count's next beat after `tickCount`.
    static int nextBeatTick(int tickCount);

private:
    std::shared_ptr<const SharedBeat> m_beat;
    Entry m_entry;
};

} // namespace velmora
