#include "LinkSession.h"
#include "LinkTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using velmora::LinkSession;
using velmora::testing::udpSocketsOfThisProcess;
using velmora::testing::waitUntil;

namespace {

// How long two sessions may take to find each other on loopback: discovery
// itself takes a few hundred milliseconds; the rest is for a loaded machine.
constexpr int DiscoveryMs = 10000;
// What a peer's change may take to arrive once the two have met.
constexpr int ChangeMs = 1000;
// A tempo travels as the length of a beat in microseconds and is seen through
// the estimate of the other's clock: it arrives within a thousandth of a beat
// per minute.
constexpr double TempoTolerance = 1e-3;

bool near(double a, double b)
{
    return std::abs(a - b) < TempoTolerance;
}

bool met(const LinkSession& a, const LinkSession& b)
{
    return a.peers() == 1 && b.peers() == 1;
}

} // namespace

// Two Link instances in one process find each other; a tempo set on either
// reaches the other within a second, fraction and all, and only the other one
// hears of it as a change.
TEST(LinkSession, TwoSessionsMeetAndShareTheirTempoBothWays)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    LinkSession a;
    LinkSession b;
    QSignalSpy aTempo(&a, &LinkSession::tempoChanged);
    QSignalSpy bTempo(&b, &LinkSession::tempoChanged);
    QSignalSpy bPeers(&b, &LinkSession::peersChanged);
    a.setEnabled(true);
    b.setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return met(a, b); }, DiscoveryMs));
    ASSERT_TRUE(waitUntil([&] { return !bPeers.isEmpty(); }, ChangeMs));
    EXPECT_EQ(bPeers.last().at(0).toInt(), 1);
    aTempo.clear();
    bTempo.clear();

    a.setTempo(133.5);
    EXPECT_TRUE(waitUntil([&] { return near(b.tempo(), 133.5); }, ChangeMs)) << b.tempo();
    EXPECT_TRUE(waitUntil([&] { return !bTempo.isEmpty(); }, ChangeMs));
    EXPECT_NEAR(bTempo.last().at(0).toDouble(), 133.5, TempoTolerance);

    b.setTempo(91.25);
    EXPECT_TRUE(waitUntil([&] { return near(a.tempo(), 91.25); }, ChangeMs)) << a.tempo();
    EXPECT_TRUE(waitUntil([&] { return !aTempo.isEmpty(); }, ChangeMs));
    QCoreApplication::processEvents();
    // Each heard of the other's tempo, never of its own.
    for (const auto& args : aTempo)
        EXPECT_FALSE(near(args.at(0).toDouble(), 133.5));
    for (const auto& args : bTempo)
        EXPECT_FALSE(near(args.at(0).toDouble(), 91.25));
}

// Start and stop travel between the two (start/stop sync is on), and the two
// agree on the bar phase at the quantum each counts with.
TEST(LinkSession, StartStopAndBarPhaseAreShared)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    LinkSession a;
    LinkSession b;
    a.setEnabled(true);
    b.setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return met(a, b); }, DiscoveryMs));
    QSignalSpy aPlaying(&a, &LinkSession::playingChanged);
    QSignalSpy bPlaying(&b, &LinkSession::playingChanged);

    a.setPlaying(true);
    ASSERT_TRUE(waitUntil([&] { return !bPlaying.isEmpty(); }, ChangeMs));
    EXPECT_TRUE(bPlaying.last().at(0).toBool());
    EXPECT_TRUE(b.isPlaying());
    b.setPlaying(false);
    ASSERT_TRUE(waitUntil([&] { return !aPlaying.isEmpty(); }, ChangeMs));
    EXPECT_FALSE(aPlaying.last().at(0).toBool());
    EXPECT_EQ(bPlaying.size(), 1); // b never hears of its own stop

    for (const int quantum : {4, 3, 7}) {
        a.setQuantum(quantum);
        b.setQuantum(quantum);
        const double now = a.nowMs();
        const double diff = std::remainder(a.phaseAt(now) - b.phaseAt(now), double(quantum));
        EXPECT_NEAR(diff, 0.0, 0.01) << "quantum " << quantum;
    }
}

// With Link off nothing is opened; on, it holds its sockets; off again, they
// are closed.
TEST(LinkSession, NoSocketIsOpenWhileLinkIsOff)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    const int before = udpSocketsOfThisProcess();
    LinkSession session;
    session.setTempo(100); // used while off: still nothing opened
    session.setQuantum(3);
    EXPECT_EQ(udpSocketsOfThisProcess(), before);
    session.setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return udpSocketsOfThisProcess() > before; }, DiscoveryMs));
    session.setEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return udpSocketsOfThisProcess() == before; }, DiscoveryMs))
        << udpSocketsOfThisProcess() << " UDP sockets left open";
}
