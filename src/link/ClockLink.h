#pragma once

#include <QObject>

namespace velmora {

class BeatClock;
class LinkSession;

// Connects the beat clock to a Link session while Link is wanted:
// - the clock's beats follow the session's beat and bar phase (the quantum
//   is the beats in a bar, Up);
// - a tempo set in Velmora (controls, presets, tap tempo, a song) is
//   committed to the session, and the session's tempo moves Velmora's
//   through the usual tempo change, shown rounded and clamped to 20..240
//   while the session keeps (and the beats play) the exact value;
// - Velmora's play and stop start and stop the session, and a start or stop
//   from another application starts or stops free play;
// - while Velmora follows a server of its own sync, Link is paused (off) and
//   comes back when the following ends.
class ClockLink : public QObject
{
    Q_OBJECT
public:
    ClockLink(BeatClock& clock, LinkSession& session, QObject* parent = nullptr);

    // Link as the user set it (the LinkEnabled setting). Whether it is on is
    // the session's isEnabled(): not while following a server.
    bool wanted() const { return m_wanted; }
    void setWanted(bool on);

    // The tempo Velmora shows for a session tempo: rounded, within 20..240.
    static int shownTempo(double bpm);

private:
    void apply();
    void commitTempo();
    void followTempo(double bpm);
    void commitPlaying(bool playing);
    void followPlaying(bool playing);

    BeatClock& m_clock;
    LinkSession& m_session;
    bool m_wanted = false;
    bool m_following = false; // a server of Velmora's own sync
};

} // namespace velmora
