#pragma once

namespace velmora {

// A beat kept together with other programs (an Ableton Link session): the
// beats on the monotonic clock, numbered so that their phase at any number of
// beats to the bar is the bar phase that everyone in the session shares. The
// answers follow the session's tempo and phase as they change; any thread may
// ask.
class SharedBeat
{
public:
    virtual ~SharedBeat() = default;

    // The beat at this time of the monotonic clock (ms, as SteadyClock reads
    // it). Taken modulo `quantum` (into [0, quantum)), it is the session's
    // phase in a bar of that many beats.
    virtual double beatAt(double ms, int quantum) const = 0;
    // The time of a beat so numbered, at the session's tempo now.
    virtual double timeAt(double beat, int quantum) const = 0;
    // Velmora starts playing with its opening beat at `ms`. Where nobody else
    // keeps the beat, the session's bar begins there, so that a metronome
    // alone starts at once with a whole count-in bar; where others do, their
    // bar stands and nothing changes.
    virtual void startBarAt(double ms, int quantum) = 0;
};

} // namespace velmora
