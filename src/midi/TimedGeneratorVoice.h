#pragma once

#include "BeatVoice.h"
#include "MidiStream.h"
#include "StreamBuffer.h"

#include <chrono>
#include <mutex>

class TMidiGen;

namespace velmora {

class MidiSystem;
class SoundStatus;

// The note generator as the beat clock and song playback use it, with beats
// that can sound at a given time from any thread.
//
// The beats, and the beats a song's instructions sound again, go to a stream
// of their own on the generator's device (the lane), opened at the first beat
// and kept open while the clock counts, so that a beat can start from the thread that keeps time,
// exactly at its deadline, without the generator's open-play-close round trip
// on the user-interface thread. The generator stays the authority on the
// sound: a beat's buffer is the one its Play would build (preamble,
// instrument, length, device, owner rule), prepared on the user-interface
// thread whenever the clock's state changes. The generator's own stream still
// serves everything else (the settings dialog's test sound); Stop silences
// both.
class TimedGeneratorVoice final : public BeatVoice, public TimedBeats
{
public:
    TimedGeneratorVoice(TMidiGen& generator, MidiSystem& system);

    // BeatVoice, on the user-interface thread. Play sounds the generator's note
    // at once on the lane.
    void Stop() override;
    void SetVolume(int volume) override;
    bool Play() override;
    void SetDuration(quint32 ticks) override;
    void SetInstrument(int instrument) override;

    // TimedBeats.
    void prepareBeats(int barVolume, int beatVolume) override;
    void soundBeatAt(bool barBeat, double atMs) override;
    // Closes the lane, so that the next start opens the device afresh and
    // learns whether it can still be heard (a port unplugged meanwhile).
    void releaseBeats() override;

    // Told whether each beat can be heard: the lane's state as each plan or
    // play finds it. Attempts skipped (another generator owns the device, or
    // a failed device is not retried yet) tell nothing.
    void setSoundStatus(SoundStatus* status) { m_status = status; }

    // Where a time of the monotonic clock in ms lies on std::chrono's steady clock.
    static std::chrono::steady_clock::time_point steadyTime(double ms);

private:
    bool laneReady();
    bool openLane(int device);
    MidiStream::Buffer buildNote(int volume) const;

    TMidiGen& m_generator;
    MidiSystem& m_system;
    SoundStatus* m_status = nullptr;
    MidiStream m_lane;
    int m_laneDevice = 0;
    std::chrono::steady_clock::time_point m_nextOpenAttempt{};

    // What the prepared beats were built from, so that a plan that changes
    // nothing of the sound costs no build.
    struct Recipe
    {
        GeneratorSettings settings;
        int note = 0;
        quint32 duration = 0;
        int barVolume = -1;
        int beatVolume = -1;
        friend bool operator==(const Recipe&, const Recipe&) = default;
    };
    Recipe m_recipe;

    std::mutex m_mutex; // the prepared beats, which any thread may sound
    MidiStream::Buffer m_barBeat;
    MidiStream::Buffer m_beat;
};

} // namespace velmora
