#pragma once

#include "SyncProtocol.h"

#include <QString>

#include <memory>

namespace velmora {

class SyncTarget;

// When a piece of text arrived, as the client measured it.
struct SyncArrival
{
    // Half the time since the last request in whole milliseconds, 0..32767, the
    // way the status reply's time into the beat is corrected for the trip.
    int halfRoundTripMs = 0;
    // The same two moments on the monotonic clock (milliseconds, fractional): a
    // follower that predicts the server's beat needs them finer than whole
    // milliseconds, since a round trip on a local network is well under one.
    double arrivedAtMs = 0;
    double roundTripMs = 0;
};

// Turns what the server answered into this copy's beat. The client hands every
// piece it reads to one follower.
class SyncFollower
{
public:
    virtual ~SyncFollower() = default;
    // A new connection: nothing learnt from an earlier server applies any more.
    virtual void connectionStarted() {}
    // The connection has ended: nothing may sound on its behalf any more.
    virtual void connectionEnded() {}
    virtual void follow(const SyncReading& reading, const SyncArrival& arrival) = 0;
};

// Applies each field the moment it is read, as the replies say: the beat sounds
// when a reply carries a new beat number, and the frame is worked out from the
// reply's time into the beat plus half the round trip. A beat is heard 0 to 20 ms
// after the server's, with the phase of the polling.
class LiteralFollower final : public SyncFollower
{
public:
    explicit LiteralFollower(SyncTarget& target) : m_target(target) {}
    void follow(const SyncReading& reading, const SyncArrival& arrival) override;

private:
    void apply(const FieldApplication& field, int halfRoundTripMs);

    SyncTarget& m_target;
};

// The server's beat in milliseconds: 60000 / tempo × 4 / beat unit, the length its
// clock gives a beat in any beat unit. Out-of-range values count as 1.
double syncBeatMs(int tempo, int beatUnit);

// The frame tick for a time into the beat: twelve ticks per beat, rounded to the
// nearest, halves to even. The beat is the server's real beat (syncBeatMs), so
// the frames run once per server beat in any beat unit.
int syncTick(double msIntoBeat, int tempo, int beatUnit);

// Which follower a client uses: the predictive one keeps the server's beat on a
// timer of its own; the literal one sounds each beat when a reply shows it
// (0–20 ms late), kept so that the sync benchmark can measure the predictive
// one against it.
enum class SyncFollowing : quint8
{
    Predictive,
    Literal,
};

// The environment variable that chooses the follower ("literal" or "predictive").
inline constexpr char SyncFollowerVariable[] = "VELMORA_SYNC_FOLLOWER";
// The choice the environment makes; predictive unless it says "literal".
SyncFollowing syncFollowingFromEnvironment();
std::unique_ptr<SyncFollower> makeSyncFollower(SyncFollowing following, SyncTarget& target);

} // namespace velmora
