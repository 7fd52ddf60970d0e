/*
 * Tests the tempo arithmetic and a BeatClock wired to ManualTicks, a RecordingVoice and
 * ClockSignals through ClockRig. Each test builds a fresh rig, sets the clock up through its
 * slot-style methods (SetTempo, SetUp, SetDown, PlayLabelClick, PauseLabelClick), then feeds it
 * timer ticks with run or TimerTimer. It checks the counter text, the notes the voice was asked to
 * play, the signal counts and the timer's interval. The last test runs a SnapshotReader thread
 * against the clock while it ticks, and compares each state the reader saw with the states
 * recorded after every operation.
 */
#include "ClockDoubles.h"
#include "SnapshotReader.h"
#include "TempoMath.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::ClockRig;

TEST(TempoMath, IntervalsAreExactAndNoteLengthsRoundHalfToEven)
{
    struct Case
    {
        int tempo, unit;
        double intervalMs;
        int roundedMs;
        unsigned duration;
    };
    // Each row gives tempo, beat unit, exact tick interval, rounded interval and note length. For
    // 120/4 the interval is 60000 / 120 / 12 = 41.667 ms, and the length is 50 ticks. An
    // eighth-note unit halves the interval: 200/8 gives 12.5, which rounds to 12. In these rows
    // the length is 1.2 times the interval, and 62.5 (96/4) becomes 62.
    const Case cases[] = {
        {120, 4, 41.6667, 42, 50}, {96, 4, 52.0833, 52, 62}, {200, 8, 12.5, 12, 15},
        {20, 4, 250.0, 250, 300},  {240, 32, 2.6042, 3, 3},  {20, 1, 1000.0, 1000, 1200},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(tickIntervalMs(c.tempo, c.unit), c.intervalMs, 1e-4)
            << c.tempo << "/" << c.unit;
        EXPECT_EQ(roundedTickIntervalMs(c.tempo, c.unit), c.roundedMs) << c.tempo << "/" << c.unit;
        EXPECT_EQ(noteDurationTicks(c.tempo, c.unit), c.duration) << c.tempo << "/" << c.unit;
    }
}

TEST(BeatClock, TickTableOfFreePlay)
{
    ClockRig r;
    r.clock.SetTempo(120);
    r.clock.PlayLabelClick();
    ASSERT_TRUE(r.ticks.enabled);
    // 120 bpm with twelve ticks a beat gives 24 ticks a second.
    EXPECT_NEAR(r.ticks.interval, 1000.0 / 24, 1e-9);
    EXPECT_EQ(r.voice.duration, 50u);
    EXPECT_EQ(r.voice.instrument, 130);
    EXPECT_TRUE(r.clock.stopImageVisible());

    // tick -> counter after the tick
    struct Row
    {
        int tick;
        const char* counter;
    };
    // Rows must be in ascending tick order, because done carries the ticks already run into the
    // next row. Tick 47 is the fifth beat, so it opens bar 0 after a four-beat count-in bar
    // numbered -1.
    const Row rows[] = {{0, "-1.1"},  {1, "-1.1"}, {11, "-1.2"}, {23, "-1.3"},
                        {35, "-1.4"}, {47, "0.1"}, {59, "0.2"},  {95, "1.1"}};
    int done = 0;
    for (const auto& row : rows) {
        r.run(row.tick + 1 - done);
        done = row.tick + 1;
        EXPECT_EQ(r.counter(), row.counter) << "after tick " << row.tick;
    }

    // Beats sound on tick 1 (opening, bar volume), then every twelve ticks from 11.
    std::vector<std::pair<int, int>> heard;
    for (const auto& n : r.voice.notes)
        heard.emplace_back(n.tick, n.volume);
    const std::vector<std::pair<int, int>> expected = {
        {1, 70}, {11, 30}, {23, 30}, {35, 30}, {47, 70}, {59, 30}, {71, 30}, {83, 30}, {95, 70}};
    EXPECT_EQ(heard, expected);
    // The animation runs frames 0..11 once per beat.
    for (size_t i = 0; i < r.seen.frames.size(); ++i)
        ASSERT_EQ(r.seen.frames[i], int(i % 12));
}

TEST(BeatClock, OneBeatPerBarMakesEveryBeatABarBeat)
{
    ClockRig r;
    r.clock.SetUp(1);
    r.clock.PlayLabelClick();
    // Ticks 0..35 hold four beats (1, 11, 23, 35). With one beat a bar each opens a bar: -1, 0, 1,
    // 2.
    r.run(36);
    EXPECT_EQ(r.counter(), "2.1");
    for (const auto& n : r.voice.notes)
        EXPECT_EQ(n.volume, 70) << "tick " << n.tick;
    EXPECT_EQ(r.voice.notes.size(), 4u); // ticks 1, 11, 23, 35
}

TEST(BeatClock, ChangingBeatsPerBarMidBarUsesTheNewValueAtTheNextBeat)
{
    ClockRig r;
    r.clock.PlayLabelClick();
    r.run(48); // through tick 47: counter 0.1, BeatCount 4
    ASSERT_EQ(r.counter(), "0.1");
    // These are ticks 48..59, with the second beat of bar 0 on tick 59.
    r.run(12);        // tick 59: 0.2
    r.clock.SetUp(2); // beat 2 of 2 is shown: the next beat is a bar beat
    r.voice.notes.clear();
    r.run(12); // tick 71: BeatCount 6, 6 mod 2 = 0 -> new bar
    EXPECT_EQ(r.counter(), "1.1");
    ASSERT_EQ(r.voice.notes.size(), 1u);
    EXPECT_EQ(r.voice.notes[0].volume, 70);
}

TEST(BeatClock, TempoPresetBox)
{
    ClockRig r;
    // "=Custom=" before any custom tempo selects 76, shown as Andante.
    r.clock.TempoBoxChange(0);
    EXPECT_EQ(r.clock.Tempo(), 76);
    EXPECT_EQ(r.clock.presetIndex(), 3);
    EXPECT_EQ(r.clock.presetText(0), "=Custom=");

    r.clock.SetTempo(77);
    EXPECT_EQ(r.clock.presetIndex(), 0);
    EXPECT_EQ(r.clock.presetText(0), "=Custom (77 bpm)=");
    EXPECT_EQ(r.clock.tempoHint(), "Tempo: 77");
    EXPECT_EQ(r.clock.tempoEditText(), "77");

    r.clock.TempoBoxChange(5);
    EXPECT_EQ(r.clock.Tempo(), 120);
    EXPECT_EQ(r.clock.presetIndex(), 5);
    EXPECT_EQ(r.clock.presetText(0), "=Custom (77 bpm)="); // the last custom tempo stays
    r.clock.TempoBoxChange(0);
    EXPECT_EQ(r.clock.Tempo(), 77);
}

TEST(BeatClock, TypedTempoIsClampedAndTextThatIsNoNumberIsIgnored)
{
    ClockRig r;
    r.clock.SetTempo(100);
    struct Case
    {
        const char* text;
        int tempo;
    };
    // The cases share one clock and run in order. "abc" and "" leave the previous 130 in place,
    // 999 clamps down to 240 and 5 clamps up to 20.
    const Case cases[] = {{"130", 130}, {"abc", 130}, {"", 130},
                          {"999", 240}, {"5", 20},    {"96", 96}};
    for (const auto& c : cases) {
        r.clock.TempoEditChange(c.text);
        EXPECT_EQ(r.clock.Tempo(), c.tempo) << c.text;
        EXPECT_NEAR(r.ticks.interval, tickIntervalMs(c.tempo, 4), 1e-9) << c.text;
        EXPECT_EQ(r.voice.duration, noteDurationTicks(c.tempo, 4)) << c.text;
    }
    EXPECT_EQ(r.clock.tempoEditText(), "96");
    // The trackbar clamps too, and always raises the change.
    r.clock.SetTempo(300);
    EXPECT_EQ(r.clock.Tempo(), 240);
    EXPECT_EQ(r.clock.tempoEditText(), "240");
}

TEST(BeatClock, BeatUnitChangeRetimesARunningClockAtOnce)
{
    ClockRig r;
    r.clock.SetTempo(200);
    r.clock.PlayLabelClick();
    r.run(5);
    r.clock.SetDown(8);
    // 200 bpm with unit 8 gives 300 / 12 / 2 = 12.5 ms, and a note length of 15 ticks.
    EXPECT_NEAR(r.ticks.interval, 12.5, 1e-9);
    EXPECT_EQ(r.voice.duration, 15u);
    r.clock.SetDown(40); // clamped to 32
    EXPECT_EQ(r.clock.Down(), 32);
}

TEST(BeatClock, PauseSilencesAndFreezesThenResumesWithTheNextTick)
{
    ClockRig r;
    r.clock.PlayLabelClick();
    r.run(20);
    const int stopsBefore = r.voice.stops;
    r.clock.PauseLabelClick();
    EXPECT_TRUE(r.clock.Paused());
    EXPECT_EQ(r.voice.stops, stopsBefore + 1);
    const auto frames = r.seen.frames.size();
    const QString counter = r.counter();
    // TimerTimer is called directly rather than through run, so the paused clock itself must
    // ignore the ticks. After run(20) the ticks are 0..19, so TickCount stays at 19.
    for (int i = 0; i < 30; ++i)
        r.clock.TimerTimer();
    EXPECT_EQ(r.clock.TickCount(), 19);
    EXPECT_EQ(r.seen.frames.size(), frames);
    EXPECT_EQ(r.counter(), counter);
    r.clock.PauseLabelClick();
    r.run(1);
    // The first tick after resuming continues the numbering and does not restart it.
    EXPECT_EQ(r.clock.TickCount(), 20);
}

TEST(BeatClock, SilentBeatsKeepCountingWhenSoundIsOffOrAnotherApplicationIsActive)
{
    // Variant 0 turns sound off, and variant 1 makes the application inactive. Either way, 48
    // ticks still draw 48 frames and reach bar 0.
    for (int variant = 0; variant < 2; ++variant) {
        ClockRig r;
        if (variant == 0)
            r.clock.SoundClick();
        else
            r.clock.setApplicationActive(false);
        r.clock.PlayLabelClick();
        r.run(48);
        EXPECT_TRUE(r.voice.notes.empty());
        EXPECT_EQ(r.counter(), "0.1");
        EXPECT_EQ(r.seen.frames.size(), 48u);
    }
    ClockRig r;
    r.clock.SoundClick();
    EXPECT_FALSE(r.clock.soundOn());
    r.clock.SoundClick();
    EXPECT_TRUE(r.clock.soundOn());
}

TEST(BeatClock, StopResetsTheDisplayAndPlayWhilePlayingChangesNothing)
{
    ClockRig r;
    r.clock.PlayLabelClick();
    r.run(50);
    r.clock.Play(); // already playing
    // run(50) covered ticks 0..49; a second Play leaves the count untouched.
    EXPECT_EQ(r.clock.TickCount(), 49);
    r.clock.setLyric("la la");
    r.clock.PlayLabelClick(); // stops
    EXPECT_FALSE(r.clock.Playing());
    EXPECT_FALSE(r.ticks.enabled);
    EXPECT_EQ(r.counter(), "-1.1");
    EXPECT_EQ(r.clock.lyric(), "");
    EXPECT_EQ(r.seen.blank, 1);
    EXPECT_EQ(r.seen.stopped, 1);
    EXPECT_FALSE(r.clock.stopImageVisible());

    // A new start begins again from the count-in bar.
    r.clock.PlayLabelClick();
    r.run(2);
    // After a restart, ticks 0 and 1 bring back the opening beat at -1.1.
    EXPECT_EQ(r.clock.TickCount(), 1);
    EXPECT_EQ(r.counter(), "-1.1");
}

TEST(BeatClock, SyncClientTicksOnlyPollAndKeepTheirInterval)
{
    ClockRig r;
    r.clock.setPlayMode(PlayMode::SyncClient);
    r.ticks.SetInterval(20);
    r.clock.SetTempo(60);
    EXPECT_EQ(r.ticks.interval, 20);
    // The timer is enabled by hand because the play buttons are not used in this mode. TickCount
    // -1 shows that neither poll was counted as a tick.
    r.ticks.enabled = true;
    r.clock.TimerTimer();
    r.clock.TimerTimer();
    EXPECT_EQ(r.seen.syncRequests, 2);
    EXPECT_EQ(r.clock.TickCount(), -1);
    EXPECT_TRUE(r.seen.frames.empty());
}

TEST(BeatClock, SnapshotCarriesTheStateTheSyncServerReads)
{
    ClockRig r;
    r.clock.SetTempo(96);
    r.clock.SetUp(3);
    r.clock.SetDown(8);
    r.clock.setLyric("Hello");
    r.clock.PlayLabelClick();
    // Ticks 0..11 hold beats 1 and 11, so the counter reads -1.2 even with unit 8.
    r.run(12);
    const BeatSnapshot s = r.clock.Snapshot();
    EXPECT_EQ(s.tempo, 96);
    EXPECT_EQ(s.beatsInBar, 3);
    EXPECT_EQ(s.beatUnit, 8);
    EXPECT_EQ(s.barText, "-1");
    EXPECT_EQ(s.beatText, "2");
    EXPECT_EQ(s.lyric, "Hello");
    EXPECT_TRUE(s.playing);
    EXPECT_FALSE(s.paused);
    EXPECT_GE(s.msSinceBeat, 0.0);
}

TEST(BeatClock, AnotherThreadSeesOnlyStatesTheClockMeantToShow)
{
    // The clock runs as fast as it can through bar lines and time-signature
    // changes while a reader thread takes snapshots. Every state the clock
    // shows after an operation is a state it means to show; a reader that sees
    // anything else (the new beat with the old bar, a time signature half
    // changed) has caught the clock in the middle of a change.
    ClockRig r;
    // The state before any change is seeded here, since the reader may sample it before the first
    // operation.
    std::unordered_set<std::string> meant{velmora::testing::shownState(r.clock)};
    auto note = [&] { meant.insert(velmora::testing::shownState(r.clock)); };
    velmora::testing::SnapshotReader reader(r.clock);

    r.clock.SetUp(2);
    note();
    r.clock.PlayLabelClick();
    note();
    for (int i = 0; i < 400000; ++i) {
        r.clock.TimerTimer();
        note();
        if (i % 997 == 0) {
            // This also fires at i = 0, right after the first tick, setting 2 beats in quarters.
            // The bar length then cycles through 2, 3 and 4, and the unit switches between 4 and
            // 8.
            r.clock.setTimeSignature(2 + i % 3, i % 2 ? 8 : 4);
            note();
        }
        if (i % 50021 == 0) {
            r.clock.setLyric(QString::number(i));
            note();
        }
    }
    reader.finish();

    // Without enough reads the check below would pass without any real concurrency.
    ASSERT_GT(reader.reads(), 1000) << "the reader did not run alongside";
    for (const std::string& state : reader.seen())
        EXPECT_TRUE(meant.count(state)) << "torn state seen: " << state;
}
