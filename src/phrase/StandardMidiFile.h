#pragma once

#include "PhraseSchedule.h"

#include <QByteArray>
#include <QString>

#include <span>

namespace velmora {

// A standard MIDI file (format 0, one track) holding the messages at their
// times: 50 ticks per quarter note at 500 000 µs per quarter note, so one
// tick lasts 10 ms as in the generator's streams. The track is named.
QByteArray standardMidiFileBytes(std::span<const TimedMessage> messages, const QString& trackName);

} // namespace velmora
