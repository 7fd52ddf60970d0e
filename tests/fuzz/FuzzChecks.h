#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>

namespace velmora::fuzz {

// One check per parser. Each reads one input through the entry point the
// application uses and checks what must hold for any input whatever:
//  - a read that fails changes nothing (the song, the editor's document, the
//    playlist's rows stay as they were) and says why;
//  - what a read accepted, written back by the application's own writer and read
//    again, gives the same values;
//  - what reaches the rest of the application lies in its ranges.
// A check returns what did not hold, or nothing. The fuzz targets abort on it;
// the corpus test reports it.
using Violation = std::optional<std::string>;

// File readers: `input` is the file to read, `scratch` a folder for what the
// check writes.
Violation checkSongPlayback(const QString& input, const QString& scratch);
Violation checkSongEditor(const QString& input, const QString& scratch);
Violation checkPlaylist(const QString& input, const QString& scratch);
Violation checkSettings(const QString& input, const QString& scratch);

// In-memory parsers: the sync client's reader of one arrived piece, and the
// play-string language.
Violation checkSyncPiece(QByteArrayView piece);
Violation checkPlayString(QByteArrayView text);

// The targets by name, as the fuzz programs, the corpus folders and run.sh name
// them.
enum class Target
{
    SongPlayback,
    SongEditor,
    Playlist,
    Settings,
    SyncClient,
    PlayString,
};
// Runs the target's check on one input; file readers get it as a file in
// `scratch`.
Violation runCheck(Target target, QByteArrayView input, const QString& scratch);

} // namespace velmora::fuzz
