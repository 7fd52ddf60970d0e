/*
 * Writes timed messages as a format 0 standard MIDI file. The single track holds a name, a tempo
 * and each message after its delta time, and it is wrapped in the header and track chunks.
 */
#include "StandardMidiFile.h"

namespace velmora {

namespace {

constexpr int TicksPerQuarterNote = 50;
// At 50 ticks per quarter and 500000 µs per quarter, one tick lasts 10 ms, the phrase's own tick.
constexpr quint32 MicrosecondsPerQuarterNote = 500000;

void putBigEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

// Seven bits per byte, most significant first, the high bit set on all but
// the last.
void putVariableLength(QByteArray& out, quint64 value)
{
    // Ten bytes hold any 64-bit value. For example, 200 becomes 0x81 0x48: the low seven bits go
    // into the array first, then the array is written back to front.
    char bytes[10];
    int n = 0;
    bytes[n++] = char(value & 0x7F);
    while (value >>= 7)
        bytes[n++] = char((value & 0x7F) | 0x80);
    while (n > 0)
        out.append(bytes[--n]);
}

} // namespace

QByteArray standardMidiFileBytes(std::span<const TimedMessage> messages, const QString& trackName)
{
    QByteArray track;
    const QByteArray name = trackName.toUtf8();
    putVariableLength(track, 0);
    track.append("\xFF\x03", 2);
    putVariableLength(track, quint64(name.size()));
    track.append(name);
    putVariableLength(track, 0);
    track.append("\xFF\x51\x03", 3);
    putBigEndian(track, MicrosecondsPerQuarterNote, 3);

    quint64 previous = 0;
    for (const TimedMessage& m : messages) {
        // Each message is preceded by its gap in ticks since the one before, followed by its full
        // bytes.
        putVariableLength(track, m.tick - previous);
        previous = m.tick;
        const auto bytes = m.message.view();
        track.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    putVariableLength(track, 0);
    track.append("\xFF\x2F\x00", 3);

    QByteArray file("MThd");
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2); // format 0: a single track
    putBigEndian(file, 1, 2);
    putBigEndian(file, TicksPerQuarterNote, 2);
    file.append("MTrk");
    // The track's length is known only at this point, which is why the track is built first and
    // placed after its chunk header.
    putBigEndian(file, quint32(track.size()), 4);
    file.append(track);
    return file;
}

} // namespace velmora
