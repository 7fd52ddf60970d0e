/*
 * Chooses the folder a song dialog starts in; saving first takes the opening folder, then falls
 * back to a home folder when that folder is refused for writing.
 */
#include "SongFolders.h"

#include "RuntimeFolders.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

QString songFolderToOpen(const QString& boundFile, const QString& runtimeDir)
{
    if (!boundFile.isEmpty()) return QFileInfo(boundFile).absolutePath();
    const QDir runtime(runtimeDir);
    if (runtime.exists(QLatin1String(DemoSongsFolder)))
        return runtime.filePath(QLatin1String(DemoSongsFolder));
    return runtime.path();
}

QString songFolderToSave(const QString& boundFile, const QString& runtimeDir,
                         const WritableFolder& writable, const QString& home)
{
    const QString folder = songFolderToOpen(boundFile, runtimeDir);
    // A bound file's folder is returned with no writability check.
    if (!boundFile.isEmpty()) return folder;
    // Nothing goes into an installed copy's folders, even where it could.
    if (!isInstalledCopy(runtimeDir) && writable(folder)) return folder;
    // An empty `home`, the default, means the user's home folder as Qt reports it.
    return home.isEmpty() ? QDir::homePath() : home;
}

} // namespace velmora
