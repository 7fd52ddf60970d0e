#pragma once

#include <QString>

namespace velmora {

// What a follower changes in this copy while it mirrors a server: the clock's
// tempo, time signature, counter and beat sound, and the display's frame, lyric
// line and counter layout. The getters answer with what is shown now, so that
// only a value that differs is set again (an unchanged reply costs no drawing).
class SyncTarget
{
public:
    virtual ~SyncTarget() = default;

    // The tempo trackbar's position (20..240); setting it runs the usual tempo
    // change handling, which in sync-client mode leaves the polling period alone.
    virtual int Tempo() const = 0;
    virtual void SetTempo(int tempo) = 0;

    virtual int Up() const = 0;
    virtual int Down() const = 0;
    virtual void setTimeSignature(int beatsInBar, int beatUnit) = 0;

    virtual QString barText() const = 0;
    virtual QString beatText() const = 0;
    virtual void setCounter(const QString& bar, const QString& beat) = 0;

    // Sounds one beat; in sync-client mode the accent falls on beat "1", and the
    // beat stays silent unless TickCount() > 0 (the tick of the previous reply).
    virtual void PlayBeat() = 0;
    virtual void setTickCount(int tick) = 0;

    // The display: the whole frame 0..11, and the position last drawn.
    virtual void DrawRadar(int frame) = 0;
    virtual int LastDrawnTick() const = 0;
    virtual void setLastDrawnTick(int tick) = 0;

    virtual QString lyric() const = 0;
    virtual void setLyric(const QString& text) = 0;
    virtual void AutoSizeLyrics() = 0;
    virtual void AlignCounter() = 0;
};

} // namespace velmora
