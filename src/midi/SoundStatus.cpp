/*
 * Holds the selected output's fault and emits faultChanged only when the fault changes. It emits
 * silentPlay once for each stretch of silence: the first failed play sets m_told, and only
 * recording None clears it, whether that comes from a heard play or from setFault. faultCause,
 * faultSentence and deviceLabel turn a fault into the texts that are shown.
 */
#include "SoundStatus.h"

#include <QCoreApplication>

namespace velmora {

void SoundStatus::playFinished(bool started, OutputFault fault)
{
    if (started) return setFault(OutputFault::None); // heard again: the next silence is told
    if (fault == OutputFault::None) return;
    setFault(fault);
    if (m_told) return;
    m_told = true;
    Q_EMIT silentPlay(fault);
}

void SoundStatus::setFault(OutputFault fault)
{
    // setFault clears m_told as well, so an output that is tried without playing and found working
    // also re-arms the notice, even when the fault was already None.
    if (fault == OutputFault::None) m_told = false;
    if (fault == m_fault) return;
    m_fault = fault;
    Q_EMIT faultChanged(fault);
}

QString faultCause(OutputFault fault)
{
    switch (fault) {
    case OutputFault::None:
        return {};
    case OutputFault::Unavailable:
        return QCoreApplication::translate("SoundStatus", "the device could not be opened");
    case OutputFault::NoAudioDevice:
        return QCoreApplication::translate("SoundStatus", "no audio device could be opened");
    case OutputFault::NoSoundFont:
        return QCoreApplication::translate("SoundStatus", "no General MIDI soundfont was found");
    case OutputFault::PortGone:
        return QCoreApplication::translate("SoundStatus", "the MIDI port is gone");
    }
    return {};
}

QString faultSentence(OutputFault fault)
{
    QString cause = faultCause(fault);
    if (cause.isEmpty()) return cause;
    cause[0] = cause[0].toUpper();
    return cause + QLatin1Char('.');
}

QString deviceLabel(const QString& name, OutputFault fault)
{
    if (fault != OutputFault::NoAudioDevice && fault != OutputFault::NoSoundFont) return name;
    return name + QCoreApplication::translate("SoundStatus", " (no audio output)");
}

} // namespace velmora
