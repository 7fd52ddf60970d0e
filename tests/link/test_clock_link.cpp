#include "BeatClock.h"
#include "BeatKeeper.h"
#include "ClockLink.h"
#include "LinkSession.h"
#include "LinkTestSupport.h"
#include "ThreadTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

using namespace velmora;
using velmora::testing::waitUntil;

namespace {

constexpr int DiscoveryMs = 10000;
constexpr int ChangeMs = 1000;

// The beats the keeper sounds from the timer's worker, with the time each was
// due at.
class HeardBeats : public TimedBeats
{
public:
    struct Beat
    {
        bool barBeat;
        double atMs;
    };
    void prepareBeats(int, int) override {}
    void soundBeatAt(bool barBeat, double atMs) override
    {
        std::lock_guard lock(m_mutex);
        m_beats.push_back({barBeat, atMs});
    }
    std::vector<Beat> beats() const
    {
        std::lock_guard lock(m_mutex);
        return m_beats;
    }
    std::size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_beats.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Beat> m_beats;
};

class SilentVoice : public BeatVoice
{
public:
    void Stop() override {}
    void SetVolume(int) override {}
    bool Play() override { return true; }
    void SetDuration(quint32) override {}
    void SetInstrument(int) override {}
};

// Velmora's beat as the application wires it (the timer's worker sounds the
// beats through the keeper), joined to a Link session, beside a peer: another
// Link instance in this process.
struct LinkedClock
{
    HeardBeats heard;
    SilentVoice voice;
    BeatKeeper keeper{heard};
    TThreadTimer timer;
    BeatClock clock{timer, voice, BeatSound{70, 30, 130}};
    LinkSession session;
    ClockLink link{clock, session};
    LinkSession peer;

    LinkedClock()
    {
        timer.SetThreadPriority(tpHigher);
        timer.OnDeadline = [this](const TickDue& due) { keeper.keep(due); };
        timer.OnTimer = [this](TThreadTimer* t) { clock.TimerTimer(t->deliveredTick()); };
        clock.setBeatKeeper(&keeper);
        clock.setApplicationActive(true);
        clock.SetTempo(100);
    }
    ~LinkedClock() { timer.SetEnabled(false); }

    // Both in one session, at the peer's tempo.
    bool meet(double peerTempo)
    {
        peer.setEnabled(true);
        peer.setTempo(peerTempo);
        link.setWanted(true);
        if (!waitUntil([&] { return session.peers() == 1 && peer.peers() == 1; }, DiscoveryMs))
            return false;
        peer.setTempo(peerTempo); // the tempo of the session they met in
        return waitUntil(
            [&] {
                return std::abs(session.tempo() - peerTempo) < 1e-3 &&
                       clock.Tempo() == ClockLink::shownTempo(peerTempo);
            },
            ChangeMs);
    }
    bool hear(std::size_t beats, int ms)
    {
        return waitUntil([&] { return heard.count() >= beats; }, ms);
    }
};

// Where the peer's bar stands at a time, in beats from its last bar line.
double peerPhase(const LinkSession& peer, double ms)
{
    return peer.phaseAt(ms);
}

} // namespace

// A running clock's beats fall on the peer's beats and its bar beats on the
// peer's bar lines, whatever the bar length both count with; starting play
// starts the session.
TEST(ClockLink, BarBeatsAlignWithThePeersBarPhase)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    for (const int quantum : {4, 3}) {
        SCOPED_TRACE(quantum);
        LinkedClock r;
        r.clock.SetUp(quantum);
        r.peer.setQuantum(quantum);
        ASSERT_TRUE(r.meet(240.0));
        ASSERT_EQ(r.clock.Tempo(), 240);
        r.clock.PlayLabelClick();
        EXPECT_TRUE(waitUntil([&] { return r.peer.isPlaying(); }, ChangeMs));
        ASSERT_TRUE(r.hear(std::size_t(2 * quantum + 2), 10000));
        r.clock.StopLabelClick();

        int barBeats = 0;
        for (const HeardBeats::Beat& beat : r.heard.beats()) {
            const double phase = peerPhase(r.peer, beat.atMs);
            // On a whole beat of the peer (within 5 ms at 240 bpm)...
            const double offBeat = std::abs(phase - std::round(phase));
            EXPECT_LT(offBeat, 0.02) << "phase " << phase;
            // ...and accented exactly on its bar lines.
            const bool onBarLine = std::llround(phase) % quantum == 0;
            EXPECT_EQ(beat.barBeat, onBarLine) << "phase " << phase;
            barBeats += beat.barBeat;
        }
        EXPECT_GE(barBeats, 2);
        EXPECT_TRUE(waitUntil([&] { return !r.peer.isPlaying(); }, ChangeMs));
    }
}

// A peer's start starts free play and its stop stops it.
TEST(ClockLink, APeersStartAndStopStartAndStopFreePlay)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    LinkedClock r;
    ASSERT_TRUE(r.meet(180.0));
    ASSERT_FALSE(r.clock.Playing());
    r.peer.setPlaying(true);
    ASSERT_TRUE(waitUntil([&] { return r.clock.Playing(); }, ChangeMs));
    EXPECT_EQ(r.clock.playMode(), PlayMode::Free);
    EXPECT_TRUE(r.clock.stopImageVisible());
    EXPECT_TRUE(r.hear(3, 5000));
    r.peer.setPlaying(false);
    EXPECT_TRUE(waitUntil([&] { return !r.clock.Playing(); }, ChangeMs));
    EXPECT_FALSE(r.clock.stopImageVisible());
}

// A peer's tempo outside what Velmora shows is clamped on the tempo control,
// a fractional one rounded, while the session keeps the exact value (Velmora
// does not send its shown tempo back) and the beats play it exactly.
TEST(ClockLink, PeerTemposAreShownClampedAndRoundedAndPlayedExactly)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    struct Case
    {
        double peerTempo;
        int shown;
        double sessionTempo; // Link itself keeps 20..999
    };
    const Case cases[] = {
        {300.0, 240, 300.0}, {12.0, 20, 20.0}, {96.6, 97, 96.6}, {250.2, 240, 250.2}};
    LinkedClock r;
    ASSERT_TRUE(r.meet(120.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peerTempo);
        r.peer.setTempo(c.peerTempo);
        EXPECT_TRUE(waitUntil([&] { return r.clock.Tempo() == c.shown; }, ChangeMs))
            << r.clock.Tempo();
        waitUntil([] { return false; }, 200); // time for an echo, which must not come
        EXPECT_NEAR(r.peer.tempo(), c.sessionTempo, 1e-3);
        EXPECT_NEAR(r.session.tempo(), c.sessionTempo, 1e-3);
    }

    // At 300 the beats come every 200 ms, not the 250 ms of the 240 shown.
    r.peer.setTempo(300.0);
    ASSERT_TRUE(waitUntil([&] { return r.clock.Tempo() == 240; }, ChangeMs));
    r.clock.PlayLabelClick();
    ASSERT_TRUE(r.hear(6, 5000));
    r.clock.StopLabelClick();
    const auto beats = r.heard.beats();
    for (std::size_t i = 2; i < beats.size(); ++i)
        EXPECT_NEAR(beats[i].atMs - beats[i - 1].atMs, 200.0, 0.01) << "beat " << i;
}

// A tempo set in Velmora reaches the peer; following a server of Velmora's own
// sync pauses Link, which comes back when the following ends.
TEST(ClockLink, VelmorasTempoIsSharedAndFollowingAServerPausesLink)
{
    VELMORA_REQUIRE_LOOPBACK_ONLY();
    LinkedClock r;
    ASSERT_TRUE(r.meet(120.0));
    r.clock.SetTempo(133);
    EXPECT_TRUE(waitUntil([&] { return std::abs(r.peer.tempo() - 133.0) < 1e-3; }, ChangeMs));

    r.clock.startSyncClientMode(20.0);
    EXPECT_FALSE(r.session.isEnabled());
    EXPECT_TRUE(waitUntil([&] { return r.peer.peers() == 0; }, DiscoveryMs));
    r.clock.endSyncClientMode();
    EXPECT_TRUE(r.session.isEnabled());
    EXPECT_TRUE(waitUntil([&] { return r.peer.peers() == 1; }, DiscoveryMs));

    r.link.setWanted(false);
    EXPECT_FALSE(r.session.isEnabled());
}
