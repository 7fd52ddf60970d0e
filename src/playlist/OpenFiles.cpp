#include "OpenFiles.h"

#include "PlaylistModel.h"
#include "ReplacementFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace velmora {

namespace {

enum class FileKind
{
    Song,
    Playlist,
    Other
};

FileKind kindOf(const QFileInfo& file)
{
    const QString suffix = file.suffix();
    if (suffix.compare(QLatin1String("xms"), Qt::CaseInsensitive) == 0) return FileKind::Song;
    if (suffix.compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0) return FileKind::Playlist;
    return FileKind::Other;
}

// Why `path` cannot be opened at all, or nothing.
std::optional<QString> refusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("The file \"%1\" does not exist.").arg(path);
    // A pipe, device or socket is never opened: opening a pipe waits for a writer.
    if (const auto kind = specialFileKind(path))
        return QStringLiteral("\"%1\" is %2, not a song or a playlist.").arg(path, *kind);
    if (kindOf(info) == FileKind::Other) {
        return QStringLiteral("The file \"%1\" is neither a Velmora song (.xms) nor a playlist "
                              "(.xmp).")
            .arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, file.errorString());
    return std::nullopt;
}

} // namespace

std::optional<QString> openFiles(PlaylistModel& model, const QStringList& paths)
{
    QStringList problems;
    int firstNewSong = -1; // rows from here on came from `paths`
    bool replaced = false;
    const QMetaObject::Connection watch =
        QObject::connect(&model, &PlaylistModel::rowsReset, [&replaced] { replaced = true; });
    const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });

    for (const QString& path : paths) {
        if (const auto problem = refusal(path)) {
            problems.append(*problem);
            continue;
        }
        if (kindOf(QFileInfo(path)) == FileKind::Song) {
            if (firstNewSong < 0) firstNewSong = model.rowCount();
            model.AddLabelClick({path});
            continue;
        }
        replaced = false;
        if (const auto error = model.LoadPlayList(path)) problems.append(*error);
        // The songs added before are gone with the old rows, unless the file
        // could not be read at all.
        if (replaced) firstNewSong = -1;
    }

    if (firstNewSong >= 0) {
        QList<int> added;
        for (int i = firstNewSong; i < model.rowCount(); ++i)
            added.append(i);
        model.setSelection(added);
        model.PlayLabel1Click();
    }
    if (problems.isEmpty()) return std::nullopt;
    return problems.join(QLatin1String("\n\n"));
}

} // namespace velmora
