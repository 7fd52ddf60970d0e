#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace velmora {

enum class SaveChangesAnswer
{
    Save,
    Discard,
    Cancel,
};

// Everything the song editor and its dialogs ask the user or tell them in a box
// of their own: file choices, the unsaved-changes question, error boxes. The
// windows go through this one seam, so tests answer the questions themselves.
class EditorQuestions
{
public:
    virtual ~EditorQuestions() = default;

    // A song file to open, starting in `folder`; nothing when cancelled.
    virtual std::optional<QString> openSongPath(QWidget* parent, const QString& folder) = 0;
    // Where to save, proposing `proposedPath` (a folder, or a file in it);
    // nothing when cancelled. A name typed without extension gets ".xms".
    virtual std::optional<QString> saveSongPath(QWidget* parent, const QString& proposedPath) = 0;
    // "Save changes to <name>?"
    virtual SaveChangesAnswer askSaveChanges(QWidget* parent, const QString& songName) = 0;
    // An error box with Retry and Cancel; true for Retry.
    virtual bool askRetry(QWidget* parent, const QString& message) = 0;
    // An error box with OK.
    virtual void showError(QWidget* parent, const QString& message) = 0;
};

// The real boxes and file dialogs.
class DialogQuestions : public EditorQuestions
{
public:
    std::optional<QString> openSongPath(QWidget* parent, const QString& folder) override;
    std::optional<QString> saveSongPath(QWidget* parent, const QString& proposedPath) override;
    SaveChangesAnswer askSaveChanges(QWidget* parent, const QString& songName) override;
    bool askRetry(QWidget* parent, const QString& message) override;
    void showError(QWidget* parent, const QString& message) override;

    // The file dialogs' filter, spelled as every song dialog shows it.
    static QString songFilter();
    static QString saveChangesText(const QString& songName);
};

} // namespace velmora
