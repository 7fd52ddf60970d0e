/*
 * Shows the file dialogs through which the playlist panel adds a song, loads a playlist or saves
 * one. Each of the three calls builds a modal dialog and hands it, with its folder, to choose,
 * which runs it and returns the chosen path or nothing. choose also writes that file's folder back
 * into the member, so the next dialog of the same kind opens there.
 */
#include "PlaylistQuestions.h"

#include "EditorQuestions.h"

#include <QFileDialog>
#include <QFileInfo>

namespace velmora {

PlaylistDialogs::PlaylistDialogs(QString songFolder, QString playlistFolder)
    : m_songFolder(std::move(songFolder)), m_playlistFolder(std::move(playlistFolder))
{
}

QString PlaylistDialogs::playlistFilter()
{
    // Two filter entries separated by ";;": the playlist files first, then every file.
    return QStringLiteral("Velmora PlayLists (*.xmp);;All Files (*.*)");
}

std::optional<QString> PlaylistDialogs::choose(QFileDialog& dialog, QString& folder)
{
    // A cancelled dialog and an accepted one with no selection both give nothing, and the folder
    // stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    // folder is the member itself, passed by reference: songToAdd updates m_songFolder, while
    // loading and saving share m_playlistFolder.
    folder = QFileInfo(path).absolutePath();
    return path;
}

std::optional<QString> PlaylistDialogs::songToAdd(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Add Song"), m_songFolder,
                       DialogQuestions::songFilter());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return choose(dialog, m_songFolder);
}

std::optional<QString> PlaylistDialogs::playlistToLoad(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Load PlayList"), m_playlistFolder, playlistFilter());
    dialog.setObjectName(QStringLiteral("PlayListLoad"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return choose(dialog, m_playlistFolder);
}

std::optional<QString> PlaylistDialogs::playlistToSave(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Save PlayList"), m_playlistFolder, playlistFilter());
    dialog.setObjectName(QStringLiteral("PlayListSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With this suffix a typed name such as "set" comes back as "set.xmp"; a name that has a
    // suffix keeps it.
    dialog.setDefaultSuffix(QStringLiteral("xmp"));
    // Asking before an existing file is replaced is the dialog's default.
    return choose(dialog, m_playlistFolder);
}

} // namespace velmora
