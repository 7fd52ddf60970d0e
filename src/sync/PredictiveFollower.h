#pragma once

#include "BeatScheduler.h"
#include "SyncFollower.h"

#include <QString>

#include <limits>
#include <memory>
#include <optional>

namespace velmora {

// Keeps the server's beat instead of waiting to be told of it. Each reply says
// how far the server is into its beat (its time into the beat plus half the round
// trip); with the beat's length that tells when the server's next beat falls,
// and the follower sounds it then, on a deadline of its own, rather than when the
// next reply after it happens to arrive (0 to 20 ms later, with the polling).
//
// - The beat start is the earliest that the replies of a beat put it: a reply
//   can only arrive late (the server's thread, the network, this thread), never
//   early, so the earliest reading is the least delayed one.
// - A reply naming the beat already sounded confirms it; nothing sounds twice.
// - A reply naming the beat after the one shown, before its deadline came, is
//   sounded at once: the prediction was late, or there was none yet.
// - A reply from before the beat sounded ahead changes nothing: the server is
//   about to show it.
// - Anything else (a jump of the counter, a new song) is taken as it stands, the
//   prediction starting afresh from it: a correction of more than a beat is a
//   new start, not a run of beats to catch up.
// - While the server is stopped or paused nothing is predicted, and without word
//   from the server for a few polls no beat is made up.
//
// Beats still follow the server's counter: the beat sounded is the one after the
// counter shown, accented on "1", through the same PlayBeat as every beat (so the
// sound switch holds). Frames are drawn from the predicted position in the beat.
class PredictiveFollower final : public SyncFollower
{
public:
    PredictiveFollower(SyncTarget& target, std::unique_ptr<BeatScheduler> scheduler);
    ~PredictiveFollower() override;

    void connectionStarted() override;
    void connectionEnded() override;
    void follow(const SyncReading& reading, const SyncArrival& arrival) override;

    // A beat that began this recently when a reply first shows it is still
    // sounded; an older one (joining a server mid-beat) only shown.
    static constexpr double FreshBeatMs = 2.0 * SyncPollIntervalMs;
    // A predicted beat sounds only if the server confirmed the beat shown within
    // this time; a stalled server or a silent connection stops the beat.
    static constexpr double ConfirmationWindowMs = 3.0 * SyncPollIntervalMs;

private:
    struct Counter
    {
        QString bar;
        QString beat;
        friend bool operator==(const Counter&, const Counter&) = default;
    };
    // What one record says of the server's beat.
    struct BeatReading
    {
        std::optional<QString> bar, beat;
        bool running = false;
        std::optional<int> ms;
    };
    // Where the beat shown began, on this copy's clock.
    struct Anchor
    {
        double startMs = 0;
        double lengthMs = 0;
        bool measured = false; // from replies, not only predicted
    };

    void followBeat(const BeatReading& reading, const SyncArrival& arrival);
    void followUnfinished(const BeatReading& reading);
    void learn(double startMs, double lengthMs);
    void scheduleNext();
    void predictedBeatDue();
    void drawFrame(double nowMs, const BeatReading& reading, const SyncArrival& arrival);
    void stopPredicting();
    void show(const Counter& counter);
    Counter shown() const;
    // The server's length of the beat a counter names: its opening beat, the
    // first of the count-in bar, is ten ticks long instead of twelve.
    double lengthOf(const Counter& counter) const;

    SyncTarget& m_target;
    std::unique_ptr<BeatScheduler> m_scheduler;
    std::optional<Anchor> m_anchor;
    std::optional<double> m_deadlineMs;
    // The counter shown before a beat was sounded ahead of the server, until the
    // server shows that beat; and when it was sounded.
    std::optional<Counter> m_aheadOf;
    double m_soundedAtMs = 0;
    double m_lastConfirmedMs = -std::numeric_limits<double>::infinity();
};

} // namespace velmora
