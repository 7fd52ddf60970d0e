#pragma once

#include "MidiOutput.h"

#include <QObject>
#include <QString>

namespace velmora {

// Whether the beats can be heard, and if not, why: what the sound switch shows,
// and when the user is told. A play that finds no output tells once; later
// silent plays say nothing more until a play has been heard again, so a
// silent machine never raises a notice per beat.
class SoundStatus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    OutputFault fault() const { return m_fault; }
    bool silent() const { return m_fault != OutputFault::None; }

    // After a play on the selected output: whether it started, and what the
    // output reports now. A play refused for another reason (one still
    // starting) leaves the status as it was.
    void playFinished(bool started, OutputFault fault);
    // The output was tried without playing (at start-up, after a device
    // change): its fault now. Tells nobody.
    void setFault(OutputFault fault);

Q_SIGNALS:
    void faultChanged(velmora::OutputFault fault);
    // The first play that found no output since the beats were last heard.
    void silentPlay(velmora::OutputFault fault);

private:
    OutputFault m_fault = OutputFault::None;
    bool m_told = false;
};

// The cause in words, to follow "No audio output: " ("no audio device could
// be opened"); empty for None.
QString faultCause(OutputFault fault);
// The same as a sentence of its own ("No audio device could be opened.").
QString faultSentence(OutputFault fault);
// A device's entry in the device list: a synthesizer without an audio output
// says so after its name.
QString deviceLabel(const QString& name, OutputFault fault);

} // namespace velmora
