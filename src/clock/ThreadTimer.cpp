#include "ThreadTimer.h"

#include <QMetaObject>

#include <mutex>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

struct TTimerThread::Control
{
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    bool tickPending = false; // handed over, not yet handled
};

void applyThreadPriority(TThreadPriority priority)
{
    // Wake-ups to the deadline, not up to 50 µs later as the default slack allows.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    if (priority == tpIdle) {
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
        return;
    }
    static constexpr int niceOf[] = {19, 10, 5, 0, -5, -10, -15};
    const pid_t tid = pid_t(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, id_t(tid), niceOf[priority]);
}

namespace {

// The worker keeps time (the beats sound from it), so from tpHigher up it asks
// for a real-time priority where the system grants one (as the MIDI stream's
// worker does): on a busy machine an ordinary thread wakes a millisecond or
// more late now and then, a real-time one does not. It holds that priority
// only while it sleeps between polls; in the ultra-precise mode it polls
// without sleeping, and a real-time thread that never sleeps would starve a
// processor, so it drops back to its ordinary priority.
class WorkerPriority
{
public:
    explicit WorkerPriority(TThreadPriority priority) : m_wanted(priority >= tpHigher) {}

    void follow(bool ultraPrecise)
    {
        const bool realTime = m_wanted && !ultraPrecise;
        if (realTime == m_realTime) return;
        sched_param param{};
        param.sched_priority = realTime ? 10 : 0;
        // Without the privilege the call fails and the thread stays as it is.
        if (pthread_setschedparam(pthread_self(), realTime ? SCHED_FIFO : SCHED_OTHER, &param) == 0)
            m_realTime = realTime;
        else
            m_wanted = false;
    }

private:
    bool m_wanted;
    bool m_realTime = false;
};

} // namespace

TTimerThread::TTimerThread(TThreadTimer* timer, TThreadPriority priority)
    : FTimer(timer), m_control(std::make_shared<Control>())
{
    m_thread = std::thread([this, priority] {
        applyThreadPriority(priority);
        run(priority);
        m_control->finished = true;
    });
}

TTimerThread::~TTimerThread()
{
    requestStop();
    if (m_thread.joinable()) m_thread.join();
}

void TTimerThread::requestStop()
{
    std::lock_guard lock(m_control->mutex);
    m_control->stopRequested = true;
}

bool TTimerThread::finished() const
{
    return m_control->finished;
}

void TTimerThread::run(TThreadPriority priority)
{
    TThreadTimer* timer = FTimer;
    std::shared_ptr<Control> control = m_control;
    WorkerPriority realTime(priority);

    velmora::TimerLoopHooks hooks;
    hooks.interval = [timer] { return timer->Interval(); };
    hooks.ultraPrecise = [timer, &realTime] {
        const bool ultra = timer->UltraPrecise();
        realTime.follow(ultra);
        return ultra;
    };
    hooks.stopRequested = [control] { return control->stopRequested.load(); };
    hooks.timeline = [timer] {
        std::lock_guard lock(timer->m_timelineLock);
        return timer->m_timeline;
    };
    if (timer->OnDeadline) {
        hooks.keep = [timer, control](const velmora::TickDue& due) {
            // Under the lock that the stop request takes: once the timer has
            // been disabled, this worker keeps no more time.
            std::lock_guard lock(control->mutex);
            if (!control->stopRequested) timer->OnDeadline(due);
        };
    }
    hooks.handOver = [timer, control](const velmora::TickDue& due) {
        {
            std::lock_guard lock(control->mutex);
            if (control->tickPending || control->stopRequested) return false;
            control->tickPending = true;
        }
        // The tick runs on the timer's thread. It checks this worker's own stop
        // request, so a tick still queued when the timer was disabled is dropped.
        QMetaObject::invokeMethod(
            timer,
            [timer, control, due] {
                if (!control->stopRequested && timer->OnTimer) {
                    timer->m_delivered = due;
                    timer->OnTimer(timer);
                }
                std::lock_guard lock(control->mutex);
                control->tickPending = false;
            },
            Qt::QueuedConnection);
        return true;
    };
    velmora::runTimerLoop(*timer->m_clock, hooks);
}

TThreadTimer::TThreadTimer(QObject* owner, std::shared_ptr<velmora::MonotonicClock> clock)
    : QObject(owner), m_clock(clock ? std::move(clock) : std::make_shared<velmora::SteadyClock>())
{
}

TThreadTimer::~TThreadTimer()
{
    SetEnabled(false);
    m_retired.clear(); // joins every worker
}

void TThreadTimer::setTimeline(std::shared_ptr<const velmora::TickTimeline> timeline)
{
    std::lock_guard lock(m_timelineLock);
    m_timeline = std::move(timeline);
}

void TThreadTimer::SetEnabled(bool enabled)
{
    if (enabled == FRunning) return;
    if (!enabled) {
        m_worker->requestStop();
        m_retired.push_back(std::move(m_worker));
        FRunning = false;
        return;
    }
    // Workers that have ended are joined here; one still finishing its pass stays
    // retired and delivers nothing more.
    std::erase_if(m_retired, [](const auto& w) { return w->finished(); });
    m_worker = std::make_unique<TTimerThread>(this, m_threadPriority);
    FRunning = true;
}
