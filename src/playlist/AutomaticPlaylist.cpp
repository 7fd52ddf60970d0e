/*
 * Finds, loads and saves the playlist kept between runs. automaticPlaylistPath picks the
 * executable's folder when the given test says it can be written, and the data folder otherwise.
 * loadAutomaticPlaylist loads that path. When the load returns an error, it first copies the file
 * to its ".bak" name through keepCopy, so the save at exit cannot overwrite the user's only copy.
 * When the path does not exist, it reads a list left beside the executable, and failing that it
 * starts with the demo songs. saveAutomaticPlaylist creates the folder and writes through the
 * model.
 */
#include "AutomaticPlaylist.h"

#include "PlaylistModel.h"
#include "ReplacementFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

namespace {

QString besideExecutable(const QString& appDir)
{
    return QDir(appDir).filePath(QLatin1String(AutomaticPlaylistName));
}

// Copies the file the exit's save would replace. Returns the error of the copy.
std::optional<QString> keepCopy(const QString& path, const QString& backup)
{
    // Copying a pipe would wait for a writer, and a device is not the user's list.
    if (const auto kind = specialFileKind(path))
        return QStringLiteral("it is %1, not an ordinary file").arg(*kind);
    // An older backup is removed first because QFile::copy does not overwrite an existing file.
    if (QFile::exists(backup) && !QFile::remove(backup)) {
        return QStringLiteral("the older copy there could not be removed");
    }
    QFile original(path);
    if (!original.copy(backup)) return original.errorString();
    return std::nullopt;
}

} // namespace

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString automaticPlaylistPath(const QString& appDir, const FolderTest& writable,
                              const QString& dataDir)
{
    // The test is a parameter, so the choice of folder does not depend on the real file system.
    if (writable(appDir)) return besideExecutable(appDir);
    return QDir(dataDir).filePath(QLatin1String(AutomaticPlaylistName));
}

QStringList demoSongs(const QString& appDir)
{
    const QDir folder(QDir(appDir).filePath(QLatin1String(DemoSongsFolder)));
    QStringList songs;
    const QStringList names =
        folder.entryList({QStringLiteral("*.xms")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names)
        songs.append(folder.absoluteFilePath(name));
    return songs;
}

std::optional<QString> loadAutomaticPlaylist(PlaylistModel& model, const QString& appDir,
                                             const QString& path)
{
    if (QFileInfo::exists(path)) {
        const auto error = model.LoadPlayList(path);
        if (!error) return std::nullopt;
        // The error may come from a partial load, where the rows already hold the entries before
        // the faulty song, or from an unreadable file, where the rows are unchanged; either way
        // the file is copied.
        const QString backup = path + QLatin1String(AutomaticPlaylistBackupSuffix);
        if (const auto copyError = keepCopy(path, backup)) {
            return QStringLiteral("%1\n\nThe playlist \"%2\" did not load completely, and no copy "
                                  "of it could be kept as \"%3\": %4.")
                .arg(*error, path, backup, *copyError);
        }
        return QStringLiteral("%1\n\nThe playlist \"%2\" did not load completely. The file as it "
                              "was is kept as \"%3\".")
            .arg(*error, path, backup);
    }
    // The list moved to the data folder because the executable's folder cannot be
    // written; one left there by an earlier copy is still the user's list.
    const QString beside = besideExecutable(appDir);
    // Comparing QFileInfo keeps the same file from being read twice when `path` already is the one
    // beside the executable. The load's own error is returned without a backup, because that file
    // is never written.
    if (QFileInfo(beside) != QFileInfo(path) && QFileInfo::exists(beside)) {
        return model.LoadPlayList(beside);
    }
    // Reached only when neither file exists.
    model.AddLabelClick(demoSongs(appDir));
    return std::nullopt;
}

std::optional<QString> saveAutomaticPlaylist(const PlaylistModel& model, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("The playlist could not be saved: the folder \"%1\" cannot be "
                              "created.")
            .arg(folder);
    }
    if (const auto error = model.SavePlayList(path)) {
        return QStringLiteral("The playlist could not be saved.\n\n%1").arg(*error);
    }
    return std::nullopt;
}

} // namespace velmora
