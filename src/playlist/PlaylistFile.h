#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One song of a playlist as the file stores it: what the list shows and the song
// file's path, exactly as it was chosen or read. Nothing normalises the path; two
// entries hold the same song only when their paths are equal, letter case included.
struct PlaylistEntry
{
    QString displayName;
    QString fileName;
    friend bool operator==(const PlaylistEntry&, const PlaylistEntry&) = default;
};

// The name a newly added song shows: its file name without the folder, cut before
// the first "." ("/songs/my.song.xms" gives "my"; "readme" gives an empty name).
QString displayNameOf(const QString& path);

enum class PlaylistReadStatus : quint8
{
    Complete,
    // A `Song` without one of its two attributes: the entries before it were read,
    // the faulty one and everything after it were not.
    StoppedAtFaultySong,
    // Missing, not XML, no root element, or refused by the reader's limits: no
    // entry at all, and the caller must keep what it had.
    Unreadable,
};

struct PlaylistReadResult
{
    PlaylistReadStatus status = PlaylistReadStatus::Unreadable;
    QList<PlaylistEntry> entries;
    QString error; // empty exactly when the status is Complete
};

// Reads the `Song` children of the root element in document order. The root's name
// is not checked; text, comments, other elements and other attributes are skipped.
PlaylistReadResult readPlaylistFile(const QString& path);

// Writes the entries in order under the root `Velmora_PlayList`, each as a `Song`
// with `File_Name` then `Display_Name`, through the writer songs use: UTF-16 LE
// with the byte-order mark, and the old file replaced only by a complete one.
// Returns the error text for the error box, or nothing on success.
std::optional<QString> writePlaylistFile(const QString& path, const QList<PlaylistEntry>& entries);

// The bytes writePlaylistFile puts on disk.
QByteArray encodePlaylistFile(const QList<PlaylistEntry>& entries);

} // namespace velmora
