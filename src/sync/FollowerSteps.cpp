/*
 * Applies the setting fields that every follower handles alike, and draws the frame for a tick;
 * each step changes the target only where the value differs.
 */
#include "FollowerSteps.h"

#include "SyncTarget.h"
#include "TempoMath.h"

namespace velmora {

bool applySettingField(SyncTarget& t, const FieldApplication& field)
{
    switch (field.field) {
    case SyncField::Tempo:
        if (field.number != t.Tempo()) t.SetTempo(field.number);
        return true;
    case SyncField::BeatsInBar:
        if (field.number != t.Up()) t.setTimeSignature(field.number, t.Down());
        return true;
    case SyncField::BeatUnit:
        if (field.number != t.Down()) t.setTimeSignature(t.Up(), field.number);
        return true;
    case SyncField::Lyric:
        if (field.lyric != t.lyric()) {
            t.setLyric(field.lyric);
            t.AutoSizeLyrics();
        }
        return true;
    // False tells the caller to handle this field itself.
    default:
        return false;
    }
}

void showTick(SyncTarget& t, int tick)
{
    // Set even when the frame is skipped, so TickCount always holds the latest tick.
    t.setTickCount(tick);
    if (tick == t.LastDrawnTick()) return;
    // Wraps negative ticks into one beat: with twelve ticks per beat, -1 gives (-1 % 12 + 12) % 12
    // = 11.
    t.DrawRadar((tick % TicksPerBeat + TicksPerBeat) % TicksPerBeat);
    t.setLastDrawnTick(tick);
}

} // namespace velmora
