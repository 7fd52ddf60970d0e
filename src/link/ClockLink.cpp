#include "ClockLink.h"

#include "BeatClock.h"
#include "LinkSession.h"
#include "TempoMath.h"

#include <algorithm>
#include <cmath>

namespace velmora {

ClockLink::ClockLink(BeatClock& clock, LinkSession& session, QObject* parent)
    : QObject(parent), m_clock(clock), m_session(session)
{
    connect(&m_clock, &BeatClock::tempoControlsChanged, this, &ClockLink::commitTempo);
    connect(&m_clock, &BeatClock::timeSignatureChanged, this,
            [this](int beatsInBar, int) { m_session.setQuantum(beatsInBar); });
    connect(&m_clock, &BeatClock::playingChanged, this, &ClockLink::commitPlaying);
    connect(&m_clock, &BeatClock::syncClientModeChanged, this, [this](bool following) {
        m_following = following;
        apply();
    });
    connect(&m_session, &LinkSession::tempoChanged, this, &ClockLink::followTempo);
    connect(&m_session, &LinkSession::playingChanged, this, &ClockLink::followPlaying);
    m_session.setQuantum(m_clock.Up());
}

int ClockLink::shownTempo(double bpm)
{
    return int(std::clamp<long long>(std::llround(bpm), MinTempo, MaxTempo));
}

void ClockLink::setWanted(bool on)
{
    m_wanted = on;
    apply();
}

void ClockLink::apply()
{
    const bool on = m_wanted && !m_following;
    if (on == m_session.isEnabled()) return;
    if (on) {
        // Alone so far: the session starts with Velmora's tempo and bar. A
        // session found later brings its own.
        m_session.setQuantum(m_clock.Up());
        m_session.setEnabled(true);
        m_session.setTempo(m_clock.Tempo());
        m_clock.setSharedBeat(m_session.sharedBeat());
        return;
    }
    m_clock.setSharedBeat(nullptr);
    m_session.setEnabled(false);
}

// Velmora's tempo goes to the session unless it is only the session's own,
// as Velmora shows it: a session at 300 or at 120.4 keeps its exact tempo.
void ClockLink::commitTempo()
{
    if (!m_session.isEnabled()) return;
    if (m_clock.Tempo() == shownTempo(m_session.tempo())) return;
    m_session.setTempo(m_clock.Tempo());
}

void ClockLink::followTempo(double bpm)
{
    if (!m_session.isEnabled()) return;
    const int shown = shownTempo(bpm);
    if (shown != m_clock.Tempo()) m_clock.SetTempo(shown);
}

void ClockLink::commitPlaying(bool playing)
{
    if (!m_session.isEnabled() || m_clock.playMode() == PlayMode::SyncClient) return;
    m_session.setPlaying(playing);
}

// Another application's start starts free play; its stop stops free play (a
// song plays on to its end or the user's stop).
void ClockLink::followPlaying(bool playing)
{
    if (!m_session.isEnabled() || m_clock.playMode() == PlayMode::SyncClient) return;
    if (playing && !m_clock.Playing()) {
        m_clock.PlayLabelClick();
    } else if (!playing && m_clock.Playing() && m_clock.playMode() == PlayMode::Free) {
        m_clock.StopLabelClick();
    }
}

} // namespace velmora
