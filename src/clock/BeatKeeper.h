#pragma once

#include "BeatVoice.h"
#include "TickSource.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace velmora {

// Where the beat clock stands after the last tick it handled, and what it needs
// of the beats to come: everything the thread that keeps time needs to know
// which of the next ticks carry a beat and whether it is a bar beat.
struct BeatPlan
{
    std::uint64_t run = 0;      // changes at every start: tick numbers begin again
    bool counting = false;      // playing in free or song mode
    bool paused = false;        // ticks are swallowed: the count stands still
    bool audible = false;       // the sound switch is on and Velmora is active
    std::int64_t lastTick = -1; // the timer tick handled last; -1 before the first
    int tickCount = -1;         // TickCount, BeatCount and BarCount after it
    int beatCount = 0;
    int barCount = -1;
    int shownBeat = 1; // the beat number on the counter (0: not a number)
    int beatsInBar = 4;
    std::optional<int> songEndBar; // song mode: the song ends when this bar + 2 begins
    int barVolume = 0;
    int beatVolume = 0;
};

// Sounds every beat at its deadline from the timer's worker thread, so that a
// busy user-interface thread delays the counter and the display but never the
// sound. The beat clock stays the authority on the count: after every tick it
// handles and every change it publishes a plan, and the keeper counts on from
// the latest plan by the clock's own rules (a beat on tick 1 and on every tick
// before a multiple of twelve, the accent when the counter showed the last beat
// of a bar, the song's end). Each timer tick is kept once: a plan that arrives
// late (the interface thread was behind) changes the beats still to come, never
// sounds one again.
class BeatKeeper
{
public:
    explicit BeatKeeper(TimedBeats& beats);

    // The user-interface thread.
    void plan(const BeatPlan& plan);

    // The timer's worker: ticks up to due.index have fallen due (the ones it
    // slept through included); each beat among them sounds at its deadline, or
    // at once if that has passed.
    void keep(const TickDue& due);

private:
    struct Position
    {
        int tickCount = -1;
        int beatCount = 0;
        int barCount = -1;
        int shownBeat = 1;
        bool ended = false; // the song's last beat has sounded
    };
    enum class Beat
    {
        None,
        Bar,
        Ordinary
    };
    // One tick by the clock's rules, from a position that is not paused.
    static Beat step(Position& at, const BeatPlan& plan);

    TimedBeats& m_beats;
    std::mutex m_mutex;
    BeatPlan m_plan;
    Position m_position; // the count at timer tick m_positionTick
    std::int64_t m_positionTick = -1;
    std::int64_t m_kept = -1; // the last timer tick kept in this run
};

} // namespace velmora
