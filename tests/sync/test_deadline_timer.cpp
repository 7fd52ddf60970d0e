#include "DeadlineTimer.h"
#include "SyncDoubles.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::waitUntil;

// The deadline's call runs on the timer's own thread, never before the deadline.
TEST(DeadlineTimer, CallsOnItsThreadOnceTheDeadlineHasCome)
{
    DeadlineTimer timer;
    struct Call
    {
        double at;
        bool onOwnThread;
    };
    QList<Call> calls;
    const auto record = [&] {
        calls << Call{timer.nowMs(), QThread::currentThread() == timer.thread()};
    };

    const double deadline = timer.nowMs() + 30;
    timer.scheduleAt(deadline, record);
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_GE(calls[0].at, deadline);
    EXPECT_TRUE(calls[0].onOwnThread);

    // A deadline already past is due at once; a call may set the next deadline.
    calls.clear();
    timer.scheduleAt(timer.nowMs() - 1000, [&] {
        record();
        timer.scheduleAt(timer.nowMs() + 5, record);
    });
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }));
}

TEST(DeadlineTimer, ANewDeadlineReplacesTheOldAndCancelDropsIt)
{
    DeadlineTimer timer;
    QStringList calls;
    timer.scheduleAt(timer.nowMs() + 20, [&] { calls << "first"; });
    timer.scheduleAt(timer.nowMs() + 40, [&] { calls << "second"; });
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList{"second"});

    // Dropped even when the deadline has passed and its call is on the way.
    calls.clear();
    timer.scheduleAt(timer.nowMs(), [&] { calls << "cancelled"; });
    QThread::msleep(20);
    timer.cancel();
    timer.scheduleAt(timer.nowMs() + 20, [&] { calls << "after"; });
    ASSERT_TRUE(waitUntil([&] { return !calls.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList{"after"});
}

TEST(DeadlineTimer, NothingIsCalledOnceItIsGone)
{
    bool called = false;
    {
        DeadlineTimer timer;
        timer.scheduleAt(timer.nowMs(), [&] { called = true; });
        QThread::msleep(20); // the call is queued, not yet run
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
