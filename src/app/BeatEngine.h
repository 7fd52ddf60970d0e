#pragma once

#include "BeatClock.h"
#include "BeatVoice.h"
#include "MidiGen.h"
#include "SongPlayer.h"
#include "ThreadTimer.h"

#include <memory>

namespace velmora {

class LiveSettings;
class MidiSystem;

// What keeps and sounds the beat, without a window: the note generator (MIDI),
// the periodic timer (Timer), the beat clock and song playback, wired to each
// other and to the live settings. The main window owns one and shows it.
//
// Members are destroyed in reverse order: song playback and the clock go before
// the timer stops its worker, and the generator goes last.
class BeatEngine
{
public:
    BeatEngine(MidiSystem& midi, LiveSettings& settings);
    ~BeatEngine();

    TMidiGen& MIDI() { return *m_midi; }
    TThreadTimer& Timer() { return *m_timer; }
    BeatClock& clock() { return *m_clock; }
    SongPlayer& songs() { return *m_songs; }

private:
    std::unique_ptr<TMidiGen> m_midi;
    std::unique_ptr<GeneratorVoice<TMidiGen>> m_voice;
    std::unique_ptr<TThreadTimer> m_timer;
    std::unique_ptr<BeatClock> m_clock;
    std::unique_ptr<SongPlayer> m_songs;
};

} // namespace velmora
