#include "BeatKeeper.h"
#include "ClockDoubles.h"
#include "SharedBeat.h"
#include "SharedTicks.h"
#include "TimerSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace velmora;
using velmora::testing::RecordingBeats;
using velmora::testing::RecordingVoice;

namespace {

// A session that others may keep: beat b falls at origin + b × beatMs of the
// real monotonic clock, the same whatever the bar length (the phase at q beats
// is b mod q).
class FakeSession : public SharedBeat
{
public:
    double origin = 0;
    double beatMs = 100.0;
    bool alone = false;
    int barsStarted = 0;

    // The session is `beat` beats in now.
    void standAt(double beat) { origin = SteadyClock().nowMs() - beat * beatMs; }

    double beatAt(double ms, int) const override { return (ms - origin) / beatMs; }
    double timeAt(double beat, int) const override { return origin + beat * beatMs; }
    void startBarAt(double ms, int) override
    {
        if (!alone) return;
        origin = ms;
        ++barsStarted;
    }
};

// A clock with a keeper on a hand-driven timer: each tick falls at the
// deadline the clock's timeline gives it (or on a 10 ms grid without one); the
// keeper keeps it first, as the worker does, then the clock handles it.
struct SharedRig
{
    velmora::testing::ManualTicks ticks;
    RecordingVoice voice;
    RecordingBeats beats;
    BeatKeeper keeper{beats};
    BeatClock clock{ticks, voice, velmora::testing::DefaultSound};
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::int64_t next = 0;

    SharedRig()
    {
        clock.setBeatKeeper(&keeper);
        clock.setSharedBeat(session);
    }

    double deadline(std::int64_t n) const
    {
        return ticks.timeline ? ticks.timeline->deadlineMs(n) : 1000.0 + double(n) * 10.0;
    }
    void run(int n)
    {
        for (int i = 0; i < n && ticks.enabled; ++i) {
            const TickDue due{next, 0, deadline(next), deadline(next) - deadline(next - 1)};
            keeper.keep(due);
            clock.TimerTimer(due);
            ++next;
        }
    }
    void play()
    {
        next = 0;
        clock.PlayLabelClick();
    }
    std::string counter() const { return (clock.barText() + "." + clock.beatText()).toStdString(); }
    // The session's beat at which the keeper sounded beat i, and its accent.
    double sessionBeatOf(std::size_t i) const
    {
        return session->beatAt(beats.sounded.at(i).atMs, 0);
    }
};

} // namespace

// The count's ticks on the session's beats: the opening beat on the entry beat,
// the second ten ticks later on the next beat, then twelve ticks a beat; the
// ticks before the entry are spread evenly up to it.
TEST(SharedTicks, TicksFallOnTheSessionBeatsByTheCountsOwnRule)
{
    auto session = std::make_shared<FakeSession>();
    session->origin = 0;
    session->beatMs = 500;
    struct Case
    {
        SharedTicks::Entry entry;
        std::int64_t tick;
        double ms;
    };
    const SharedTicks::Entry start{-1, 3000.0, 1, 1, 8.0, 4};
    const SharedTicks::Entry running{30, 9800.0, 35, 35, 21.0, 4};
    const Case cases[] = {
        {start, 0, 3500.0},     {start, 1, 4000.0},     {start, 6, 4250.0},
        {start, 11, 4500.0},    {start, 17, 4750.0},    {start, 23, 5000.0},
        {running, 30, 9800.0},  {running, 32, 10080.0}, {running, 35, 10500.0},
        {running, 47, 11000.0}, {running, 53, 11250.0},
    };
    for (const Case& c : cases) {
        const SharedTicks ticks(session, c.entry);
        EXPECT_NEAR(ticks.deadlineMs(c.tick), c.ms, 1e-9)
            << "entry tick " << c.entry.entryTick << ", tick " << c.tick;
    }
    EXPECT_EQ(SharedTicks::nextBeatTick(-1), 1);
    EXPECT_EQ(SharedTicks::nextBeatTick(1), 11);
    EXPECT_EQ(SharedTicks::nextBeatTick(11), 23);
    EXPECT_EQ(SharedTicks::nextBeatTick(30), 35);
}

// A start joins the session at its next beat: the count-in bar is the rest of
// the session's bar, numbered by its place there, and bar 0 begins on the
// session's bar line. Alone, the session's bar begins with Velmora's opening
// beat, a whole count-in as without Link. The accent falls on bar lines only.
TEST(SharedBeatClock, AStartJoinsTheNextSessionBeatWithTheCountInEndingOnItsBarLine)
{
    struct Case
    {
        const char* name;
        double sessionBeat; // where the session stands at the start
        bool alone;
        int up;
        std::string opening; // the counter at the opening beat
        int countInBeats;    // beats before bar 0
    };
    const Case cases[] = {
        {"mid-bar in four", 5.3, false, 4, "-1.3", 2},
        {"on the last beat", 6.6, false, 4, "-1.4", 1},
        {"just before a bar line", 7.9, false, 4, "-1.1", 4},
        {"mid-bar in three", 7.5, false, 3, "-1.3", 1},
        {"alone", 5.3, true, 4, "-1.1", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedRig r;
        r.session->alone = c.alone;
        r.session->standAt(c.sessionBeat);
        r.clock.SetUp(c.up);
        r.clock.SetTempo(120);
        r.play();
        EXPECT_EQ(r.counter(), c.opening);
        ASSERT_TRUE(r.ticks.timeline);
        r.run(2); // ticks 0 and 1: the opening beat
        EXPECT_EQ(r.counter(), c.opening);
        r.run(12 * (c.up + 1));

        ASSERT_GE(r.beats.sounded.size(), std::size_t(c.countInBeats + 1));
        for (std::size_t i = 0; i < r.beats.sounded.size(); ++i) {
            const double beat = r.sessionBeatOf(i);
            // Every beat on a whole session beat, bar beats on its bar lines.
            EXPECT_NEAR(beat, std::round(beat), 1e-6) << "beat " << i;
            const long long whole = std::llround(beat);
            const bool onBarLine = ((whole % c.up) + c.up) % c.up == 0;
            EXPECT_EQ(r.beats.sounded[i].barBeat, onBarLine) << "beat " << i;
        }
        // Bar 0 begins with the first beat after the count-in.
        const double barZero = r.sessionBeatOf(std::size_t(c.countInBeats));
        EXPECT_EQ(std::llround(barZero) % c.up, 0);
        EXPECT_EQ(r.session->barsStarted, c.alone ? 1 : 0);
    }
}

// The clock's own volumes follow the same accents as the keeper's beats.
TEST(SharedBeatClock, TheOpeningBeatInTheMiddleOfABarIsNotAccented)
{
    SharedRig r;
    r.session->standAt(5.3); // joins on the third beat of a bar of four
    r.clock.SetTempo(120);
    r.play();
    r.run(2);
    EXPECT_EQ(r.voice.volume, velmora::testing::DefaultSound.beatVolume);
    ASSERT_EQ(r.beats.sounded.size(), 1u);
    EXPECT_FALSE(r.beats.sounded[0].barBeat);
}

// A resume after a pause keeps the count's numbers and waits for the session
// beat that has the count's next place in the bar; the ticks in between are
// spread up to it.
TEST(SharedBeatClock, AResumeWaitsForTheSessionBeatWithTheCountsPlaceInTheBar)
{
    SharedRig r;
    r.session->standAt(3.5);
    r.clock.SetTempo(120);
    r.play();
    r.run(30); // the opening beat is session beat 4, the count is at -1.3 after tick 23
    ASSERT_EQ(r.counter(), "-1.3");
    r.clock.PauseLabelClick();
    r.run(40);
    r.session->standAt(r.session->beatAt(SteadyClock().nowMs(), 0) + 0.25); // time went on
    r.clock.PauseLabelClick();
    const std::size_t before = r.beats.sounded.size();
    r.run(40);
    ASSERT_GT(r.beats.sounded.size(), before);
    // The next beat is the count's fourth of the bar: a session beat of phase 3.
    const double beat = r.sessionBeatOf(before);
    EXPECT_NEAR(beat, std::round(beat), 1e-6);
    EXPECT_EQ(std::llround(beat) % 4, 3);
    EXPECT_FALSE(r.beats.sounded[before].barBeat);
    EXPECT_TRUE(r.beats.sounded.at(before + 1).barBeat);
}

// A beat shared while free play runs: the count goes on and its next beat
// waits for the session beat of its place in the bar. Taking the beat away
// goes back to the clock's own grid.
TEST(SharedBeatClock, ABeatSharedWhilePlayingIsJoinedAndLeftWithoutARestart)
{
    SharedRig r;
    r.clock.setSharedBeat(nullptr);
    r.clock.SetTempo(120);
    r.play();
    EXPECT_FALSE(r.ticks.timeline);
    r.run(40); // beats at ticks 1, 11, 23, 35: the counter shows -1.4
    ASSERT_EQ(r.counter(), "-1.4");
    r.session->standAt(10.2);
    r.clock.setSharedBeat(r.session);
    ASSERT_TRUE(r.ticks.timeline);
    EXPECT_TRUE(r.clock.followsSharedBeat());
    const std::size_t before = r.beats.sounded.size();
    r.run(30);
    ASSERT_GT(r.beats.sounded.size(), before);
    // The count's next beat opens bar 0: it falls on a session bar line.
    EXPECT_EQ(std::llround(r.sessionBeatOf(before)) % 4, 0);
    EXPECT_TRUE(r.beats.sounded[before].barBeat);
    EXPECT_EQ(r.counter().substr(0, 2), "0.");

    r.clock.setSharedBeat(nullptr);
    EXPECT_FALSE(r.ticks.timeline);
    EXPECT_FALSE(r.clock.followsSharedBeat());
}

// In free play a new number of beats in a bar moves the counter to the
// session's phase in that bar at once; a song keeps its own bars.
TEST(SharedBeatClock, ANewBarLengthInFreePlayTakesTheSessionsPhase)
{
    SharedRig r;
    r.session->standAt(3.5);
    r.clock.SetTempo(120);
    r.play();
    r.run(12); // the opening beat was session beat 4, the second beat 5 (counter -1.2)
    ASSERT_EQ(r.counter(), "-1.2");
    r.clock.SetUp(3); // session beat 5 is the third beat of a bar of three
    EXPECT_EQ(r.clock.beatText().toStdString(), "3");
    const std::size_t before = r.beats.sounded.size();
    r.run(12);
    ASSERT_EQ(r.beats.sounded.size(), before + 1);
    EXPECT_EQ(std::llround(r.sessionBeatOf(before)) % 3, 0);
    EXPECT_TRUE(r.beats.sounded[before].barBeat);

    SharedRig song;
    song.session->standAt(3.5);
    song.clock.SetTempo(120);
    song.clock.setPlayMode(PlayMode::Song);
    song.clock.Play();
    song.run(12);
    song.clock.setTimeSignature(3, 4);
    EXPECT_EQ(song.clock.beatText().toStdString(), "2");
}

// Following a server of Velmora's own sync, the polls keep a grid of their
// own, whatever is shared.
TEST(SharedBeatClock, SyncClientModePollsOnItsOwnGrid)
{
    SharedRig r;
    bool following = false;
    QObject::connect(&r.clock, &BeatClock::syncClientModeChanged, [&](bool on) { following = on; });
    r.clock.startSyncClientMode(20.0);
    EXPECT_TRUE(following);
    EXPECT_FALSE(r.ticks.timeline);
    r.clock.endSyncClientMode();
    EXPECT_FALSE(following);
}
