#pragma once

#include "BeatClock.h"
#include "BeatKeeper.h"
#include "MidiGen.h"
#include "SongPlayer.h"
#include "SoundStatus.h"
#include "ThreadTimer.h"
#include "TimedGeneratorVoice.h"

#include <memory>
#include <thread>

namespace velmora {

class LiveSettings;
class MidiSystem;

// What keeps and sounds the beat, without a window: the note generator (MIDI),
// the periodic timer (Timer), the beat clock and song playback, wired to each
// other and to the live settings. The main window owns one and shows it.
//
// The beats sound from the timer's worker thread at their deadlines (the
// keeper, through the generator's timed voice); the clock counts, draws and
// applies song instructions on the user-interface thread as the ticks reach it.
//
// Members are destroyed in reverse order: song playback and the clock go before
// the timer stops its worker, the keeper and the voice after it, and the
// generator goes last.
class BeatEngine
{
public:
    BeatEngine(MidiSystem& midi, LiveSettings& settings);
    ~BeatEngine();

    TMidiGen& MIDI() { return *m_midi; }
    TThreadTimer& Timer() { return *m_timer; }
    BeatClock& clock() { return *m_clock; }
    SongPlayer& songs() { return *m_songs; }
    // Sounds a beat at a given time from any thread (see TimedBeats).
    TimedBeats& timedBeats() { return *m_voice; }
    // Whether the beats can be heard: every beat's play reports to it.
    SoundStatus& soundStatus() { return *m_soundStatus; }

    // Tries the selected output on a thread of its own: a synthesizer loads
    // its soundfont and opens its audio device there instead of in the first
    // beat, and the sound status learns whether beats can be heard before the
    // first play. The answer arrives on this object's thread.
    void checkOutput();

private:
    MidiSystem& m_system;
    std::unique_ptr<SoundStatus> m_soundStatus;
    std::unique_ptr<TMidiGen> m_midi;
    std::unique_ptr<TimedGeneratorVoice> m_voice;
    std::unique_ptr<BeatKeeper> m_keeper;
    std::unique_ptr<TThreadTimer> m_timer;
    std::unique_ptr<BeatClock> m_clock;
    std::unique_ptr<SongPlayer> m_songs;
    std::thread m_outputCheck;
};

} // namespace velmora
