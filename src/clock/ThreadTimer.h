#pragma once

#include "TickSource.h"
#include "TimerSchedule.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

enum TThreadPriority
{
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

// Raises (or lowers) the calling thread's priority as far as the system allows
// (nice value, no timer slack); without the privilege it keeps its priority.
// The timer's worker and every other thread that keeps time call it.
void applyThreadPriority(TThreadPriority priority);

class TThreadTimer;

// One worker of a TThreadTimer. Each worker has a stop request of its own, so a
// quick disable/enable never lets an old worker deliver another tick.
class TTimerThread
{
public:
    struct Control; // shared by the worker, the timer and ticks in flight

    TTimerThread(TThreadTimer* timer, TThreadPriority priority);
    ~TTimerThread(); // joins

    void requestStop();
    bool finished() const;

private:
    void run(TThreadPriority priority);

    TThreadTimer* FTimer;
    std::shared_ptr<Control> m_control;
    std::thread m_thread;
};

// Periodic timer whose waiting runs on a worker thread; OnTimer is called on the
// thread that owns the timer (the user-interface thread). At most one tick is
// ever outstanding: while one is being handled, the ticks falling due meanwhile
// are not queued, and the next one handed over carries their number (see
// runTimerLoop). OnDeadline runs on the worker itself, at each deadline, so
// that time can be kept while the owning thread is busy.
class TThreadTimer : public QObject, public velmora::TickSource
{
    Q_OBJECT
public:
    explicit TThreadTimer(QObject* owner = nullptr,
                          std::shared_ptr<velmora::MonotonicClock> clock = nullptr);
    ~TThreadTimer() override;

    bool Enabled() const override { return FRunning; }
    void SetEnabled(bool enabled) override;

    double Interval() const override { return m_interval.load(std::memory_order_relaxed); }
    void SetInterval(double ms) override { m_interval.store(ms, std::memory_order_relaxed); }

    TThreadPriority ThreadPriority() const { return m_threadPriority; }
    void SetThreadPriority(TThreadPriority p) { m_threadPriority = p; }

    void setTimeline(std::shared_ptr<const velmora::TickTimeline> timeline) override;

    bool UltraPrecise() const { return m_ultraPrecise.load(std::memory_order_relaxed); }
    void SetUltraPrecise(bool on) { m_ultraPrecise.store(on, std::memory_order_relaxed); }

    std::function<void(TThreadTimer* sender)> OnTimer;
    // Called on the worker thread as soon as a tick falls due, before it is
    // handed over, whatever the owning thread is doing; never after the worker
    // was told to stop. Set it while the timer is disabled.
    std::function<void(const velmora::TickDue&)> OnDeadline;

    // The tick that OnTimer is handling; valid inside OnTimer.
    const velmora::TickDue& deliveredTick() const { return m_delivered; }

private:
    friend class TTimerThread;

    std::shared_ptr<velmora::MonotonicClock> m_clock;
    std::atomic<double> m_interval{0.0};
    std::atomic<bool> m_ultraPrecise{false};
    mutable std::mutex m_timelineLock; // the timeline, which the worker reads at every poll
    std::shared_ptr<const velmora::TickTimeline> m_timeline;
    TThreadPriority m_threadPriority = tpNormal;
    bool FRunning = false;
    velmora::TickDue m_delivered;
    std::unique_ptr<TTimerThread> m_worker;
    std::vector<std::unique_ptr<TTimerThread>> m_retired; // stopped, maybe still finishing a pass
};
