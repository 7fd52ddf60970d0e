#pragma once

#include <QtGlobal>

namespace velmora {

// What the beat clock and song playback ask of the note generator. The
// application passes its TMidiGen through GeneratorVoice; tests may record calls.
class BeatVoice
{
public:
    virtual ~BeatVoice() = default;
    virtual void Stop() = 0;
    virtual void SetVolume(int volume) = 0;
    virtual bool Play() = 0;
    virtual void SetDuration(quint32 ticks) = 0; // in the generator's 10 ms ticks
    virtual void SetInstrument(int instrument) = 0;
};

template <class Generator> class GeneratorVoice final : public BeatVoice
{
public:
    explicit GeneratorVoice(Generator& generator) : m_generator(generator) {}
    void Stop() override { m_generator.Stop(); }
    void SetVolume(int volume) override { m_generator.SetVolume(volume); }
    bool Play() override { return m_generator.Play(); }
    void SetDuration(quint32 ticks) override { m_generator.SetDuration(ticks); }
    void SetInstrument(int instrument) override { m_generator.SetInstrument(instrument); }

private:
    Generator& m_generator;
};

// Beats sounded at a given time from any thread: the way the thread that keeps
// time (or anything else that knows when a beat falls, such as a follower of
// another metronome) sounds a beat exactly when it falls, instead of when the
// user-interface thread gets round to it.
class TimedBeats
{
public:
    virtual ~TimedBeats() = default;
    // The user-interface thread: how the two kinds of beat sound from now on,
    // with the generator's current setting and these volumes (0..100).
    virtual void prepareBeats(int barVolume, int beatVolume) = 0;
    // Any thread: sounds the prepared bar beat or ordinary beat with its first
    // events at atMs on the monotonic clock (SteadyClock, std::chrono's
    // steady_clock), first silencing the beat before it at that time. A time
    // already past sounds at once.
    virtual void soundBeatAt(bool barBeat, double atMs) = 0;
    // The user-interface thread: the clock stopped counting; nothing sounds
    // until beats are prepared again, and the device may be let go meanwhile.
    virtual void releaseBeats() {}
};

} // namespace velmora
