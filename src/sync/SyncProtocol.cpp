#include "SyncProtocol.h"

#include "TempoMath.h"

#include <limits>

namespace velmora {

QByteArray statusReply(const BeatSnapshot& state)
{
    const bool running = state.playing && !state.paused;
    const long long ms = running ? roundHalfEven(state.msSinceBeat) : NotRunningMsIntoBeat;

    QByteArray reply;
    reply.reserve(48 + state.lyric.size());
    const auto field = [&reply](const QByteArray& text) {
        reply += text;
        reply += ';';
    };
    reply += '"';
    field(QByteArray::number(state.tempo));
    field(QByteArray::number(state.beatsInBar));
    field(QByteArray::number(state.beatUnit));
    // The counter goes over as the texts the server shows, so the client's counter
    // reads the same, "-1" count-in bar included.
    field(state.barText.toUtf8());
    field(state.beatText.toUtf8());
    field(running ? "1" : "0");
    field(QByteArray::number(ms));
    field(state.lyric.toUtf8());
    reply += "\"\r\n";
    return reply;
}

QString notAnIntegerText(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

int halfRoundTrip(qint64 nowMs, qint64 lastRequestMs)
{
    constexpr qint64 Wrap = 65536;
    const qint64 elapsed = ((nowMs - lastRequestMs) % Wrap + Wrap) % Wrap;
    return int(elapsed / 2);
}

namespace {

// A decimal integer that fits 32 bits: an optional minus sign and digits, nothing
// else. The server never sends blanks or a plus sign, so neither is accepted.
std::optional<int> decimalInteger(QByteArrayView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative) ++i;
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

// Blanks and control characters at both ends do not count.
bool blankOnly(QByteArrayView text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

// The record's first field: the text before its first semicolon (all of it is
// the field's text when there is none, which then reads as empty and fails).
// The field and its semicolon are taken off the record.
QByteArrayView takeField(QByteArrayView& record)
{
    const qsizetype semicolon = record.indexOf(';');
    if (semicolon < 0) {
        record = {};
        return {};
    }
    const QByteArrayView field = record.first(semicolon);
    record = record.sliced(semicolon + 1);
    return field;
}

constexpr SyncField NumberFields[] = {
    SyncField::Tempo, SyncField::BeatsInBar, SyncField::BeatUnit,  SyncField::Bar,
    SyncField::Beat,  SyncField::Running,    SyncField::MsIntoBeat};

} // namespace

SyncReading ProcessSync(QByteArrayView piece)
{
    // A line break inside a lyric reaches us as CR LF in the middle of a record;
    // removing every CR and LF first joins such a record up again.
    QByteArray text;
    text.reserve(piece.size());
    for (const char c : piece)
        if (c != '\r' && c != '\n') text += c;

    SyncReading reading;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf('"', pos);
        if (open < 0) break; // no record here (the greeting ends here)
        const qsizetype close = text.indexOf('"', open + 1);
        if (close < 0) break; // cut off by the end of the piece: dropped
        QByteArrayView record = QByteArrayView(text).sliced(open + 1, close - open - 1);
        pos = close + 1;
        if (blankOnly(record)) break;

        for (const SyncField field : NumberFields) {
            const QByteArrayView fieldText = takeField(record);
            const std::optional<int> number = decimalInteger(fieldText);
            if (!number) {
                reading.error = notAnIntegerText(QString::fromUtf8(fieldText));
                return reading;
            }
            reading.fields.append({field, *number, {}});
        }
        const qsizetype semicolon = record.indexOf(';');
        const QByteArrayView lyric = semicolon < 0 ? QByteArrayView() : record.first(semicolon);
        reading.fields.append({SyncField::Lyric, 0, QString::fromUtf8(lyric)});
    }
    return reading;
}

} // namespace velmora
