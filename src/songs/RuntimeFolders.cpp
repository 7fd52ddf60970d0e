/*
 * Picks where Velmora keeps its own files: beside the executable only when that folder lacks the
 * install marker and can be written.
 */
#include "RuntimeFolders.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

bool isWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

bool isInstalledCopy(const QString& appDir)
{
    return QFileInfo::exists(QDir(appDir).filePath(QLatin1String(InstalledCopyMarker)));
}

bool keepsFilesBeside(const QString& appDir)
{
    return !isInstalledCopy(appDir) && isWritableFolder(appDir);
}

} // namespace velmora
