/*
 * Implements the editor's questions with real Qt file dialogs and message boxes. Each method
 * builds a modal dialog on the stack, runs it with exec(), and turns the button that ended it into
 * a plain result, so callers never handle Qt button codes. The open and save dialogs share one
 * song filter and one helper that turns a cancelled dialog or an empty selection into nothing.
 */
#include "EditorQuestions.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace velmora {

namespace {

const QString ErrorTitle = QStringLiteral("Error");

// Gives the first selected path only when the dialog was accepted with at least one file; a
// rejected dialog or an empty selection gives nullopt.
std::optional<QString> chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString DialogQuestions::songFilter()
{
    return QStringLiteral("Velmora Songs (*.xms);;All Files (*.*)");
}

QString DialogQuestions::saveChangesText(const QString& songName)
{
    return QStringLiteral("Save changes to %1?").arg(songName);
}

std::optional<QString> DialogQuestions::openSongPath(QWidget* parent, const QString& folder)
{
    QFileDialog dialog(parent, QStringLiteral("Open"), folder, songFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

std::optional<QString> DialogQuestions::saveSongPath(QWidget* parent, const QString& proposedPath)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"), proposedPath, songFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed as "song" comes back as "song.xms"; a name that already has a suffix is left as
    // typed.
    dialog.setDefaultSuffix(QStringLiteral("xms"));
    // Asking before an existing file is replaced is the dialog's default.
    return chosenFile(dialog);
}

SaveChangesAnswer DialogQuestions::askSaveChanges(QWidget* parent, const QString& songName)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Song Editor"), saveChangesText(songName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape is mapped to Cancel above, and any result other than Save or Discard falls into the
    // default branch, so only an explicit Discard lets unsaved changes go.
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChangesAnswer::Save;
    case QMessageBox::Discard:
        return SaveChangesAnswer::Discard;
    default:
        return SaveChangesAnswer::Cancel;
    }
}

bool DialogQuestions::askRetry(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ErrorTitle, message,
                    QMessageBox::Retry | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Retry);
    // Escape or the close box give something other than Retry, so only the Retry button returns
    // true.
    return box.exec() == QMessageBox::Retry;
}

void DialogQuestions::showError(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ErrorTitle, message, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace velmora
