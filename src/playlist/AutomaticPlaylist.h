#pragma once

#include "RuntimeFolders.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

class PlaylistModel;

// The playlist Velmora keeps between runs: loaded at start-up, saved at exit.

inline constexpr char AutomaticPlaylistName[] = "playlist.xmp";
// Where a playlist that did not load completely is kept before the exit's save
// replaces it.
inline constexpr char AutomaticPlaylistBackupSuffix[] = ".bak";
// Whether Velmora can create files in `folder` (see RuntimeFolders.h; the demo
// songs there are offered on the very first run).
using FolderTest = std::function<bool(const QString& folder)>;

// The per-user data folder (the platform's application data location).
QString userDataFolder();

// "playlist.xmp" beside the executable; when Velmora does not keep its files
// there (an installed copy, a folder that cannot be written), in the per-user
// data folder instead, where it is read from and written to.
QString automaticPlaylistPath(const QString& appDir, const FolderTest& writable = keepsFilesBeside,
                              const QString& dataDir = userDataFolder());

// The demo songs in `appDir`/songs, by file name.
QStringList demoSongs(const QString& appDir);

// Start-up. Loads `path` into the model when it exists. When it exists but does
// not load completely, it is first copied to `path`.bak (replacing an older copy),
// so the save at exit cannot cost the user the list; the returned error says where
// the copy is. When `path` is in the data folder and does not exist yet, a
// playlist beside the executable is read instead (it is never written). When no
// playlist exists at all, the list starts with the demo songs.
// Returns the one error text to show, or nothing.
std::optional<QString> loadAutomaticPlaylist(PlaylistModel& model, const QString& appDir,
                                             const QString& path);

// Exit. Writes the rows to `path`, creating its folder when needed. Returns the
// error text to show before the window closes, or nothing.
std::optional<QString> saveAutomaticPlaylist(const PlaylistModel& model, const QString& path);

} // namespace velmora
