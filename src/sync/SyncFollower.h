#pragma once

#include "SyncProtocol.h"

namespace velmora {

class SyncTarget;

// When a piece of text arrived, as the client measured it.
struct SyncArrival
{
    int halfRoundTripMs = 0; // half the time since the last request, 0..32767
    qint64 receivedAtMs = 0; // the client's monotonic clock at the read
};

// Turns what the server answered into this copy's beat. The client hands every
// piece it reads to one follower; a follower that predicts the server's next beat
// can take the place of the literal one without the client changing.
class SyncFollower
{
public:
    virtual ~SyncFollower() = default;
    // A new connection: nothing learnt from an earlier server applies any more.
    virtual void connectionStarted() {}
    virtual void follow(const SyncReading& reading, const SyncArrival& arrival) = 0;
};

// Applies each field the moment it is read, as the replies say: the beat sounds
// when a reply carries a new beat number, and the frame is worked out from the
// reply's time into the beat plus half the round trip.
class LiteralFollower final : public SyncFollower
{
public:
    explicit LiteralFollower(SyncTarget& target) : m_target(target) {}
    void follow(const SyncReading& reading, const SyncArrival& arrival) override;

private:
    void apply(const FieldApplication& field, int halfRoundTripMs);

    SyncTarget& m_target;
};

// The frame tick for a time into the beat: twelve ticks per beat, rounded to the
// nearest, halves to even. The beat is the server's real beat, 60000 / tempo ×
// 4 / beat unit ms, so the frames run once per server beat in any beat unit.
int syncTick(int msIntoBeat, int tempo, int beatUnit);

} // namespace velmora
