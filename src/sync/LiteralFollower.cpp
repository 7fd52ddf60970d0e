#include "SyncFollower.h"

#include "FollowerSteps.h"
#include "SyncTarget.h"
#include "TempoMath.h"

#include <algorithm>
#include <limits>

namespace velmora {

double syncBeatMs(int tempo, int beatUnit)
{
    // A target clamps what it is given, but a zero here would divide by zero.
    tempo = std::max(tempo, 1);
    beatUnit = std::max(beatUnit, 1);
    return 60000.0 / tempo * 4 / beatUnit;
}

int syncTick(double msIntoBeat, int tempo, int beatUnit)
{
    const double tick = roundHalfEven(msIntoBeat * TicksPerBeat / syncBeatMs(tempo, beatUnit));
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
    if (applySettingField(t, field)) return;
    switch (field.field) {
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
    case SyncField::MsIntoBeat:
        // Added in 64 bits: a hostile field near the integer limit plus the trip.
        showTick(t, syncTick(double(qint64(field.number) + halfRoundTripMs), t.Tempo(), t.Down()));
        break;
    default:
        break; // the running flag: the time into the beat already says all we need
    }
}

} // namespace velmora
