#pragma once

// What the benchmarks share: the machine's own lateness (a probe thread like
// the timer's worker) and percentiles.

#include "ThreadTimer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

inline void sleepUntil(Clock::time_point t)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
    timespec ts{};
    ts.tv_sec = time_t(ns.count() / 1'000'000'000);
    ts.tv_nsec = long(ns.count() % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// The timer's worker at tpHigher: no timer slack, nice −5, and a real-time
// priority where the system grants one.
inline void asTheTimerWorker()
{
    applyThreadPriority(tpHigher);
    sched_param param{};
    param.sched_priority = 10;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

struct Spread
{
    double p50 = 0, p99 = 0, max = 0;
    std::size_t n = 0;
};

inline Spread spreadOf(std::vector<double> v)
{
    Spread s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) {
        return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
    };
    s.p50 = pct(0.50);
    s.p99 = pct(0.99);
    s.max = v.back();
    return s;
}

// The machine's own lateness: a thread like the timer's worker sleeping to
// absolute 1 ms deadlines.
class Probe
{
public:
    void start()
    {
        m_thread = std::thread([this] {
            asTheTimerWorker();
            auto next = Clock::now() + std::chrono::milliseconds(1);
            while (!m_stop) {
                sleepUntil(next);
                const auto now = Clock::now();
                m_late.push_back(std::chrono::duration<double, std::milli>(now - next).count());
                next += std::chrono::milliseconds(1);
                while (next <= now)
                    next += std::chrono::milliseconds(1); // a stall is one late wake-up
            }
        });
    }
    Spread stop()
    {
        m_stop = true;
        m_thread.join();
        return spreadOf(m_late);
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<double> m_late;
};

} // namespace velmora::bench
