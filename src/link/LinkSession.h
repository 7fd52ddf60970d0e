#pragma once

#include "SharedBeat.h"

#include <QObject>

#include <memory>

namespace velmora {

// Velmora's place in an Ableton Link session: the tempo, the bar phase and
// the start and stop that every Link application on the network shares.
//
// Nothing is opened until the first setEnabled(true): with Link off there is
// no Link thread and no socket. Start/stop sync is on. Link calls back on a
// thread of its own; everything here is passed on to this object's thread
// (the user-interface thread) and told through the signals, which report what
// the session did, not what this object committed itself.
//
// Times are milliseconds of the monotonic clock (SteadyClock): Link runs on
// the same clock here (CLOCK_MONOTONIC, not Link's default raw clock), so a
// beat's time is the time the timer waits for, with no offset between them.
class LinkSession : public QObject
{
    Q_OBJECT
public:
    explicit LinkSession(QObject* parent = nullptr);
    ~LinkSession() override; // leaves the session

    bool isEnabled() const;
    void setEnabled(bool on);

    // Other Link applications in the session.
    int peers() const;

    // The session's tempo in beats per minute, exact (fractional, 20 to 999).
    double tempo() const;
    // Commits a tempo to the session, from now on.
    void setTempo(double bpm);

    // The session's transport: started or stopped.
    bool isPlaying() const;
    // Commits a start or a stop to the session, now.
    void setPlaying(bool playing);

    // The beats in a bar that the phase queries count with (1 to 32).
    int quantum() const { return m_quantum; }
    void setQuantum(int beats);

    // Where the session stands at a time of the monotonic clock (ms): its
    // beat, whose phase at the quantum is the session's bar phase; that phase,
    // in [0, quantum); and the time of a beat.
    double beatAt(double ms) const;
    double phaseAt(double ms) const;
    double timeAt(double beat) const;
    // The monotonic clock as Link reads it, in ms.
    double nowMs() const;

    // The session's beat as the beat clock follows it; null while Link is off.
    std::shared_ptr<SharedBeat> sharedBeat() const;

Q_SIGNALS:
    void enabledChanged(bool on);
    void peersChanged(int peers);
    // The session's tempo changed: another application set it, or Velmora
    // joined a session with another tempo.
    void tempoChanged(double bpm);
    // Another application started or stopped the session.
    void playingChanged(bool playing);

private:
    class Instance;
    void create();
    void deliverPeers();
    void deliverTempo();
    void deliverPlaying();

    std::shared_ptr<Instance> m_link; // shared with the beats the timer follows
    int m_quantum = 4;
    // What the session was last known to hold: a callback for Velmora's own
    // commit, or one that arrives after the state changed again, tells nothing.
    int m_knownPeers = 0;
    double m_knownTempo = 0;
    bool m_knownPlaying = false;
};

} // namespace velmora
