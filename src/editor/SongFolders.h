#pragma once

#include "RuntimeFolders.h"

#include <QString>

#include <functional>

namespace velmora {

// Where the song editor's file dialogs open.

// Whether songs can be written into `folder`.
using WritableFolder = std::function<bool(const QString& folder)>;

// Open: the bound song's folder; else the demo songs beside the executable
// (`runtimeDir`/songs), or the executable's folder without them.
QString songFolderToOpen(const QString& boundFile, const QString& runtimeDir);

// Save of a song not bound to a file yet: the demo songs' folder or the
// executable's folder as for opening, but only where a song can be written.
// An installed copy's folders are never offered (see RuntimeFolders.h): there,
// as for a folder whose save would fail, the user's home is. A bound song
// saves where it is.
QString songFolderToSave(const QString& boundFile, const QString& runtimeDir,
                         const WritableFolder& writable = isWritableFolder,
                         const QString& home = QString());

} // namespace velmora
