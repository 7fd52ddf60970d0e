#pragma once

#include "BeatKeeper.h"
#include "BeatState.h"
#include "BeatVoice.h"
#include "SharedBeat.h"
#include "SharedTicks.h"
#include "TickSource.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace velmora {

enum class PlayMode : quint8
{
    Free = 0,
    Song = 1,
    SyncClient = 2
};

// The beat clock: turns the tempo and time-signature controls into twelve ticks
// per beat, counts beats and bars from the count-in bar, sounds each beat with
// its accent, and tells what happened through its signals: the beat display,
// the counter, song playback, the playlist and the sync client connect to the
// ones they need. It knows none of them.
//
// Everything runs on the user-interface thread, except with a BeatKeeper: then
// the beats sound at their deadlines from the timer's worker thread, and the
// clock, which goes on counting here, tells the keeper after every tick and
// every change where it stands (see BeatKeeper).
//
// The state another thread may
// read (BeatState: tempo, time signature, counter, lyric, running, paused, the
// beat stopwatch) is changed on a private copy and published under the lock
// once per operation; Snapshot() is the only way to read it off this thread.
// Callers that make one change out of several operations (a song's opening
// instructions) hold a Change for the whole of it.
class BeatClock : public QObject
{
    Q_OBJECT
public:
    static constexpr int PresetCount = 8;

    BeatClock(TickSource& timer, BeatVoice& voice, const BeatSound& sound,
              QObject* parent = nullptr);

    // Groups operations into one published change: the state is published when
    // the outermost Change ends. Every public operation holds one itself.
    class [[nodiscard]] Change
    {
    public:
        explicit Change(BeatClock& clock);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        BeatClock& m_clock;
    };
    Change beginChange() { return Change(*this); }

    // --- the clock -----------------------------------------------------------
    void Play();
    void Stop();
    // One tick, as a hand-driven source gives it: the next on the grid, none missed.
    void TimerTimer();
    // A tick handed over by the timer. The ticks it missed (a stall of this
    // thread) move the count on as if they had come: their beats count, their
    // song instructions apply and the song may end on one; only the frame of
    // this tick is drawn.
    void TimerTimer(const TickDue& due);
    void PlayBeat();
    void PlayLabelClick();
    void StopLabelClick();
    void PauseLabelClick();
    void SoundClick();

    // --- the tempo controls --------------------------------------------------
    int Tempo() const { return m_state.tempo; }
    // Assigning the tempo trackbar's position: clamps to 20..240 and always runs
    // TempoChange, also when the value stays the same.
    void SetTempo(int position);
    void TempoChange();
    // The typed tempo; text that is not an integer changes nothing.
    void TempoEditChange(const QString& text);
    void TempoBoxChange(int index);
    int Up() const { return m_state.beatsInBar; }
    int Down() const { return m_state.beatUnit; }
    void SetUp(int beats);  // clamps to 1..32, then DownChange
    void SetDown(int unit); // clamps to 1..32, then DownChange
    void setTimeSignature(int beats, int unit);
    void DownChange();

    int presetIndex() const { return m_presetIndex; }
    QString presetText(int index) const;
    QStringList presetTexts() const;
    QString tempoHint() const { return QStringLiteral("Tempo: %1").arg(m_state.tempo); }
    QString tempoEditText() const { return m_tempoEditText; }
    double tickInterval() const;
    unsigned noteDuration() const;

    // --- counter, lyric and switches -----------------------------------------
    QString barText() const { return m_state.barText; }
    QString beatText() const { return m_state.beatText; }
    void setCounter(const QString& bar, const QString& beat); // the sync client's mirror
    QString lyric() const { return m_state.lyric; }
    void setLyric(const QString& text);
    bool soundOn() const { return m_soundOn; }
    bool stopImageVisible() const { return m_stopImageVisible; }
    void setStopImageVisible(bool visible);

    // How beats sound; read by every beat, so a change is heard at the next one.
    BeatSound beatSound() const { return m_sound; }
    void setBeatSound(const BeatSound& sound);
    // Beats sound only while Velmora is the active application.
    void setApplicationActive(bool active);

    // From now on the keeper sounds the beats of free and song mode at their
    // deadlines, and PlayBeat here only sets the beat's volume on the
    // generator. Set it while the clock is stopped; null goes back to sounding
    // beats from this thread.
    void setBeatKeeper(BeatKeeper* keeper);

    // A beat shared with other programs (a Link session), or null for the
    // clock's own grid. While one is set, free and song play follow it: a
    // start joins the session's grid at its next beat with the count-in bar
    // ending on the session's bar line (the opening beat is accented only when
    // it falls on that line); a resume after a pause, or a beat shared while
    // playing, joins at the next session beat that has the count's place in
    // the bar; and a change of the beats in a bar during free play moves the
    // counter to the session's phase in the new bar. Taking it away while
    // playing goes on with the own grid from the last tick.
    void setSharedBeat(std::shared_ptr<SharedBeat> beat);
    // The running count follows the shared beat.
    bool followsSharedBeat() const { return m_sharedTicks != nullptr; }

    // --- state ---------------------------------------------------------------
    PlayMode playMode() const { return m_mode; }
    void setPlayMode(PlayMode mode) { m_mode = mode; }
    // Following a server: the ticks only poll, every pollMs, until the
    // connection ends (which stops the clock and returns to free play).
    void startSyncClientMode(double pollMs);
    void endSyncClientMode();
    // The tick position the follower has caught up with.
    void setTickCount(int tick) { m_tickCount = tick; }
    bool Playing() const { return m_state.playing; }
    bool Paused() const { return m_state.paused; }
    int TickCount() const { return m_tickCount; }
    int BeatCount() const { return m_beatCount; }
    int BarCount() const { return m_barCount; }
    const std::array<int, PresetCount>& TempoPresets() const { return m_presets; }

    // The bar of the loaded song's last instruction; the song ends when the bar
    // after the next one begins. Nothing: the song plays until it is stopped.
    void setSongEndBar(std::optional<int> lastInstructionBar);

    // The published state, read in one step; safe from any thread.
    BeatSnapshot Snapshot() const;

Q_SIGNALS:
    void tempoControlsChanged(); // Tempo, TempoEdit text, TempoBox items/index, hint
    void timeSignatureChanged(int beatsInBar, int beatUnit);
    void counterChanged(const QString& bar, const QString& beat);
    void lyricChanged(const QString& text);
    void soundChanged(bool on);
    void stopImageChanged(bool visible);
    void playingChanged(bool playing);
    void pausedChanged(bool paused);
    // A tick moved the animation to this frame (0..11).
    void frameDue(int frame);
    // The clock stopped: the display goes blank.
    void displayBlanked();
    // The counter's texts changed width at a bar line or a stop.
    void counterAlignDue();
    // A beat of song mode fell: the instructions at the counter's position apply.
    void instructionsDue();
    // The clock stopped (after the display and the counter were reset).
    void stopped();
    // A tick of sync-client mode: ask the server for its state.
    void syncRequestDue();
    // Following a server began (true) or ended (false).
    void syncClientModeChanged(bool following);

private:
    void tempoChanged(bool fromTempoEdit);
    void applyTimeSignature(int up, int down);
    void setCounterTexts(const QString& bar, const QString& beat);
    void setPlaying(bool playing);
    void setPaused(bool paused);
    void publish();
    void countTick(bool draw, double deadlineMs);
    BeatPlan beatPlan() const;
    void publishPlan();
    bool sharing() const;
    void joinSharedBeat(bool atStart);
    void leaveSharedBeat();
    void alignBarToSharedBeat();

    TickSource& m_timer;
    BeatVoice& m_voice;
    BeatSound m_sound;
    bool m_applicationActive = true;
    BeatKeeper* m_keeper = nullptr;
    std::uint64_t m_run = 0;           // counts the starts, for the keeper
    std::int64_t m_lastTimerTick = -1; // the timer tick handled last in this run
    double m_lastTickMs = 0;           // its deadline
    double m_lastBeatMs = 0;           // the deadline of the beat counted last
    std::shared_ptr<SharedBeat> m_shared;
    std::shared_ptr<const SharedTicks> m_sharedTicks; // the run's ticks, while it follows

    PlayMode m_mode = PlayMode::Free;
    int m_tickCount = -1;
    int m_beatCount = 0;
    int m_barCount = -1;
    std::array<int, PresetCount> m_presets{76, 40, 52, 76, 96, 120, 180, 208};
    QString m_customPresetText = QStringLiteral("=Custom=");
    int m_presetIndex = 0;
    QString m_tempoEditText = QStringLiteral("20");
    bool m_soundOn = true;
    bool m_stopImageVisible = false;
    std::optional<int> m_songEndBar;

    // The working copy (this thread only) and the published one (under the lock).
    BeatState m_state;
    int m_changeDepth = 0;
    mutable QMutex m_publishedLock;
    BeatState m_published;
};

} // namespace velmora
