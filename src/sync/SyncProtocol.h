#pragma once

#include "BeatClock.h" // BeatSnapshot

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace velmora {

// What goes over a sync connection, and how each side reads it. One copy serves
// ("Wait for Connections"); the others poll it with "t" and a line feed fifty
// times a second and mirror the status line it answers with.

inline constexpr quint16 SyncPort = 13995;
inline constexpr int MaxSyncConnections = 12;
// A longer line ends the connection: no request of ours comes near it, and an
// unbounded line would let a peer fill the server's memory.
inline constexpr qsizetype MaxSyncLineBytes = 16384;
// Idle peers would otherwise hold all twelve places for good.
inline constexpr std::chrono::milliseconds SyncIdleTimeout{10000};
inline constexpr int SyncPollIntervalMs = 20;

inline constexpr QByteArrayView SyncGreeting{"Velmora VST Sync\r\n\r\n"};
inline constexpr QByteArrayView SyncRequest{"t\n"};

// Field 7 while the server is stopped or paused.
inline constexpr int NotRunningMsIntoBeat = 100;

// The status reply for one snapshot of the beat state:
// "tempo;up;down;bar;beat;running;ms;lyric;" in quotation marks, then CR LF.
// The lyric is not escaped, as the client's reader expects: a semicolon in it cuts
// it there, and a line break inside it is removed by the reader again.
QByteArray statusReply(const BeatSnapshot& state);

// The fields of a status reply, in the order the client applies them.
enum class SyncField : quint8
{
    Tempo,
    BeatsInBar,
    BeatUnit,
    Bar,
    Beat,
    Running,
    MsIntoBeat,
    Lyric,
};
inline constexpr int SyncFieldCount = 8;

// One field as read: a number, or for the lyric its text.
struct FieldApplication
{
    SyncField field = SyncField::Tempo;
    int number = 0;
    QString lyric;
    friend bool operator==(const FieldApplication&, const FieldApplication&) = default;
};

// What one piece of arrived text causes: every field of its complete records in
// the order they are to be applied, and the conversion error that ended the piece
// early, if any (the fields before the bad one are still in the list).
struct SyncReading
{
    QList<FieldApplication> fields;
    std::optional<QString> error;
};

// The client's reader. A piece is read on its own (nothing carries over to the
// next): CR and LF are removed, then each record between two quotation marks is
// read, oldest first. A record cut off by the end of the piece is dropped; an
// empty record drops the rest of the piece.
SyncReading ProcessSync(QByteArrayView piece);

// "'x' is not a valid integer value".
QString notAnIntegerText(const QString& text);

// Half the time since the last request, from a millisecond clock, kept to 0..32767
// the way a 16-bit tick count wraps.
int halfRoundTrip(qint64 nowMs, qint64 lastRequestMs);

} // namespace velmora
