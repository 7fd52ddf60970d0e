#include "SyncFollower.h"

#include "SyncTarget.h"
#include "TempoMath.h"

#include <algorithm>
#include <limits>

namespace velmora {

int syncTick(int msIntoBeat, int tempo, int beatUnit)
{
    // A target clamps what it is given, but a zero here would divide by zero.
    tempo = std::max(tempo, 1);
    beatUnit = std::max(beatUnit, 1);
    const double beatMs = 60000.0 / tempo * 4 / beatUnit;
    const double tick = roundHalfEven(double(msIntoBeat) * TicksPerBeat / beatMs);
    // A hostile time into the beat must not overflow the tick count.
    return int(std::clamp(tick, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

void LiteralFollower::follow(const SyncReading& reading, const SyncArrival& arrival)
{
    for (const FieldApplication& field : reading.fields)
        apply(field, arrival.halfRoundTripMs);
    // The counter is laid out once for the whole piece, after its last field.
    if (!reading.fields.isEmpty()) m_target.AlignCounter();
}

void LiteralFollower::apply(const FieldApplication& field, int halfRoundTripMs)
{
    SyncTarget& t = m_target;
    switch (field.field) {
    case SyncField::Tempo:
        if (field.number != t.Tempo()) t.SetTempo(field.number);
        break;
    case SyncField::BeatsInBar:
        if (field.number != t.Up()) t.setTimeSignature(field.number, t.Down());
        break;
    case SyncField::BeatUnit:
        if (field.number != t.Down()) t.setTimeSignature(t.Up(), field.number);
        break;
    case SyncField::Bar: {
        const QString bar = QString::number(field.number);
        if (bar != t.barText()) t.setCounter(bar, t.beatText());
        break;
    }
    case SyncField::Beat: {
        const QString beat = QString::number(field.number);
        if (beat != t.beatText()) {
            t.setCounter(t.barText(), beat);
            t.PlayBeat(); // TickCount still holds the previous reply's tick here
        }
        break;
    }
    case SyncField::Running:
        break; // the time into the beat already says all a follower needs
    case SyncField::MsIntoBeat: {
        // Widened first: a hostile field near the integer limit plus the round trip.
        const qint64 ms = qint64(field.number) + halfRoundTripMs;
        const int msIntoBeat = int(std::clamp<qint64>(ms, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
        const int tick = syncTick(msIntoBeat, t.Tempo(), t.Down());
        t.setTickCount(tick);
        if (tick != t.LastDrawnTick()) {
            t.DrawRadar((tick % TicksPerBeat + TicksPerBeat) % TicksPerBeat);
            t.setLastDrawnTick(tick);
        }
        break;
    }
    case SyncField::Lyric:
        if (field.lyric != t.lyric()) {
            t.setLyric(field.lyric);
            t.AutoSizeLyrics();
        }
        break;
    }
}

} // namespace velmora
