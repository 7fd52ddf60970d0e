/*
 * Renders timed MIDI messages offline into memory and encodes stereo float sound as a 16-bit WAV.
 * renderOffline alternates between two steps: rendering the synth up to a message's frame, then
 * sending that message. After the last message it renders on to the end of the tail.
 */
#include "OfflineRender.h"

#include "FluidSynthOutput.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Phrase ticks are 10 ms, so tick 150 lies at 1.5 s, which is frame 66150 at 44100 Hz.
constexpr double SecondsPerTick = 0.010;

void putLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

std::variant<RenderedSound, QString> renderOffline(std::span<const TimedMessage> messages,
                                                   const QString& soundFont, double tailSeconds)
{
    const QString font = soundFont.isEmpty() ? FluidSynthOutput::findSoundFont() : soundFont;
    if (font.isEmpty())
        return QStringLiteral("no General MIDI soundfont found; name one with --soundfont");
    FluidSynthOutput synth(FluidSynthOutput::Mode::Offline, font);
    if (!synth.open()) {
        synth.close();
        return QStringLiteral("the soundfont %1 cannot be loaded").arg(font);
    }

    RenderedSound sound;
    sound.rate = synth.sampleRate();
    const auto frameAt = [&sound](double seconds) {
        return std::size_t(std::llround(seconds * sound.rate));
    };
    // The last message's tick is taken as the latest one; a negative tail counts as none.
    const double end = (messages.empty() ? 0.0 : double(messages.back().tick) * SecondsPerTick) +
                       std::max(0.0, tailSeconds);
    const std::size_t total = frameAt(end);
    sound.left.resize(total);
    sound.right.resize(total);

    std::size_t done = 0;
    bool rendered = true;
    // A frame past the end is cut to total. A frame at or before the one already reached renders
    // nothing, so a message out of order is sent at the current position.
    const auto renderTo = [&](std::size_t frame) {
        frame = std::min(frame, total);
        if (frame <= done) return;
        // render is evaluated before the &&, so rendering goes on after a failure while the
        // failure stays recorded.
        rendered = synth.render(std::span(sound.left).subspan(done, frame - done),
                                std::span(sound.right).subspan(done, frame - done)) &&
                   rendered;
        done = frame;
    };
    for (const TimedMessage& m : messages) {
        renderTo(frameAt(double(m.tick) * SecondsPerTick));
        synth.send(m.message.view());
    }
    renderTo(total);
    synth.close();
    if (!rendered) return QStringLiteral("the synthesizer failed while rendering");
    return sound;
}

QByteArray wavBytes(const RenderedSound& sound)
{
    constexpr int Channels = 2;
    constexpr int BytesPerSample = 2;
    const auto rate = quint32(std::lround(sound.rate));
    const auto frames = std::min(sound.left.size(), sound.right.size());
    const auto dataBytes = quint32(frames * Channels * BytesPerSample);

    QByteArray wav;
    wav.reserve(qsizetype(44 + dataBytes));
    wav.append("RIFF");
    // The RIFF size counts everything after this field: the remaining 36 header bytes plus the
    // samples.
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav.append("WAVEfmt ");
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2); // PCM
    putLittleEndian(wav, Channels, 2);
    putLittleEndian(wav, rate, 4);
    putLittleEndian(wav, rate * Channels * BytesPerSample, 4);
    putLittleEndian(wav, Channels * BytesPerSample, 2);
    putLittleEndian(wav, 8 * BytesPerSample, 2);
    wav.append("data");
    putLittleEndian(wav, dataBytes, 4);
    const auto sample = [](float x) {
        // Each sample is clamped, scaled by 32767 and rounded, then kept as its two's-complement
        // bits: 0.5 becomes 16384 (0x4000), and -1 becomes -32767 (0x8001).
        return quint32(quint16(qint16(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f))));
    };
    for (std::size_t f = 0; f < frames; ++f) {
        putLittleEndian(wav, sample(sound.left[f]), 2);
        putLittleEndian(wav, sample(sound.right[f]), 2);
    }
    return wav;
}

} // namespace velmora
