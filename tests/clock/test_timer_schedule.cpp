#include "ClockDoubles.h"
#include "TimerSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using velmora::MonotonicClock;
using velmora::runTimerLoop;
using velmora::TickDue;
using velmora::TimerLoopHooks;
using velmora::testing::FakeClock;

namespace {

struct ScheduleRun
{
    FakeClock clock;
    double interval = 1000.0 / 24.0; // 120 bpm, quarter-note beats, 12 ticks per beat
    bool ultra = false;
    int maxTicks = 100;
    std::vector<double> ticks;   // when each tick was handed over
    std::vector<TickDue> handed; // what was handed over
    std::vector<TickDue> kept;   // what the worker kept, and when
    std::vector<double> keptAt;
    double busyUntil = -1;           // the user-interface thread handles a tick until then
    std::function<void(int)> onTick; // may change the interval or stall
    std::shared_ptr<const velmora::TickTimeline> timeline; // null: the own grid

    void go()
    {
        TimerLoopHooks hooks;
        hooks.interval = [this] { return interval; };
        hooks.ultraPrecise = [this] { return ultra; };
        hooks.stopRequested = [this] { return int(ticks.size()) >= maxTicks; };
        hooks.timeline = [this] { return timeline; };
        hooks.keep = [this](const TickDue& due) {
            kept.push_back(due);
            keptAt.push_back(clock.now);
        };
        hooks.handOver = [this](const TickDue& due) {
            if (clock.now < busyUntil) return false;
            ticks.push_back(clock.now);
            handed.push_back(due);
            if (onTick) onTick(int(ticks.size()) - 1);
            return true;
        };
        runTimerLoop(clock, hooks);
    }
};

// Ticks another clock keeps: tick n at origin + n × spacing, both changeable.
struct LinearTimeline : velmora::TickTimeline
{
    double origin = 0;
    double spacing = 0;
    double deadlineMs(std::int64_t tick) const override { return origin + double(tick) * spacing; }
};

} // namespace

TEST(TimerSchedule, FirstTickAtOnceThenExactDeadlinesWithoutDrift)
{
    ScheduleRun r;
    r.maxTicks = 2400; // 200 beats
    r.go();
    ASSERT_EQ(r.ticks.size(), 2400u);
    EXPECT_NEAR(r.ticks[0], 1000.0, 0.01);
    // Every tick sits within one oversleep of its ideal time: late wake-ups are
    // not carried into the next period, so there is no cumulative drift.
    for (size_t k = 0; k < r.ticks.size(); ++k) {
        const double ideal = r.ticks[0] + double(k) * r.interval;
        ASSERT_GE(r.ticks[k], ideal - 1e-6) << "tick " << k;
        ASSERT_LE(r.ticks[k] - ideal, 0.2) << "tick " << k;
    }
}

TEST(TimerSchedule, StandardModeSleepsAtMostOneMillisecondPerPoll)
{
    ScheduleRun r;
    r.interval = 10.0;
    r.clock.oversleep = 0;
    r.maxTicks = 3;
    double longest = 0;
    r.onTick = [&](int) { longest = std::max(longest, r.clock.lastSleepLength); };
    r.go();
    EXPECT_LE(longest, 1.0 + 1e-9);
    EXPECT_GE(r.clock.sleeps, 20); // about ten 1 ms polls per 10 ms period
}

TEST(TimerSchedule, UltraPreciseNeverSleeps)
{
    ScheduleRun r;
    r.ultra = true;
    r.clock.readCost = 0.01;
    r.maxTicks = 10;
    r.go();
    EXPECT_EQ(r.clock.sleeps, 0);
    for (size_t k = 1; k < r.ticks.size(); ++k)
        EXPECT_NEAR(r.ticks[k] - r.ticks[k - 1], r.interval, 0.05);
}

TEST(TimerSchedule, IntervalChangeAppliesFromTheLastDeadline)
{
    ScheduleRun r;
    r.interval = 40.0;
    r.clock.oversleep = 0;
    r.maxTicks = 6;
    r.onTick = [&](int k) {
        if (k == 2) r.interval = 25.0; // set while tick 2 is being handled
    };
    r.go();
    const double t0 = r.ticks[0];
    const double expected[] = {0, 40, 80, 105, 130, 155};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(r.ticks[k] - t0, expected[k], 0.05) << "tick " << k;
}

// A stall while tick 3 is handled, of the user-interface thread (it takes the
// tick and stays busy) or of the worker itself (it is held up in handing the
// tick over), at several tick periods. The grid never moves: every later
// tick that is handed over lies on it or is the one whose period holds the end
// of the stall, handed over at once; the ticks whose whole period passed are
// counted, not delivered.
TEST(TimerSchedule, AStallDelaysOneTickButNeverTheGrid)
{
    enum class Who
    {
        Interface,
        Worker
    };
    struct Case
    {
        double stallPeriods;
        std::vector<std::int64_t> handed; // tick numbers handed over
        std::vector<double> at;           // when, in periods from tick 0
        std::vector<int> missed;
    };
    const Case cases[] = {
        {0.5, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 0}},
        {1.0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 0}},
        {1.5, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4.5, 5, 6}, {0, 0, 0, 0, 0, 0, 0}},
        {13.0, {0, 1, 2, 3, 16, 17, 18}, {0, 1, 2, 3, 16, 17, 18}, {0, 0, 0, 0, 12, 0, 0}},
    };
    // 120 in 4, 240 in 32, 200 in 8, 40 in 4
    for (const double period : {1000.0 / 24.0, 2.6041666666666665, 12.5, 125.0}) {
        for (const Who who : {Who::Interface, Who::Worker}) {
            for (const auto& c : cases) {
                ScheduleRun r;
                r.interval = period;
                r.clock.oversleep = 0;
                r.clock.readCost = 0;
                r.maxTicks = int(c.handed.size());
                const double stall = c.stallPeriods * period;
                r.onTick = [&](int k) {
                    if (k != 3) return;
                    if (who == Who::Interface)
                        r.busyUntil = r.clock.now + stall;
                    else
                        r.clock.now += stall;
                };
                r.go();
                const std::string what =
                    std::string(who == Who::Interface ? "interface" : "worker") + " stall " +
                    std::to_string(c.stallPeriods) + " at " + std::to_string(period) + " ms";
                ASSERT_EQ(r.handed.size(), c.handed.size()) << what;
                const double t0 = r.ticks[0];
                for (size_t k = 0; k < c.handed.size(); ++k) {
                    EXPECT_EQ(r.handed[k].index, c.handed[k]) << what << ", hand-over " << k;
                    EXPECT_EQ(r.handed[k].missed, c.missed[k]) << what << ", hand-over " << k;
                    // The tick's own deadline, on the grid.
                    EXPECT_NEAR(r.handed[k].deadlineMs - t0, double(c.handed[k]) * period, 1e-6)
                        << what << ", hand-over " << k;
                    // Handed over at its deadline or the stall's end, at most one
                    // 1 ms poll later.
                    const double late = r.ticks[k] - t0 - c.at[k] * period;
                    EXPECT_GE(late, -1e-6) << what << ", hand-over " << k;
                    EXPECT_LE(late, 1.0 + 1e-6) << what << ", hand-over " << k;
                }
                // The worker keeps every tick once, in order: on its deadline
                // while only the interface is stalled; after its own stall, the
                // ticks it slept through come with the one that holds its end.
                std::int64_t next = 0;
                for (size_t k = 0; k < r.kept.size(); ++k) {
                    const TickDue& due = r.kept[k];
                    EXPECT_EQ(due.index - due.missed, next) << what << ", kept " << k;
                    next = due.index + 1;
                    if (who == Who::Interface) {
                        EXPECT_EQ(due.missed, 0) << what << ", kept " << k;
                        EXPECT_NEAR(r.keptAt[k], due.deadlineMs, 1e-6) << what << ", kept " << k;
                    }
                }
                EXPECT_EQ(next, c.handed.back() + 1) << what;
            }
        }
    }
}

TEST(TimerSchedule, ZeroOrNegativeIntervalStillSleepsOnePollBetweenTicks)
{
    for (double interval : {0.0, -5.0}) {
        ScheduleRun r;
        r.interval = interval;
        r.clock.oversleep = 0;
        r.clock.readCost = 0;
        r.maxTicks = 4;
        r.go();
        for (size_t k = 1; k < r.ticks.size(); ++k)
            EXPECT_NEAR(r.ticks[k] - r.ticks[k - 1], 1.0, 1e-9);
    }
}

TEST(TimerSchedule, StopRequestedByTheHandlerEndsTheLoopWithoutAnotherTick)
{
    ScheduleRun r;
    bool stop = false;
    TimerLoopHooks hooks;
    int delivered = 0;
    hooks.interval = [] { return 5.0; };
    hooks.ultraPrecise = [] { return false; };
    hooks.stopRequested = [&] { return stop; };
    hooks.handOver = [&](const TickDue&) {
        if (++delivered == 3) stop = true;
        return true;
    };
    runTimerLoop(r.clock, hooks);
    EXPECT_EQ(delivered, 3);
}

// While a timeline is given its deadlines rule, asked afresh at every poll: a
// change of its tempo moves the very next tick; taking it away goes on with the
// own grid from the last deadline.
TEST(TimerSchedule, TicksFollowATimelineAndGoBackToTheGridFromItsLastDeadline)
{
    ScheduleRun r;
    r.clock.oversleep = 0;
    auto timeline = std::make_shared<LinearTimeline>();
    timeline->origin = 1005.0;
    timeline->spacing = 20.0;
    r.timeline = timeline;
    r.interval = 50.0;
    r.maxTicks = 8;
    r.onTick = [&](int k) {
        // After tick 2 the other clock slows down (from that tick on).
        if (k == 2) {
            timeline->origin = 1005.0 + 2 * 20.0 - 2 * 30.0;
            timeline->spacing = 30.0;
        }
        if (k == 4) r.timeline = nullptr;
    };
    r.go();
    ASSERT_EQ(r.handed.size(), 8u);
    const double expected[] = {1005, 1025, 1045, 1075, 1105, 1155, 1205, 1255};
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(r.handed[k].deadlineMs, expected[k], 1e-9) << "tick " << k;
        EXPECT_NEAR(r.ticks[k], expected[k], 0.05) << "tick " << k;
        EXPECT_EQ(r.handed[k].index, std::int64_t(k));
    }
    EXPECT_NEAR(r.handed[3].periodMs, 30.0, 1e-9);
}

// A timeline that jumps ahead (a session's phase corrected) leaves the ticks it
// passed behind at once, counted as missed (and as skipped: none of them was
// due before the jump), never handed over in a burst.
TEST(TimerSchedule, ATimelineJumpingAheadCountsThePassedTicksAsMissed)
{
    ScheduleRun r;
    r.clock.oversleep = 0;
    auto timeline = std::make_shared<LinearTimeline>();
    timeline->origin = 1000.0;
    timeline->spacing = 10.0;
    r.timeline = timeline;
    r.maxTicks = 3;
    r.onTick = [&](int k) {
        if (k == 0) timeline->origin = 1000.0 - 45.0; // ticks 1..4 are now past
    };
    r.go();
    ASSERT_EQ(r.handed.size(), 3u);
    EXPECT_EQ(r.handed[1].index, 4);
    EXPECT_EQ(r.handed[1].missed, 3);
    // What the worker keeps: none of the three was due before the jump.
    ASSERT_GE(r.kept.size(), 2u);
    EXPECT_EQ(r.kept[1].index, 4);
    EXPECT_EQ(r.kept[1].skipped, 3);
    EXPECT_EQ(r.handed[2].index, 5);
    EXPECT_NEAR(r.ticks[2], 1005.0, 0.05);
}
