// Link's headers first: they bring asio, which must not see Qt's keywords.
#include <ableton/Link.hpp>

#include "LinkSession.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmora {

namespace {

using HostClock = ableton::platforms::linux::ClockMonotonic;
using Link = ableton::BasicLink<HostClock>;

// The tempo a new session starts with until Velmora commits its own.
constexpr double InitialTempo = 120.0;

std::chrono::microseconds microsOf(double ms)
{
    return std::chrono::microseconds(std::llround(ms * 1000.0));
}

double msOf(std::chrono::microseconds t)
{
    return double(t.count()) / 1000.0;
}

} // namespace

// The Link instance and the beat the clock follows, shared with the timer's
// worker, which may still ask for a deadline after this session is gone.
class LinkSession::Instance final : public SharedBeat
{
public:
    Instance() : link(InitialTempo) { link.enableStartStopSync(true); }

    double beatAt(double ms, int quantum) const override
    {
        return link.captureAppSessionState().beatAtTime(microsOf(ms), double(quantum));
    }
    double timeAt(double beat, int quantum) const override
    {
        return msOf(link.captureAppSessionState().timeAtBeat(beat, double(quantum)));
    }
    void startBarAt(double ms, int quantum) override
    {
        // Alone, the bar may begin where Velmora wants it; with others the
        // request changes nothing of the session's phase.
        if (link.numPeers() > 0) return;
        auto state = link.captureAppSessionState();
        state.requestBeatAtTime(0.0, microsOf(ms), double(quantum));
        link.commitAppSessionState(state);
    }

    Link link;
};

LinkSession::LinkSession(QObject* parent) : QObject(parent) {}

LinkSession::~LinkSession()
{
    if (!m_link) return;
    // No callback reaches this object any more; the instance itself may live
    // on a moment in the timer's hands, out of the session.
    m_link->link.setNumPeersCallback([](std::size_t) {});
    m_link->link.setTempoCallback([](double) {});
    m_link->link.setStartStopCallback([](bool) {});
    m_link->link.enable(false);
}

void LinkSession::create()
{
    m_link = std::make_shared<Instance>();
    Link& link = m_link->link;
    // Each callback only asks this thread to look: what it reads there is the
    // session as it is by then.
    link.setNumPeersCallback([this](std::size_t) {
        QMetaObject::invokeMethod(this, &LinkSession::deliverPeers, Qt::QueuedConnection);
    });
    link.setTempoCallback([this](double) {
        QMetaObject::invokeMethod(this, &LinkSession::deliverTempo, Qt::QueuedConnection);
    });
    link.setStartStopCallback([this](bool) {
        QMetaObject::invokeMethod(this, &LinkSession::deliverPlaying, Qt::QueuedConnection);
    });
    m_knownTempo = tempo();
    m_knownPlaying = isPlaying();
}

bool LinkSession::isEnabled() const
{
    return m_link && m_link->link.isEnabled();
}

void LinkSession::setEnabled(bool on)
{
    if (on == isEnabled()) return;
    if (on && !m_link) create();
    m_link->link.enable(on);
    if (!on && m_knownPeers != 0) {
        m_knownPeers = 0;
        Q_EMIT peersChanged(0);
    }
    Q_EMIT enabledChanged(on);
}

int LinkSession::peers() const
{
    return isEnabled() ? int(m_link->link.numPeers()) : 0;
}

double LinkSession::tempo() const
{
    return m_link ? m_link->link.captureAppSessionState().tempo() : InitialTempo;
}

void LinkSession::setTempo(double bpm)
{
    if (!m_link) create();
    auto state = m_link->link.captureAppSessionState();
    state.setTempo(bpm, m_link->link.clock().micros());
    m_link->link.commitAppSessionState(state);
    m_knownTempo = tempo(); // as the session took it (Link keeps 20 to 999)
}

bool LinkSession::isPlaying() const
{
    return m_link && m_link->link.captureAppSessionState().isPlaying();
}

void LinkSession::setPlaying(bool playing)
{
    if (!m_link) create();
    auto state = m_link->link.captureAppSessionState();
    if (state.isPlaying() == playing) return;
    state.setIsPlaying(playing, m_link->link.clock().micros());
    m_link->link.commitAppSessionState(state);
    m_knownPlaying = playing;
}

void LinkSession::setQuantum(int beats)
{
    m_quantum = std::clamp(beats, 1, 32);
}

double LinkSession::beatAt(double ms) const
{
    return m_link ? m_link->beatAt(ms, m_quantum) : 0.0;
}

double LinkSession::phaseAt(double ms) const
{
    if (!m_link) return 0.0;
    return m_link->link.captureAppSessionState().phaseAtTime(microsOf(ms), double(m_quantum));
}

double LinkSession::timeAt(double beat) const
{
    return m_link ? m_link->timeAt(beat, m_quantum) : 0.0;
}

double LinkSession::nowMs() const
{
    return msOf(HostClock().micros());
}

std::shared_ptr<SharedBeat> LinkSession::sharedBeat() const
{
    if (!isEnabled()) return nullptr;
    return m_link;
}

void LinkSession::deliverPeers()
{
    const int now = peers();
    if (now == m_knownPeers) return;
    m_knownPeers = now;
    Q_EMIT peersChanged(now);
}

void LinkSession::deliverTempo()
{
    const double now = tempo();
    if (now == m_knownTempo) return;
    m_knownTempo = now;
    Q_EMIT tempoChanged(now);
}

void LinkSession::deliverPlaying()
{
    const bool now = isPlaying();
    if (now == m_knownPlaying) return;
    m_knownPlaying = now;
    Q_EMIT playingChanged(now);
}

} // namespace velmora
