#include "SongFolders.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

constexpr char DemoSongsFolder[] = "songs";

} // namespace

bool isWritableSongFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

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
    if (!boundFile.isEmpty() || writable(folder)) return folder;
    return home.isEmpty() ? QDir::homePath() : home;
}

} // namespace velmora
