#include "BeatKeeper.h"
#include "ClockDoubles.h"
#include "TempoMath.h"
#include "TimerSchedule.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using namespace velmora;
using velmora::testing::ClockRig;
using velmora::testing::FakeClock;
using velmora::testing::RecordingBeats;
using velmora::testing::RecordingVoice;

namespace {

constexpr double Start = 1000.0;

// A clock with a keeper, driven in step by hand: the keeper keeps each timer
// tick first (as the worker does at the deadline), then the clock handles it.
struct KeptClock
{
    velmora::testing::ManualTicks ticks;
    RecordingVoice voice;
    RecordingBeats beats;
    BeatKeeper keeper{beats};
    BeatClock clock{ticks, voice, velmora::testing::DefaultSound};
    std::int64_t next = 0;

    KeptClock() { clock.setBeatKeeper(&keeper); }

    void run(int n)
    {
        for (int i = 0; i < n && ticks.enabled; ++i) {
            const TickDue due{next, 0, Start + double(next) * 10.0, 10.0};
            keeper.keep(due);
            clock.TimerTimer(due);
            ++next;
        }
    }
    void restart() { next = 0; }
};

// A beat as heard: the tick it fell on and whether it was a bar beat.
using Heard = std::vector<std::pair<int, bool>>;

} // namespace

// The keeper counts on by the clock's own rules: the beats it sounds are the
// ones the clock sounds by itself, with the same accents, through changes of
// the bar, the sound switch, a pause and the end of a song.
TEST(BeatKeeper, SoundsTheBeatsTheClockWouldSound)
{
    struct Step
    {
        int afterTicks; // run this many ticks, then
        std::function<void(BeatClock&)> change;
    };
    struct Scenario
    {
        const char* name;
        std::function<void(BeatClock&)> start;
        std::vector<Step> steps;
    };
    const auto freePlay = [](BeatClock& c) { c.PlayLabelClick(); };
    const Scenario scenarios[] = {
        {"free play", freePlay, {{200, nullptr}}},
        {"one beat a bar",
         [](BeatClock& c) {
             c.SetUp(1);
             c.PlayLabelClick();
         },
         {{100, nullptr}}},
        {"bar shortened in its middle",
         freePlay,
         {{60, [](BeatClock& c) { c.SetUp(2); }},
          {50, [](BeatClock& c) { c.SetUp(5); }},
          {90, nullptr}}},
        {"sound switched off and on",
         freePlay,
         {{30, [](BeatClock& c) { c.SoundClick(); }},
          {40, [](BeatClock& c) { c.SoundClick(); }},
          {60, nullptr}}},
        {"paused and resumed",
         freePlay,
         {{20, [](BeatClock& c) { c.PauseLabelClick(); }},
          {17, [](BeatClock& c) { c.PauseLabelClick(); }},
          {80, nullptr}}},
        {"song that ends",
         [](BeatClock& c) {
             c.setPlayMode(PlayMode::Song);
             c.setSongEndBar(1);
             c.setTimeSignature(3, 4);
             c.Play();
         },
         {{300, nullptr}}},
    };
    for (const auto& s : scenarios) {
        ClockRig alone; // sounds its own beats, stamped with the timer tick
        int aloneTick = 0;
        const auto runAlone = [&](int n) {
            for (int i = 0; i < n && alone.ticks.enabled; ++i) {
                alone.voice.tick = aloneTick++;
                alone.clock.TimerTimer();
            }
        };
        KeptClock kept;
        s.start(alone.clock);
        s.start(kept.clock);
        for (const auto& step : s.steps) {
            runAlone(step.afterTicks);
            kept.run(step.afterTicks);
            if (step.change) {
                step.change(alone.clock);
                step.change(kept.clock);
            }
        }
        Heard expected;
        for (const auto& n : alone.voice.notes)
            expected.emplace_back(n.tick, n.volume == velmora::testing::DefaultSound.barVolume);
        Heard heard;
        for (const auto& b : kept.beats.sounded)
            heard.emplace_back(int(std::lround((b.atMs - Start) / 10.0)), b.barBeat);
        EXPECT_FALSE(expected.empty()) << s.name;
        EXPECT_EQ(heard, expected) << s.name;
        // The clock with a keeper sounds nothing itself, and counts the same.
        EXPECT_TRUE(kept.voice.notes.empty()) << s.name;
        EXPECT_EQ(kept.clock.barText(), alone.clock.barText()) << s.name;
        EXPECT_EQ(kept.clock.beatText(), alone.clock.beatText()) << s.name;
        EXPECT_EQ(kept.clock.Playing(), alone.clock.Playing()) << s.name;
    }
}

// A plan that arrives after the keeper has gone on (the interface thread was
// behind) never sounds a tick again, and a new start counts afresh.
TEST(BeatKeeper, KeepsEachTickOnceAndStartsAfreshWithEveryRun)
{
    KeptClock k;
    k.clock.PlayLabelClick();
    // The worker keeps ticks 0..30 while the interface is stuck at tick 0.
    k.keeper.keep({0, 0, Start, 10.0});
    k.clock.TimerTimer({0, 0, Start, 10.0});
    k.keeper.keep({30, 29, Start + 300.0, 10.0});
    ASSERT_EQ(k.beats.sounded.size(), 3u); // ticks 1, 11 and 23
    // The interface catches up one tick at a time; each publishes a plan.
    for (std::int64_t t = 1; t <= 30; ++t)
        k.clock.TimerTimer({t, 0, Start + double(t) * 10.0, 10.0});
    k.keeper.keep({31, 0, Start + 310.0, 10.0});
    EXPECT_EQ(k.beats.sounded.size(), 3u);
    k.keeper.keep({35, 3, Start + 350.0, 10.0}); // tick 35 is a beat
    ASSERT_EQ(k.beats.sounded.size(), 4u);
    EXPECT_DOUBLE_EQ(k.beats.sounded.back().atMs, Start + 350.0);

    EXPECT_EQ(k.beats.released, 0);
    k.clock.PlayLabelClick(); // stop: the device may be let go, once
    EXPECT_EQ(k.beats.released, 1);
    k.keeper.keep({36, 0, Start + 360.0, 10.0});
    k.clock.PlayLabelClick(); // a new run: its ticks are numbered from 0 again
    k.keeper.keep({0, 0, Start + 1000.0, 10.0});
    k.keeper.keep({1, 0, Start + 1010.0, 10.0});
    ASSERT_EQ(k.beats.sounded.size(), 5u);
    EXPECT_TRUE(k.beats.sounded.back().barBeat); // the opening beat
    EXPECT_EQ(k.beats.released, 1);
}

namespace {

// The real timer loop on a hand-driven clock, its worker keeping time through a
// keeper and handing ticks to a clock that a stall may keep busy.
struct LoopRig
{
    FakeClock time;
    velmora::testing::ManualTicks ticks;
    RecordingVoice voice;
    RecordingBeats beats;
    BeatKeeper keeper{beats};
    BeatClock clock{ticks, voice, velmora::testing::DefaultSound};
    double busyUntil = -1;
    int handOvers = 0;
    std::map<std::int64_t, int> tickCountAfter; // timer tick -> TickCount after it
    std::vector<int> frames;
    std::function<void(const TickDue&)> onTick;

    LoopRig()
    {
        beats.clock = &time;
        time.oversleep = 0;
        time.readCost = 0;
        clock.setBeatKeeper(&keeper);
        QObject::connect(&clock, &BeatClock::frameDue, [this](int f) { frames.push_back(f); });
    }

    void run(int maxHandOvers)
    {
        TimerLoopHooks hooks;
        hooks.interval = [this] { return ticks.interval; };
        hooks.ultraPrecise = [] { return false; };
        hooks.stopRequested = [this, maxHandOvers] {
            return handOvers >= maxHandOvers || !ticks.enabled;
        };
        hooks.keep = [this](const TickDue& due) { keeper.keep(due); };
        hooks.handOver = [this](const TickDue& due) {
            if (time.now < busyUntil) return false;
            ++handOvers;
            clock.TimerTimer(due);
            tickCountAfter[due.index] = clock.TickCount();
            if (onTick) onTick(due);
            return true;
        };
        runTimerLoop(time, hooks);
    }
};

} // namespace

// Stalls of the interface thread and of the time-keeping thread itself, while
// tick 10 is handled (the beat of tick 11 falls inside any stall of a period or
// more), at several tempos and beat units. The count stays on the grid: after
// every tick handed over TickCount is that tick's number on the grid, and the
// frame drawn is its frame. Every beat sounds once: at its deadline while only
// the interface stalls, once and late, as the stall ends, when the
// time-keeping thread itself was held up. None is lost or repeated.
TEST(BeatKeeper, StallsDelayABeatButNeverTheCountOrTheTempo)
{
    struct Setting
    {
        int tempo, unit;
    };
    enum class Who
    {
        Interface,
        TimeKeeper
    };
    for (const Setting setting :
         {Setting{120, 4}, Setting{240, 32}, Setting{200, 8}, Setting{40, 4}}) {
        for (const Who who : {Who::Interface, Who::TimeKeeper}) {
            for (const double stallPeriods : {0.5, 1.0, 1.5, 13.0}) {
                LoopRig r;
                r.clock.SetDown(setting.unit);
                r.clock.SetTempo(setting.tempo);
                r.clock.PlayLabelClick();
                const double period = tickIntervalMs(setting.tempo, setting.unit);
                const double stall = stallPeriods * period;
                double stallEnd = 0;
                r.onTick = [&](const TickDue& due) {
                    if (due.index != 10) return;
                    stallEnd = r.time.now + stall;
                    if (who == Who::Interface)
                        r.busyUntil = stallEnd;
                    else
                        r.time.now = stallEnd;
                };
                r.run(40);
                const std::string what = std::to_string(setting.tempo) + "/" +
                                         std::to_string(setting.unit) +
                                         (who == Who::Interface ? " interface" : " time keeper") +
                                         " stall " + std::to_string(stallPeriods);

                // The count: TickCount is the grid's tick number after every tick.
                ASSERT_FALSE(r.tickCountAfter.empty()) << what;
                for (const auto& [tick, count] : r.tickCountAfter)
                    EXPECT_EQ(count, tick) << what;
                const std::int64_t last = r.tickCountAfter.rbegin()->first;
                std::vector<int> expectedFrames;
                for (const auto& entry : r.tickCountAfter)
                    expectedFrames.push_back(int(entry.first % TicksPerBeat));
                EXPECT_EQ(r.frames, expectedFrames) << what;

                // The beats: every beat tick up to the last, once, in order,
                // asked for its own deadline on the grid.
                std::vector<std::int64_t> beatTicks;
                for (std::int64_t t = 1; t <= last; ++t)
                    if (t == 1 || (t + 1) % TicksPerBeat == 0) beatTicks.push_back(t);
                ASSERT_GE(r.beats.sounded.size(), beatTicks.size()) << what;
                const double t0 = r.beats.sounded[0].atMs - period; // tick 0
                for (size_t b = 0; b < beatTicks.size(); ++b) {
                    const auto& heard = r.beats.sounded[b];
                    const double deadline = t0 + double(beatTicks[b]) * period;
                    EXPECT_NEAR(heard.atMs, deadline, 1e-6) << what << ", beat " << b;
                    const bool insideStall = who == Who::TimeKeeper &&
                                             deadline > stallEnd - stall && deadline < stallEnd;
                    // On time, or once and late when the stall ends.
                    EXPECT_NEAR(heard.whenMs, insideStall ? stallEnd : deadline, 1e-6)
                        << what << ", beat " << b;
                }
                // None more than the grid has (the one after `last` may have
                // been kept before the loop stopped).
                EXPECT_LE(r.beats.sounded.size(), beatTicks.size() + 1) << what;
                EXPECT_EQ(r.clock.BeatCount(), int(beatTicks.size()) - 1) << what;
                EXPECT_TRUE(r.voice.notes.empty()) << what;
            }
        }
    }
}

// Ticks passed over by a jump of a shared timeline count like slept-through
// ones, but their beats are not sounded late: only the beats the worker slept
// through are.
TEST(BeatKeeper, BeatsPassedOverByAJumpOfTheTimelineStaySilent)
{
    struct Case
    {
        int skipped;
        std::size_t heardLate; // beats among the 24 passed ticks
    };
    for (const Case c : {Case{0, 2}, Case{12, 1}, Case{24, 0}}) {
        KeptClock k;
        k.clock.SetTempo(120);
        k.clock.PlayLabelClick();
        k.run(12); // ticks 0..11: the opening beat and the second
        ASSERT_EQ(k.beats.sounded.size(), 2u);
        // Ticks 12..35 passed at once, tick 36 falls due: beats at 23 and 35.
        const TickDue due{36, 24, Start + 360.0, 10.0, c.skipped};
        k.keeper.keep(due);
        k.clock.TimerTimer(due);
        EXPECT_EQ(k.beats.sounded.size(), 2u + c.heardLate) << "skipped " << c.skipped;
        EXPECT_EQ(k.clock.BeatCount(), 3) << "skipped " << c.skipped; // the count goes on
    }
}
