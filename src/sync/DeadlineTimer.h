#pragma once

#include "BeatScheduler.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace velmora {

// The real BeatScheduler: a worker thread waits for the deadline on the
// monotonic clock, with the timer slack of the beat clock's own worker, and
// hands the call to the thread this object lives on (the user-interface thread),
// as free play's ticks are handed over. A deadline replaced or cancelled while
// its call is on the way is dropped there.
class DeadlineTimer final : public QObject, public BeatScheduler
{
public:
    explicit DeadlineTimer(QObject* parent = nullptr);
    ~DeadlineTimer() override; // joins the worker; nothing is called afterwards

    double nowMs() const override;
    void scheduleAt(double deadlineMs, std::function<void()> due) override;
    void cancel() override;

private:
    void run();
    void deliver(std::uint64_t generation);

    std::function<void()> m_due; // this object's thread only

    std::mutex m_mutex;
    std::condition_variable m_changed;
    double m_deadlineMs = 0;
    bool m_armed = false;
    bool m_quit = false;
    std::uint64_t m_generation = 0; // one per deadline set or dropped
    std::thread m_worker;
};

} // namespace velmora
