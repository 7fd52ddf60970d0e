#include "BeatClock.h"

#include "TempoMath.h"
#include "TimerSchedule.h"

#include <QMutexLocker>

#include <algorithm>

namespace velmora {

namespace {
const QStringList PresetNames = {
    QStringLiteral("=Custom="),          QStringLiteral("Largo (40 bpm)"),
    QStringLiteral("Lento (52 bpm)"),    QStringLiteral("Andante (76 bpm)"),
    QStringLiteral("Moderato (96 bpm)"), QStringLiteral("Allegro (120 bpm)"),
    QStringLiteral("Presto (180 bpm)"),  QStringLiteral("Prestissimo (208 bpm)"),
};
} // namespace

BeatClock::Change::Change(BeatClock& clock) : m_clock(clock)
{
    ++m_clock.m_changeDepth;
}

BeatClock::Change::~Change()
{
    if (--m_clock.m_changeDepth == 0) m_clock.publish();
}

BeatClock::BeatClock(TickSource& timer, BeatVoice& voice, const BeatSound& sound, QObject* parent)
    : QObject(parent), m_timer(timer), m_voice(voice), m_sound(sound)
{
    m_published = m_state;
}

void BeatClock::publish()
{
    {
        QMutexLocker lock(&m_publishedLock);
        m_published = m_state;
    }
    publishPlan();
}

BeatPlan BeatClock::beatPlan() const
{
    BeatPlan plan;
    plan.run = m_run;
    plan.counting = m_state.playing && m_mode != PlayMode::SyncClient;
    plan.paused = m_state.paused;
    plan.audible = m_applicationActive && m_soundOn;
    plan.lastTick = m_lastTimerTick;
    plan.tickCount = m_tickCount;
    plan.beatCount = m_beatCount;
    plan.barCount = m_barCount;
    bool numeric = false;
    const int shown = m_state.beatText.toInt(&numeric);
    plan.shownBeat = numeric ? shown : 0;
    plan.beatsInBar = m_state.beatsInBar;
    if (m_mode == PlayMode::Song) plan.songEndBar = m_songEndBar;
    plan.barVolume = m_sound.barVolume;
    plan.beatVolume = m_sound.beatVolume;
    return plan;
}

void BeatClock::publishPlan()
{
    if (m_keeper) m_keeper->plan(beatPlan());
}

void BeatClock::setBeatKeeper(BeatKeeper* keeper)
{
    m_keeper = keeper;
    publishPlan();
}

void BeatClock::setBeatSound(const BeatSound& sound)
{
    m_sound = sound;
    publishPlan();
}

void BeatClock::setApplicationActive(bool active)
{
    m_applicationActive = active;
    publishPlan();
}

void BeatClock::setSongEndBar(std::optional<int> lastInstructionBar)
{
    m_songEndBar = lastInstructionBar;
    publishPlan();
}

BeatSnapshot BeatClock::Snapshot() const
{
    BeatState state;
    {
        QMutexLocker lock(&m_publishedLock);
        state = m_published;
    }
    // The copy's stopwatch is stopped, not the clock's: reading never changes it.
    state.beatStopwatch.Stop();
    BeatSnapshot s;
    s.tempo = state.tempo;
    s.beatsInBar = state.beatsInBar;
    s.beatUnit = state.beatUnit;
    s.barText = state.barText;
    s.beatText = state.beatText;
    s.lyric = state.lyric;
    s.playing = state.playing;
    s.paused = state.paused;
    s.msSinceBeat = state.beatStopwatch.elapsedMs();
    return s;
}

// ---------------------------------------------------------------------------
// Tempo controls

double BeatClock::tickInterval() const
{
    return tickIntervalMs(m_state.tempo, m_state.beatUnit);
}

unsigned BeatClock::noteDuration() const
{
    return noteDurationTicks(m_state.tempo, m_state.beatUnit);
}

QString BeatClock::presetText(int index) const
{
    if (index == 0) return m_customPresetText;
    return PresetNames.value(index);
}

QStringList BeatClock::presetTexts() const
{
    QStringList texts = PresetNames;
    texts[0] = m_customPresetText;
    return texts;
}

void BeatClock::SetTempo(int position)
{
    const Change change(*this);
    m_state.tempo = std::clamp(position, MinTempo, MaxTempo);
    tempoChanged(false);
}

void BeatClock::TempoChange()
{
    const Change change(*this);
    tempoChanged(false);
}

void BeatClock::tempoChanged(bool fromTempoEdit)
{
    const int n = m_state.tempo;
    m_presetIndex = 0;
    for (int i = 1; i < PresetCount; ++i) {
        if (m_presets[i] == n) {
            m_presetIndex = i;
            break;
        }
    }
    if (m_presetIndex == 0) {
        m_customPresetText = QStringLiteral("=Custom (%1 bpm)=").arg(n);
        m_presets[0] = n;
    }
    if (!fromTempoEdit) {
        // The typed text is left alone when the change came from typing, so the
        // field keeps what the user is writing.
        m_tempoEditText = QString::number(n);
        if (m_mode != PlayMode::SyncClient) m_timer.SetInterval(tickInterval());
        m_voice.SetDuration(noteDuration());
    }
    Q_EMIT tempoControlsChanged();
}

void BeatClock::TempoEditChange(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) return;
    const Change change(*this);
    m_tempoEditText = text;
    m_state.tempo = std::clamp(v, MinTempo, MaxTempo);
    tempoChanged(true);
    if (m_mode != PlayMode::SyncClient) m_timer.SetInterval(tickInterval());
    m_voice.SetDuration(noteDuration());
}

void BeatClock::TempoBoxChange(int index)
{
    if (index < 0 || index >= PresetCount) return;
    SetTempo(m_presets[index]);
}

void BeatClock::applyTimeSignature(int up, int down)
{
    m_state.beatsInBar = std::clamp(up, MinBeatsOrUnit, MaxBeatsOrUnit);
    m_state.beatUnit = std::clamp(down, MinBeatsOrUnit, MaxBeatsOrUnit);
}

void BeatClock::SetUp(int beats)
{
    const Change change(*this);
    applyTimeSignature(beats, m_state.beatUnit);
    alignBarToSharedBeat();
    DownChange();
}

void BeatClock::SetDown(int unit)
{
    const Change change(*this);
    applyTimeSignature(m_state.beatsInBar, unit);
    DownChange();
}

void BeatClock::setTimeSignature(int beats, int unit)
{
    const Change change(*this);
    applyTimeSignature(beats, unit);
    alignBarToSharedBeat();
    DownChange();
}

void BeatClock::DownChange()
{
    const Change change(*this);
    Q_EMIT timeSignatureChanged(m_state.beatsInBar, m_state.beatUnit);
    TempoChange(); // interval and note length follow the new beat unit at once
}

// ---------------------------------------------------------------------------
// Counter, lyric, switches

void BeatClock::setCounterTexts(const QString& bar, const QString& beat)
{
    m_state.barText = bar;
    m_state.beatText = beat;
    Q_EMIT counterChanged(bar, beat);
}

void BeatClock::setCounter(const QString& bar, const QString& beat)
{
    const Change change(*this);
    setCounterTexts(bar, beat);
}

void BeatClock::setLyric(const QString& text)
{
    const Change change(*this);
    m_state.lyric = text;
    Q_EMIT lyricChanged(text);
}

void BeatClock::setStopImageVisible(bool visible)
{
    m_stopImageVisible = visible;
    Q_EMIT stopImageChanged(visible);
}

void BeatClock::SoundClick()
{
    m_soundOn = !m_soundOn;
    publishPlan();
    Q_EMIT soundChanged(m_soundOn);
}

void BeatClock::setPlaying(bool playing)
{
    m_state.playing = playing;
    Q_EMIT playingChanged(playing);
}

void BeatClock::setPaused(bool paused)
{
    if (m_state.paused == paused) return;
    m_state.paused = paused;
    Q_EMIT pausedChanged(paused);
}

// ---------------------------------------------------------------------------
// The clock

void BeatClock::Play()
{
    if (m_state.playing) return;
    const Change change(*this);
    m_tickCount = -1;
    m_barCount = -1;
    m_beatCount = 0;
    // The beat number is left alone: every stop leaves it at "1".
    setCounterTexts(QStringLiteral("-1"), m_state.beatText);
    m_timer.SetInterval(tickInterval());
    m_voice.SetDuration(noteDuration());
    // The timer's ticks are numbered afresh; the keeper learns so before the
    // first of them falls due.
    ++m_run;
    m_lastTimerTick = -1;
    if (sharing())
        joinSharedBeat(true);
    else
        leaveSharedBeat();
    if (m_keeper) {
        BeatPlan starting = beatPlan();
        starting.counting = m_mode != PlayMode::SyncClient;
        m_keeper->plan(starting);
    }
    m_timer.SetEnabled(true);
    setPlaying(true);
}

void BeatClock::TimerTimer()
{
    TickDue due;
    due.index = m_lastTimerTick + 1;
    due.periodMs = m_timer.Interval();
    TimerTimer(due);
}

void BeatClock::TimerTimer(const TickDue& due)
{
    m_lastTimerTick = due.index;
    m_lastTickMs = due.deadlineMs;
    if (m_mode == PlayMode::SyncClient) {
        Q_EMIT syncRequestDue();
        return;
    }
    if (m_state.paused) return; // swallowed: a resumed clock goes on with the next tick number

    const Change change(*this);
    // The ticks this thread missed count as they would have, one by one, in
    // order; a song that ends on one of them receives no further tick.
    const bool wasPlaying = m_state.playing;
    for (int i = due.missed; i > 0; --i) {
        if (!m_state.playing) return;
        countTick(false, due.deadlineMs > 0 ? due.deadlineMs - i * due.periodMs : 0);
    }
    if (wasPlaying && !m_state.playing) return;
    countTick(true, due.deadlineMs);
}

// One tick of the count; `draw` shows its frame. A beat restarts the beat
// stopwatch at the tick's deadline when it is known, so a late tick does not
// make the beat look younger than it is.
void BeatClock::countTick(bool draw, double deadlineMs)
{
    ++m_tickCount;
    if (draw) Q_EMIT frameDue(m_tickCount % TicksPerBeat);
    const auto restartStopwatch = [this, deadlineMs] {
        if (deadlineMs > 0)
            m_state.beatStopwatch.startAt(std::int64_t(deadlineMs * 1e6));
        else
            m_state.beatStopwatch.Start();
    };

    if (m_tickCount == 1) { // the opening beat, ten ticks before the second
        restartStopwatch();
        PlayBeat();
    }
    if ((m_tickCount + 1) % TicksPerBeat != 0) return;

    ++m_beatCount;
    PlayBeat();
    restartStopwatch();
    m_lastBeatMs = deadlineMs;
    const int up = m_state.beatsInBar;
    if (m_beatCount % up != 0) {
        setCounterTexts(m_state.barText, QString::number(m_beatCount % up + 1));
        if (m_mode == PlayMode::Song) Q_EMIT instructionsDue();
        return;
    }

    ++m_barCount;
    if (m_mode == PlayMode::Song && m_songEndBar && *m_songEndBar + 2 == m_barCount) {
        // The counter does not show the new bar; the beat number it would have
        // shown is dropped with it, since Stop resets both.
        StopLabelClick();
        return;
    }
    // Bar and beat move together: nobody ever sees the new beat with the old bar.
    setCounterTexts(QString::number(m_barCount), QString::number(m_beatCount % up + 1));
    if (m_mode == PlayMode::Song) Q_EMIT instructionsDue();
    Q_EMIT counterAlignDue();
}

void BeatClock::PlayBeat()
{
    // Outside sync-client mode the counter still shows the previous beat here:
    // a bar beat follows a beat that closed a bar. The opening beat is one
    // unless it joined a shared bar in the middle (the count stands where the
    // bar stands then).
    bool barBeat = m_state.beatText == QString::number(m_state.beatsInBar);
    if (m_mode == PlayMode::SyncClient)
        barBeat = m_state.beatText == QLatin1String("1");
    else if (m_tickCount == 1)
        barBeat = m_beatCount % m_state.beatsInBar == 0;
    if (m_keeper && m_mode != PlayMode::SyncClient) {
        // The keeper sounded this beat at its deadline already. The generator
        // still takes the beat's volume: a song instruction at this beat
        // sounds the beat again with it.
        m_voice.SetVolume(barBeat ? m_sound.barVolume : m_sound.beatVolume);
        return;
    }
    m_voice.Stop();
    m_voice.SetVolume(barBeat ? m_sound.barVolume : m_sound.beatVolume);
    if (m_applicationActive && m_tickCount > 0 && m_soundOn) m_voice.Play();
}

void BeatClock::Stop()
{
    const Change change(*this);
    m_timer.SetEnabled(false);
    leaveSharedBeat();
    m_voice.Stop();
    setCounterTexts(QStringLiteral("-1"), QStringLiteral("1"));
    Q_EMIT counterAlignDue();
    setPlaying(false);
    Q_EMIT displayBlanked();
    setLyric(QString());
    Q_EMIT stopped();
}

void BeatClock::startSyncClientMode(double pollMs)
{
    const Change change(*this);
    m_mode = PlayMode::SyncClient;
    setPaused(false);
    publishPlan();     // the keeper counts no more: the ticks only poll now
    leaveSharedBeat(); // the polls keep a grid of their own
    m_timer.SetInterval(pollMs);
    m_timer.SetEnabled(true);
    Q_EMIT syncClientModeChanged(true);
}

void BeatClock::endSyncClientMode()
{
    const Change change(*this);
    m_timer.SetEnabled(false);
    Stop();
    m_mode = PlayMode::Free;
    Q_EMIT syncClientModeChanged(false);
}

void BeatClock::PlayLabelClick()
{
    const Change change(*this);
    m_mode = PlayMode::Free;
    setPaused(false);
    if (m_state.playing) {
        Stop();
        setStopImageVisible(false);
        return;
    }
    m_voice.SetInstrument(m_sound.instrument);
    Play();
    setStopImageVisible(true);
}

void BeatClock::StopLabelClick()
{
    const Change change(*this);
    Stop();
    setPaused(false);
    setStopImageVisible(false);
}

void BeatClock::PauseLabelClick()
{
    const Change change(*this);
    if (m_state.paused) {
        setPaused(false);
        // The count resumes where it stopped, at a session beat of its place in the bar.
        if (m_state.playing && sharing()) joinSharedBeat(false);
        return;
    }
    if (m_keeper) { // no beat may start after the note is cut
        BeatPlan pausing = beatPlan();
        pausing.paused = true;
        m_keeper->plan(pausing);
    }
    m_voice.Stop();
    setPaused(true);
}

} // namespace velmora
