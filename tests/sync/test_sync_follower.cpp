#include "PredictiveFollower.h"
#include "SyncDoubles.h"
#include "SyncFollower.h"
#include "SyncProtocol.h"
#include "TempoMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace velmora;
using velmora::testing::ManualScheduler;
using velmora::testing::RecordingTarget;

namespace {

// A predictive follower over a recording target, on a clock the test moves.
struct PredictRig
{
    RecordingTarget target;
    ManualScheduler* clock = nullptr;
    std::unique_ptr<PredictiveFollower> follower;

    PredictRig()
    {
        auto scheduler = std::make_unique<ManualScheduler>();
        clock = scheduler.get();
        follower = std::make_unique<PredictiveFollower>(target, std::move(scheduler));
        target.clock = [this] { return clock->now; };
        follower->connectionStarted();
    }

    // A reply read on the server `trip` ms before it arrives at `atMs`, half the
    // round trip each way.
    void reply(double atMs, const QByteArray& record, double roundTrip = 0)
    {
        clock->advanceTo(atMs);
        follower->follow(ProcessSync(record), {int(roundTrip) / 2, clock->now, roundTrip});
    }
};

QByteArray record(const char* bar, const char* beat, int ms, bool running = true, int tempo = 120,
                  int up = 4, int unit = 4)
{
    return QStringLiteral("\"%1;%2;%3;%4;%5;%6;%7;;\"")
        .arg(tempo)
        .arg(up)
        .arg(unit)
        .arg(QLatin1String(bar), QLatin1String(beat))
        .arg(running ? 1 : 0)
        .arg(ms)
        .toLatin1();
}

// A running server whose beats fall on their exact times: beat k begins at
// beatStarts[k], with the tempo of that beat, and is beat number firstBeat + k
// counted from the count-in bar.
struct SimulatedServer
{
    int up = 4, unit = 4;
    int firstBeat = 8; // bar 1, beat 1
    std::vector<double> beatStarts;
    std::vector<int> tempos;

    SimulatedServer(double fromMs, int beats, int tempo, int up_, int unit_, int tempoChangeAt = -1,
                    int newTempo = 0)
        : up(up_), unit(unit_)
    {
        double t = fromMs;
        for (int k = 0; k < beats; ++k) {
            const int tk = (tempoChangeAt >= 0 && k >= tempoChangeAt) ? newTempo : tempo;
            beatStarts.push_back(t);
            tempos.push_back(tk);
            t += syncBeatMs(tk, unit);
        }
    }
    int beatAt(double ms) const
    {
        return int(std::upper_bound(beatStarts.begin(), beatStarts.end(), ms) -
                   beatStarts.begin()) -
               1;
    }
    QString counter(int k) const
    {
        const int n = firstBeat + k;
        return QStringLiteral("%1.%2").arg(n / up - 1).arg(n % up + 1);
    }
    QByteArray replyAt(double readMs) const
    {
        const int k = beatAt(readMs);
        const int n = firstBeat + k;
        const int ms = int(roundHalfEven(readMs - beatStarts[k]));
        return record(QByteArray::number(n / up - 1).constData(),
                      QByteArray::number(n % up + 1).constData(), ms, true, tempos[k], up, unit);
    }
};

} // namespace

// Replies every 20 ms, each delayed on its way there and back by a few tenths of
// a millisecond (sometimes by several), from a server that keeps exact time:
// every beat sounds once, with the server's counter and its accent, within a
// millisecond of the server's own.
TEST(PredictiveFollower, SoundsEachBeatWithTheServer)
{
    struct Case
    {
        const char* name;
        int tempo, up, unit;
        bool slowReplies; // one in ten replies 5 ms late
        int tempoChangeAt = -1, newTempo = 0;
    };
    const Case cases[] = {
        {"120 in 4/4", 120, 4, 4, true},
        {"40 in 3/4", 40, 3, 4, true},
        {"96 in 6/8", 96, 6, 8, true},
        {"240 in 7/32, a beat every 31 ms", 240, 7, 32, false},
        {"120 to 180 at the tenth beat", 120, 4, 4, true, 10, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PredictRig rig;
        const SimulatedServer server(1000, 80, c.tempo, c.up, c.unit, c.tempoChangeAt, c.newTempo);
        std::mt19937 random(7);
        std::exponential_distribution<double> trip(1 / 0.2);
        int n = 0;
        const double end = server.beatStarts.back();
        for (double poll = 1013.7; poll < end; poll += SyncPollIntervalMs, ++n) {
            const double there = 0.05 + trip(random);
            const double back = 0.05 + trip(random) + (c.slowReplies && n % 10 == 3 ? 5 : 0);
            rig.reply(poll + there + back, server.replyAt(poll + there), there + back);
        }

        // From the third beat on (the first two teach the follower the beat).
        int checked = 0;
        for (int k = 2; k + 1 < int(server.beatStarts.size()); ++k) {
            const double at = server.beatStarts[k];
            QList<int> heard;
            for (int i = 0; i < rig.target.beatTimes.size(); ++i)
                if (std::abs(rig.target.beatTimes[i] - at) < 10) heard << i;
            ASSERT_EQ(heard.size(), 1) << "beat " << k;
            EXPECT_NEAR(rig.target.beatTimes[heard[0]], at, 1.0) << "beat " << k;
            EXPECT_EQ(rig.target.beatCounters[heard[0]], server.counter(k));
            ++checked;
        }
        EXPECT_GT(checked, 50);
        // Nothing else sounded in between.
        EXPECT_LE(rig.target.beatTimes.size(), int(server.beatStarts.size()));
    }
}

TEST(PredictiveFollower, APredictedBeatIsConfirmedNotRepeated)
{
    PredictRig rig;
    rig.target.bar = "0";
    rig.target.beat = "2";
    rig.reply(1100, record("0", "2", 100)); // beat 0.2 began at 1000
    rig.reply(1300, record("0", "2", 299)); // a late reading leaves the start alone
    rig.reply(1480, record("0", "2", 480));
    ASSERT_EQ(rig.clock->deadline, 1500.0);

    rig.clock->advanceTo(1500);
    EXPECT_EQ(rig.target.beatCounters, QStringList{"0.3"});
    EXPECT_EQ(rig.target.beatTimes, QList<double>{1500});
    EXPECT_EQ(rig.target.lastDrawnTick, 0);
    EXPECT_EQ(rig.clock->deadline, 2000.0); // the beat goes on from its prediction

    // A reading taken before the server's beat arrives after it: nothing goes back.
    rig.reply(1500.4, record("0", "2", 500));
    EXPECT_EQ(rig.target.bar + "." + rig.target.beat, "0.3");
    // The server shows the beat: its first reading replaces the predicted start,
    // and from then on the earliest reading stands.
    rig.reply(1503, record("0", "3", 2));
    EXPECT_EQ(rig.target.beatCounters, QStringList{"0.3"});
    EXPECT_EQ(rig.clock->deadline, 2001.0);
    rig.reply(1523, record("0", "3", 23));
    EXPECT_EQ(rig.clock->deadline, 2000.0);
    rig.reply(1543, record("0", "3", 44));
    EXPECT_EQ(rig.clock->deadline, 1999.0);
    rig.reply(1563, record("0", "3", 62));
    EXPECT_EQ(rig.clock->deadline, 1999.0);
}

TEST(PredictiveFollower, ABeatTheReplyShowsFirstSoundsAtOnceAndOnce)
{
    PredictRig rig;
    rig.target.bar = "0";
    rig.target.beat = "2";
    rig.reply(1100, record("0", "2", 100));
    // The server was faster than predicted (its tempo went up in this beat).
    rig.reply(1490, record("0", "3", 3));
    EXPECT_EQ(rig.target.beatCounters, QStringList{"0.3"});
    EXPECT_EQ(rig.target.beatTimes, QList<double>{1490});
    EXPECT_EQ(rig.clock->deadline, 1987.0);
    rig.clock->advanceTo(1986);
    EXPECT_EQ(rig.target.beats.size(), 1);
}

// What a reply does that is neither the beat shown nor one before it.
TEST(PredictiveFollower, OtherRepliesAreTakenAsTheyStand)
{
    struct Case
    {
        const char* name;
        QByteArray reply;
        QString counter;
        QStringList beats;
        bool predicts;
    };
    const Case cases[] = {
        {"stopped", record("-1", "1", 100, false), "-1.1", {}, false},
        {"paused", record("0", "3", 100, false), "0.3", {}, false},
        {"a jump just sounded by the server", record("7", "1", 12), "7.1", {"7.1"}, true},
        {"a jump long ago: joining mid-beat", record("7", "2", 300), "7.2", {}, true},
        {"a time into the beat beyond the beat", record("0", "3", 700), "0.3", {}, false},
        {"a negative time into the beat", record("0", "3", -5), "0.3", {}, false},
        {"a hostile time into the beat", record("0", "3", 2147483647), "0.3", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PredictRig rig;
        rig.target.tickCount = 11;
        rig.target.bar = "0";
        rig.target.beat = "2";
        rig.reply(1100, record("0", "2", 100));
        rig.reply(1200, c.reply);
        EXPECT_EQ(rig.target.bar + "." + rig.target.beat, c.counter);
        EXPECT_EQ(rig.target.beatCounters, c.beats);
        EXPECT_EQ(rig.clock->deadline.has_value(), c.predicts);
        EXPECT_GE(rig.target.lastDrawnTick % TicksPerBeat, 0);
        // Nothing more sounds unless a prediction stands.
        rig.clock->advanceTo(1210);
        EXPECT_EQ(rig.target.beatCounters, c.beats);
    }
}

TEST(PredictiveFollower, TheOpeningBeatIsTenTicksLong)
{
    PredictRig rig;
    rig.reply(1000, record("-1", "1", 100, false));
    rig.reply(1020, record("-1", "1", 15)); // the server started: its first beat at 1005
    rig.reply(1410, record("-1", "1", 405));
    EXPECT_EQ(rig.target.beats, QStringList());
    rig.clock->advanceTo(2000);
    // 120 in 4/4: ten ticks of 41.67 ms; the next beat would be a whole one later,
    // but without word from the server none is made up.
    EXPECT_EQ(rig.target.beatCounters, QStringList{"-1.2"});
    ASSERT_EQ(rig.target.beatTimes.size(), 1);
    EXPECT_NEAR(rig.target.beatTimes[0], 1005 + 5000.0 / 12, 1e-9);
}

TEST(PredictiveFollower, ABarBeatIsAccentedAndTheCounterLaidOut)
{
    PredictRig rig;
    rig.target.bar = "3";
    rig.target.beat = "4";
    rig.reply(1100, record("3", "4", 100));
    rig.reply(1480, record("3", "4", 480));
    const int aligned = rig.target.alignCounter;
    rig.clock->advanceTo(1500);
    EXPECT_EQ(rig.target.beats, QStringList{"!1"});
    EXPECT_EQ(rig.target.bar + "." + rig.target.beat, "4.1");
    EXPECT_EQ(rig.target.alignCounter, aligned + 1);
}

TEST(PredictiveFollower, ABeatSoundedAheadTakesTheServersNameWithoutSoundingAgain)
{
    PredictRig rig;
    rig.target.bar = "4";
    rig.target.beat = "1";
    rig.reply(1100, record("4", "1", 100));
    rig.reply(1480, record("4", "1", 480));
    rig.clock->advanceTo(1500); // 4.2 predicted
    // The server's bar was shortened under that beat: it calls it 5.1.
    rig.reply(1510, record("5", "1", 11, true, 120, 1));
    EXPECT_EQ(rig.target.bar + "." + rig.target.beat, "5.1");
    EXPECT_EQ(rig.target.beatCounters, QStringList{"4.2"});
    EXPECT_EQ(rig.clock->deadline, 1999.0);
}

TEST(PredictiveFollower, WithoutWordFromTheServerNoBeatIsMadeUp)
{
    PredictRig rig;
    rig.target.bar = "0";
    rig.target.beat = "2";
    rig.reply(1490, record("0", "2", 490));
    rig.clock->advanceTo(5000);
    EXPECT_EQ(rig.target.beatCounters, QStringList{"0.3"});

    // Nor after the connection has ended.
    PredictRig ended;
    ended.target.bar = "0";
    ended.target.beat = "2";
    ended.reply(1490, record("0", "2", 490));
    ended.follower->connectionEnded();
    ended.clock->advanceTo(5000);
    EXPECT_EQ(ended.target.beats, QStringList());
}

TEST(PredictiveFollower, FramesComeFromThePredictedPositionInTheBeat)
{
    PredictRig rig;
    rig.target.bar = "0";
    rig.target.beat = "2";
    rig.reply(1100, record("0", "2", 100)); // the beat began at 1000
    // A reply 30 ms on its way: it says 250 ms (tick 6), but the beat is 280 ms
    // old when it arrives (tick 6.72).
    rig.reply(1280, record("0", "2", 250));
    EXPECT_EQ(rig.target.tickCount, 7);
    EXPECT_TRUE(rig.target.calls.contains("frame 7"));
}

// The tempo, the time signature and the lyric are followed alike by both.
TEST(SyncFollowers, ApplyTheSettingFieldsAlike)
{
    const QByteArray piece = "\"96;6;8;2;3;0;100;Hello;\"\"96;6;8;2;3;0;100;Hello;\"";
    const auto settingCalls = [](const RecordingTarget& t) {
        QStringList out;
        for (const QString& call : t.calls)
            if (call.startsWith("tempo") || call.startsWith("signature") ||
                call.startsWith("lyric") || call == "fit lyric" || call == "align")
                out << call;
        return out;
    };
    RecordingTarget literal;
    LiteralFollower(literal).follow(ProcessSync(piece), {});
    PredictRig predictive;
    predictive.follower->follow(ProcessSync(piece), {});
    EXPECT_EQ(settingCalls(predictive.target), settingCalls(literal));
    EXPECT_EQ(settingCalls(literal), (QStringList{"tempo 96", "signature 6/4", "signature 6/8",
                                                  "lyric Hello", "fit lyric", "align"}));
    // A stopped server: both show the frame of its 100 ms; the predictive one
    // sounds nothing for a counter that moved while nothing plays.
    EXPECT_EQ(predictive.target.calls.filter("frame"), literal.calls.filter("frame"));
    EXPECT_EQ(predictive.target.beats, QStringList());
}

TEST(SyncFollowers, TheEnvironmentChoosesTheLiteralOneForComparison)
{
    struct Case
    {
        const char* value;
        SyncFollowing following;
    };
    const Case cases[] = {
        {nullptr, SyncFollowing::Predictive},      {"", SyncFollowing::Predictive},
        {"predictive", SyncFollowing::Predictive}, {"literal", SyncFollowing::Literal},
        {" Literal\n", SyncFollowing::Literal},    {"other", SyncFollowing::Predictive}};
    const QByteArray saved = qgetenv(SyncFollowerVariable);
    for (const Case& c : cases) {
        if (c.value)
            qputenv(SyncFollowerVariable, c.value);
        else
            qunsetenv(SyncFollowerVariable);
        EXPECT_EQ(syncFollowingFromEnvironment(), c.following) << (c.value ? c.value : "unset");
    }
    qputenv(SyncFollowerVariable, saved);
}
