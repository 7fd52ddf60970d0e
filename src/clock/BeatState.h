#pragma once

#include "HighResTimer.h"

#include <QString>

namespace velmora {

// The part of the beat clock's state that other threads may see (the sync
// server builds its replies from it). The clock works on a private copy and
// publishes the whole of it in one step when an operation is complete, so a
// reader never sees a bar number from before a bar line with a beat number
// from after it.
struct BeatState
{
    int tempo = 20;
    int beatsInBar = 4;
    int beatUnit = 4;
    QString barText = QStringLiteral("-1");
    QString beatText = QStringLiteral("1");
    QString lyric;
    bool playing = false;
    bool paused = false;
    // Restarted at every beat; readers take a copy and stop the copy.
    THighResTimer beatStopwatch;

    // Equal when everything but the stopwatch is equal.
    bool sameShownState(const BeatState& other) const
    {
        return tempo == other.tempo && beatsInBar == other.beatsInBar &&
               beatUnit == other.beatUnit && barText == other.barText &&
               beatText == other.beatText && lyric == other.lyric && playing == other.playing &&
               paused == other.paused;
    }
};

// One consistent reading of the published state, taken under the clock's lock.
struct BeatSnapshot
{
    int tempo = 0;
    int beatsInBar = 4;
    int beatUnit = 4;
    QString barText;
    QString beatText;
    QString lyric;
    bool playing = false;
    bool paused = false;
    double msSinceBeat = 0; // the beat stopwatch, read with the rest
};

// How beats sound: the volumes (0..100) of bar beats and of the other beats,
// and the instrument free play starts with. The settings provide it; the clock
// has no defaults of its own.
struct BeatSound
{
    int barVolume = 0;
    int beatVolume = 0;
    int instrument = 0;
    friend bool operator==(const BeatSound&, const BeatSound&) = default;
};

} // namespace velmora
