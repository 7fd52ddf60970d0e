#include "PredictiveFollower.h"

#include "FollowerSteps.h"
#include "SyncTarget.h"
#include "TempoMath.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The ticks of the server's opening beat: its clock sounds the first beat on tick
// 1 and the second on tick 11.
constexpr int OpeningBeatTicks = 10;

} // namespace

PredictiveFollower::PredictiveFollower(SyncTarget& target, std::unique_ptr<BeatScheduler> scheduler)
    : m_target(target), m_scheduler(std::move(scheduler))
{
}

PredictiveFollower::~PredictiveFollower()
{
    m_scheduler->cancel();
}

void PredictiveFollower::connectionStarted()
{
    stopPredicting();
    m_lastConfirmedMs = -std::numeric_limits<double>::infinity();
}

void PredictiveFollower::connectionEnded()
{
    stopPredicting();
}

void PredictiveFollower::stopPredicting()
{
    // Every reply of a stopped server comes here: wake the timer only for a
    // beat it still holds (set until the call is delivered).
    if (m_deadlineMs) m_scheduler->cancel();
    m_deadlineMs.reset();
    m_anchor.reset();
    m_aheadOf.reset();
}

PredictiveFollower::Counter PredictiveFollower::shown() const
{
    return {m_target.barText(), m_target.beatText()};
}

void PredictiveFollower::show(const Counter& counter)
{
    if (counter != shown()) m_target.setCounter(counter.bar, counter.beat);
}

double PredictiveFollower::lengthOf(const Counter& counter) const
{
    const double beat = syncBeatMs(m_target.Tempo(), m_target.Down());
    if (counter == Counter{QStringLiteral("-1"), QStringLiteral("1")})
        return beat * OpeningBeatTicks / TicksPerBeat;
    return beat;
}

void PredictiveFollower::follow(const SyncReading& reading, const SyncArrival& arrival)
{
    BeatReading beat;
    for (const FieldApplication& field : reading.fields) {
        if (applySettingField(m_target, field)) continue;
        switch (field.field) {
        case SyncField::Bar:
            beat.bar = QString::number(field.number);
            break;
        case SyncField::Beat:
            beat.beat = QString::number(field.number);
            break;
        case SyncField::Running:
            beat.running = field.number != 0;
            break;
        case SyncField::MsIntoBeat:
            beat.ms = field.number;
            followBeat(beat, arrival);
            beat = {};
            break;
        default:
            break;
        }
    }
    // A record cut short by a malformed field.
    if (beat.bar || beat.beat) followUnfinished(beat);
    if (!reading.fields.isEmpty()) m_target.AlignCounter();
}

void PredictiveFollower::followUnfinished(const BeatReading& reading)
{
    // Its counter is shown as far as it was read; its beat says nothing of time.
    const Counter now = shown();
    show({reading.bar.value_or(now.bar), reading.beat.value_or(now.beat)});
    stopPredicting();
}

void PredictiveFollower::followBeat(const BeatReading& reading, const SyncArrival& arrival)
{
    const Counter counter{reading.bar.value_or(m_target.barText()),
                          reading.beat.value_or(m_target.beatText())};
    const double now = arrival.arrivedAtMs;

    if (!reading.running) {
        // Stopped or paused: no beat to keep, and none sounds for the counter.
        stopPredicting();
        show(counter);
        drawFrame(now, reading, arrival);
        return;
    }

    // When the server's beat began, if the reading can tell: a time into the beat
    // beyond its length comes from a server that is late for its next beat (or was
    // paused in this one) and says nothing about when the beat began.
    const double into = double(*reading.ms) + arrival.roundTripMs / 2;
    const double length = lengthOf(counter);
    const bool timed = into >= 0 && into <= length;
    const double start = now - into;

    if (counter == shown()) {
        m_aheadOf.reset(); // the server has reached the beat sounded ahead
        m_lastConfirmedMs = now;
        if (timed) learn(start, length);
    } else if (m_aheadOf && counter == *m_aheadOf) {
        // A reading from before the beat sounded ahead; the server shows it soon.
    } else if (m_aheadOf && timed && std::abs(start - m_soundedAtMs) <= length / 4) {
        // The beat sounded ahead under another name (the time signature changed
        // under it): the server's name stands, the beat is not sounded again.
        m_aheadOf.reset();
        show(counter);
        m_lastConfirmedMs = now;
        m_anchor.reset();
        learn(start, length);
    } else {
        // A beat not sounded yet: the deadline had not come, there was none, or
        // the server went elsewhere. Its counter stands, and the prediction starts
        // afresh from this reading.
        stopPredicting();
        const bool fresh = timed && into <= FreshBeatMs;
        m_target.setCounter(counter.bar, counter.beat);
        if (fresh) m_target.PlayBeat(); // TickCount still holds the previous reply's tick
        m_lastConfirmedMs = now;
        if (timed) learn(start, length);
    }
    drawFrame(now, reading, arrival);
}

void PredictiveFollower::learn(double startMs, double lengthMs)
{
    // The first reading of a beat replaces a start that was only predicted; after
    // that, the earliest reading is the least delayed one.
    if (!m_anchor || !m_anchor->measured || startMs < m_anchor->startMs)
        m_anchor = Anchor{startMs, lengthMs, true};
    m_anchor->lengthMs = lengthMs; // a tempo change takes effect at once
    scheduleNext();
}

void PredictiveFollower::scheduleNext()
{
    const double deadline = m_anchor->startMs + m_anchor->lengthMs;
    if (m_deadlineMs == deadline) return;
    m_deadlineMs = deadline;
    m_scheduler->scheduleAt(deadline, [this] { predictedBeatDue(); });
}

void PredictiveFollower::predictedBeatDue()
{
    m_deadlineMs.reset();
    if (!m_anchor) return;
    const double now = m_scheduler->nowMs();
    // Without word from the server no beat is made up: it may have stalled, or the
    // replies stopped coming. The next reply that shows a new beat sounds it.
    if (now - m_lastConfirmedMs > ConfirmationWindowMs) return;

    const double due = m_anchor->startMs + m_anchor->lengthMs;
    SyncTarget& t = m_target;
    // The counter moves as the server's clock moves it.
    const Counter before = shown();
    bool barOk = false, beatOk = false;
    const qint64 bar = before.bar.toLongLong(&barOk);
    const qint64 beat = before.beat.toLongLong(&beatOk);
    Counter next = before;
    if (barOk && beatOk) {
        if (beat < t.Up())
            next.beat = QString::number(beat + 1);
        else
            next = {QString::number(bar + 1), QStringLiteral("1")};
    }

    // TickCount holds the end of the beat before, as when a reply brings a beat.
    t.setTickCount(syncTick(now - m_anchor->startMs, t.Tempo(), t.Down()));
    t.setCounter(next.bar, next.beat);
    t.PlayBeat();
    m_aheadOf = before;
    m_soundedAtMs = due;
    m_anchor = Anchor{due, lengthOf(next), false};
    showTick(t, 0);
    t.AlignCounter();
    scheduleNext();
}

void PredictiveFollower::drawFrame(double nowMs, const BeatReading& reading,
                                   const SyncArrival& arrival)
{
    SyncTarget& t = m_target;
    if (m_anchor) {
        // The predicted position in the beat shown.
        showTick(t, std::max(0, syncTick(nowMs - m_anchor->startMs, t.Tempo(), t.Down())));
        return;
    }
    // Nothing predicted: the position the reading gives, as the literal follower
    // draws it (a stopped server's 100 ms included).
    showTick(t,
             syncTick(double(qint64(*reading.ms) + arrival.halfRoundTripMs), t.Tempo(), t.Down()));
}

} // namespace velmora
