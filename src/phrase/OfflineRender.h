#pragma once

#include "PhraseSchedule.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <variant>
#include <vector>

namespace velmora {

// Stereo sound in memory.
struct RenderedSound
{
    double rate = 44100.0;
    std::vector<float> left;
    std::vector<float> right;
};

// Sends the messages at their times to the built-in synthesizer without an
// audio device and collects what it plays, followed by `tailSeconds` for the
// last notes to fade. The error names the soundfont that could not be used.
std::variant<RenderedSound, QString> renderOffline(std::span<const TimedMessage> messages,
                                                   const QString& soundFont, double tailSeconds);

// A 16-bit stereo WAV file of the sound, clipped to full scale.
QByteArray wavBytes(const RenderedSound& sound);

} // namespace velmora
